#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

MessageBoxCatcher::MessageBoxCatcher(QObject *parent) : QObject(parent)
{
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, &MessageBoxCatcher::poll);
    timer.start();
}

void MessageBoxCatcher::poll()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        boxes.append(
            {box->windowTitle(), box->text(), box->icon(), box->parentWidget() != nullptr});
        if (onShown)
            onShown(boxes.last());
        box->done(QMessageBox::Ok);
    }
}

bool MessageBoxCatcher::waitForBoxes(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (boxes.size() < count && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    return boxes.size() >= count;
}
