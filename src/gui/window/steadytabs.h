#pragma once

#include <QObject>
#include <QSize>

class QTabWidget;

// A tab widget repaints the whole of itself on every layout request, and a label on one of its
// pages asks for one all the way up whenever its text changes, even when no size does: readings
// shown at every tick repainted every control of the open tab each time. Installed on a tab
// widget, this lets a layout request through only when the tab widget's or its tab bar's size
// hints changed; otherwise there is nothing for it to lay out again.
class SteadyTabs : public QObject
{
public:
    explicit SteadyTabs(QTabWidget *tabs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Hints
    {
        QSize size, minimum, barSize, barMinimum;
        bool operator==(const Hints &other) const
        {
            return size == other.size && minimum == other.minimum && barSize == other.barSize &&
                   barMinimum == other.barMinimum;
        }
    };
    Hints hintsNow() const;

    QTabWidget *tabs;
    Hints laidOutFor;
};
