#include "results/labelbackdrop.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

bool LabelBackdrop::Place::operator==(const Place &other) const
{
    return inWindow == other.inWindow && behindSizes == other.behindSizes &&
           palette == other.palette && style == other.style && pixelRatio == other.pixelRatio &&
           active == other.active && enabled == other.enabled;
}

LabelBackdrop::LabelBackdrop(QLabel *label) : QObject(label), label(label)
{
    // A label that fills its background hides what is behind it already.
    if (label->autoFillBackground())
        return;
    // The label paints all of its pixels: Qt no longer paints what is behind it first.
    label->setAttribute(Qt::WA_OpaquePaintEvent);
    label->installEventFilter(this);
}

LabelBackdrop::Place LabelBackdrop::placeNow() const
{
    Place place;
    QWidget *window = label->window();
    place.inWindow = QRect(label->mapTo(window, QPoint(0, 0)), label->size());
    for (QWidget *behind = label->parentWidget(); behind; behind = behind->parentWidget()) {
        place.behindSizes << behind->size();
        if (behind == window)
            break;
    }
    place.palette = label->palette().cacheKey();
    place.style = label->style();
    place.pixelRatio = label->devicePixelRatioF();
    place.active = label->isActiveWindow();
    place.enabled = label->isEnabled();
    return place;
}

QPixmap LabelBackdrop::pictureBehind() const
{
    QVector<QWidget *> behind;
    for (QWidget *widget = label->parentWidget(); widget; widget = widget->parentWidget()) {
        behind.prepend(widget);
        if (widget->isWindow())
            break;
    }
    QPixmap picture(label->size() * label->devicePixelRatioF());
    picture.setDevicePixelRatio(label->devicePixelRatioF());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Each widget as it paints itself, without its children: the window with its background,
    // the others with theirs only where they fill it.
    for (QWidget *widget : behind) {
        const QRect where(label->mapTo(widget, QPoint(0, 0)), label->size());
        widget->render(&painter, QPoint(0, 0), QRegion(where),
                       widget->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    }
    return picture;
}

bool LabelBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label && event->type() == QEvent::Paint) {
        const Place place = placeNow();
        if (backdrop.isNull() || !(place == madeFor)) {
            backdrop = pictureBehind();
            madeFor = place;
        }
        QPainter painter(label);
        painter.drawPixmap(0, 0, backdrop);
    }
    return QObject::eventFilter(watched, event);
}
