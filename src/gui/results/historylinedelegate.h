#pragma once

#include <QFont>
#include <QRawFont>
#include <QStyledItemDelegate>

// Paints the history list's lines. A line the style paints as plain text (not selected, not the
// focused line, fitting its row, in the Fusion style) is drawn here from the glyphs of its
// characters (digits, parentheses, dashes, colons, spaces) placed one after the other, without
// the style's two text layouts a line. This is done only where it gives the style's pixels: for
// a font in which these characters neither kern nor combine, as checked once per font against a
// text layout of every pair of them. Every other line is painted by the style.
class HistoryLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    // The line's characters in the font the lines were last painted in.
    struct Glyphs
    {
        // Whether font has been checked.
        bool checked = false;
        QFont font;
        QRawFont rawFont;
        // The font lays these characters out one after the other.
        bool plain = false;
        // By character; an advance below 0 marks a character that is not one of them.
        quint32 glyph[128] = {};
        qreal advance[128] = {};
        // The height of a laid-out line and its baseline below its top.
        int lineHeight = 0;
        qreal ascent = 0;
    };
    static Glyphs glyphsOf(const QFont &font);
    // Draws text as a run of glyphs in textRect, where the style would lay it out; false when it
    // holds another character or does not fit.
    bool drawPlain(QPainter *painter, const QString &text, const QRect &textRect) const;

    mutable Glyphs glyphs;
};
