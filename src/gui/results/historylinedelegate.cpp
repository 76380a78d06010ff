/*
 * Paints plain history lines from cached glyphs and leaves the rest to QStyledItemDelegate.
 * paint() first tests whether the item is of the plain kind, then has glyphsOf() examine the font
 * if the cache holds another one, and drawPlain() places the glyphs by adding up their advances. A
 * failed test at any of these stages leads to the base class's paint(), so the shortcut can
 * decline a line without losing it. The cache is mutable because paint() is const, and it holds
 * one font at a time.
 */
#include "results/historylinedelegate.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace {

// What a history line is made of.
constexpr char alphabet[] = "0123456789()-: ";

// Text on one line, laid out as the item views lay out an item's text.
QTextLayout *layOut(QTextLayout &layout)
{
    QTextOption option;
    // Manual wrapping breaks only at explicit line separators, so the long string of pairs stays
    // on the single line created below.
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return &layout;
}

} // namespace

HistoryLineDelegate::Glyphs HistoryLineDelegate::glyphsOf(const QFont &font)
{
    Glyphs result;
    result.font = font;
    // Set before the tests, so that a font that fails one is remembered as failed and not examined
    // again for each line.
    result.checked = true;
    std::fill(std::begin(result.advance), std::end(result.advance), -1);
    // Every pair of the characters, one after the other: laid out, each glyph must be the
    // character's own and start where the one before it ends.
    QString pairs;
    for (const char *first = alphabet; *first; ++first) {
        for (const char *second = alphabet; *second; ++second) {
            pairs += QLatin1Char(*first);
            pairs += QLatin1Char(*second);
        }
    }
    // An advance is measured up to the next glyph. The last pair is two spaces, and this extra
    // character lets the final space be measured too; the 15 characters give 225 pairs, so 451
    // characters in all.
    pairs += QLatin1Char('0');
    QTextLayout layout(pairs, font);
    const QList<QGlyphRun> runs = layOut(layout)->glyphRuns();
    // More than one run means that the text was split, for example between two fonts, and a single
    // raw font could not draw it.
    if (runs.size() != 1)
        return result;
    result.rawFont = runs.first().rawFont();
    const QVector<quint32> laidGlyphs = runs.first().glyphIndexes();
    const QVector<QPointF> laidAt = runs.first().positions();
    const QVector<quint32> ownGlyphs = result.rawFont.glyphIndexesForString(pairs);
    // Differing glyph numbers show that the layout substituted or joined characters, so glyphs
    // looked up one by one would look different.
    if (laidGlyphs != ownGlyphs || laidAt.size() != pairs.size())
        return result;
    const QFontMetricsF metrics(font);
    for (const char *c = alphabet; *c; ++c) {
        result.advance[int(*c)] = metrics.horizontalAdvance(QLatin1Char(*c));
        result.glyph[int(*c)] = result.rawFont.glyphIndexesForString(QString(QLatin1Char(*c)))[0];
    }
    for (int i = 0; i + 1 < pairs.size(); ++i) {
        // The comparison is exact on purpose: kerning or rounding of any size makes the font unfit
        // for adding up advances.
        if (laidAt[i + 1].x() - laidAt[i].x() != result.advance[pairs.at(i).unicode()] ||
            laidAt[i + 1].y() != laidAt[i].y())
            return result;
    }
    // The style centres the laid-out line's box in the row, rounded to whole pixels.
    QTextLayout line(QStringLiteral("0"), font);
    result.lineHeight = layOut(line)->boundingRect().size().toSize().height();
    result.ascent = line.lineAt(0).ascent();
    result.plain = true;
    return result;
}

bool HistoryLineDelegate::drawPlain(QPainter *painter, const QString &text,
                                    const QRect &textRect) const
{
    QVector<quint32> indexes(text.size());
    QVector<QPointF> positions(text.size());
    qreal x = 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        // The range is tested first because c indexes tables of 128 entries. Returning here or
        // below happens before anything is drawn, so the caller can still have the style paint the
        // line.
        if (c >= 128 || glyphs.advance[c] < 0)
            return false;
        indexes[i] = glyphs.glyph[c];
        positions[i] = QPointF(x, 0);
        x += glyphs.advance[c];
    }
    // A line that is too wide is left to the style. With advances of 7, three characters start at
    // 0, 7 and 14 and need 21, which a width of 20 refuses.
    if (x > textRect.width())
        return false;
    QGlyphRun run;
    run.setRawFont(glyphs.rawFont);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    // The division is in whole pixels: a row at y 40 of height 20 with a line height of 15 gives
    // 40 + 5 / 2 = 42, and an ascent of 12 puts the baseline at 54.
    const int top = textRect.y() + (textRect.height() - glyphs.lineHeight) / 2;
    painter->drawGlyphRun(QPointF(textRect.x(), top + glyphs.ascent), run);
    return true;
}

void HistoryLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : nullptr;
    // What the Fusion style paints for an item that is not selected and has no focus frame: its
    // text in the text colour, nothing behind it.
    const bool plainItem = style &&
                           qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0 &&
                           !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) &&
                           option.direction == Qt::LeftToRight &&
                           option.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter);
    if (plainItem) {
        if (!glyphs.checked || glyphs.font != option.font)
            glyphs = glyphsOf(option.font);
        if (glyphs.plain) {
            QPalette::ColorGroup group =
                option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            // Disabled takes precedence: the inactive colours are considered only for an enabled
            // item.
            if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
                group = QPalette::Inactive;
            // The text starts inside the item by this margin on both sides; a metric of 2 gives 3,
            // so a row 200 wide leaves 194 for the text.
            const int margin =
                style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            painter->save();
            painter->setPen(option.palette.color(group, QPalette::Text));
            const bool drawn = drawPlain(painter, index.data(Qt::DisplayRole).toString(),
                                         option.rect.adjusted(margin, 0, -margin, 0));
            // The pen is put back before a possible fallback, so the style receives the painter as
            // the view handed it over.
            painter->restore();
            if (drawn)
                return;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}
