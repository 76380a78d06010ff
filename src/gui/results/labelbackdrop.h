#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QVector>

class QLabel;
class QStyle;

// A label paints its text over what is behind it, and a new text has every widget behind it
// (group box, tab page, tab widget) paint that part of itself first: a group box's frame alone
// costs a tenth of a millisecond. Installed on a label whose text changes at every tick, this
// keeps a picture of what is behind the label and paints the label over it, so that nothing
// behind it is painted for a new text. The picture is made again whenever the label, or a widget
// behind it, has moved or changed its size, palette or style, or the window its activation.
class LabelBackdrop : public QObject
{
public:
    // Lives as long as the label.
    explicit LabelBackdrop(QLabel *label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the picture depends on.
    struct Place
    {
        QRect inWindow;
        QVector<QSize> behindSizes;
        qint64 palette = 0;
        const QStyle *style = nullptr;
        qreal pixelRatio = 0;
        bool active = false;
        bool enabled = false;
        bool operator==(const Place &other) const;
    };
    Place placeNow() const;
    // What the widgets behind the label paint where it is, from the window down.
    QPixmap pictureBehind() const;

    QLabel *label;
    QPixmap backdrop;
    Place madeFor;
};
