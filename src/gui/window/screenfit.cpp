#include "window/screenfit.h"

#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace screenfit {

QScrollArea *scrollContents(QWidget *window)
{
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("formContents"));
    // Takes the layout off the window and the widgets in it along.
    contents->setLayout(window->layout());
    auto *scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("formScrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    // Focus goes to the controls; the area still scrolls to the one that takes it.
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidget(contents);
    auto *windowLayout = new QVBoxLayout(window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(scrollArea);
    return scrollArea;
}

void fitToScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    QSize room = screen->availableGeometry().size();
    // At a factor such as 1.5 the screen's size in the window's pixels is rounded, up as often as
    // down (1366 pixels are 911 at 1.5, which are 1366.5): a pixel less keeps the window inside.
    if (!qFuzzyCompare(screen->devicePixelRatio(), qreal(qRound(screen->devicePixelRatio()))))
        room -= QSize(1, 1);
    window->resize(window->size().boundedTo(room));
}

} // namespace screenfit
