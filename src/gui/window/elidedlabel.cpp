#include "window/elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {
// Room for the start and end of a name around the ellipsis; enough to tell names apart, and a
// usual folder or file name whole.
constexpr int preferredCharacters = 24;
} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    // A name is never markup, whatever characters it holds.
    setTextFormat(Qt::PlainText);
}

QSize ElidedLabel::sizeForCharacters(int characters) const
{
    const QFontMetrics metrics = fontMetrics();
    const int frame = 2 * (frameWidth() + margin());
    const QMargins contents = contentsMargins();
    return QSize(metrics.averageCharWidth() * characters + frame + contents.left() +
                     contents.right(),
                 metrics.height() + frame + contents.top() + contents.bottom());
}

QSize ElidedLabel::sizeHint() const
{
    return sizeForCharacters(preferredCharacters);
}

// No less than the preferred room: the texts beside the label are longer in some languages
// (English), and would leave it a few characters. A form larger than the screen scrolls.
QSize ElidedLabel::minimumSizeHint() const
{
    return sizeForCharacters(preferredCharacters);
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    if (text().isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
    }
    return true;
}

const QString &ElidedLabel::elidedText(int width)
{
    if (width != elidedWidth || font() != elidedFont || text() != elidedFrom) {
        elidedFrom = text();
        elidedWidth = width;
        elidedFont = font();
        elided = fontMetrics().elidedText(elidedFrom, Qt::ElideMiddle, width);
    }
    return elided;
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    style()->drawItemText(&painter, room,
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), elidedText(room.width()), foregroundRole());
}
