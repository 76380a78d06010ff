#include "window/steadytabs.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

SteadyTabs::SteadyTabs(QTabWidget *tabs) : QObject(tabs), tabs(tabs)
{
    tabs->installEventFilter(this);
}

bool SteadyTabs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tabs || event->type() != QEvent::LayoutRequest)
        return false;
    const Hints now = hintsNow();
    // Hidden, the tab widget only notes the request for when it shows: let it.
    if (now == laidOutFor && tabs->isVisible())
        return true;
    laidOutFor = now;
    return false;
}

SteadyTabs::Hints SteadyTabs::hintsNow() const
{
    return {tabs->sizeHint(), tabs->minimumSizeHint(), tabs->tabBar()->sizeHint(),
            tabs->tabBar()->minimumSizeHint()};
}
