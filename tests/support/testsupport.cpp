#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <csignal>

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
        boxes.append({box->windowTitle(), box->text(), box->icon()});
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

QString requiredEnvironmentPath(const char *name)
{
    return qEnvironmentVariable(name);
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved);
}
