/*
 * Owns the publisher's thread and passes calls to it as queued events, so they run there in the
 * order posted. Status reports come back through a signal and are kept in last. end() is the one
 * call that waits; offer() goes straight to the publisher and must not be called after it.
 */
#include "publish/publishservice.h"

#include <QThread>

PublishService::PublishService(const PublishSettings &settings, QObject *parent)
    : QObject(parent), publisher(new Publisher(settings)), thread(new QThread())
{
    publisher->moveToThread(thread);
    // The publisher is deleted in its own thread as that thread finishes, so nothing here deletes
    // it.
    connect(thread, &QThread::finished, publisher, &QObject::deleteLater);
    connect(publisher, &Publisher::statusChanged, this, [this](const PublishStatus &status) {
        last = status;
        emit statusChanged(status);
    });
    thread->start();
    QMetaObject::invokeMethod(publisher, &Publisher::start, Qt::QueuedConnection);
}

PublishService::~PublishService()
{
    end();
}

void PublishService::linkOpened(const QString &portName)
{
    // The name is captured by value, since the call runs after this function has returned.
    QMetaObject::invokeMethod(
        publisher, [p = publisher, portName] { p->linkOpened(portName); }, Qt::QueuedConnection);
}

void PublishService::linkClosed()
{
    QMetaObject::invokeMethod(publisher, &Publisher::linkClosed, Qt::QueuedConnection);
}

void PublishService::deviceKnown(std::optional<int> serialNumber,
                                 std::optional<QString> softwareVersion)
{
    QMetaObject::invokeMethod(
        publisher,
        [p = publisher, serialNumber, softwareVersion] {
            p->deviceKnown(serialNumber, softwareVersion);
        },
        Qt::QueuedConnection);
}

PublishStatus PublishService::end()
{
    // A second call, such as the destructor's after an explicit end(), finds no thread and returns
    // the status already kept.
    if (!thread)
        return last;
    PublishStatus final;
    // Blocks until stop() has returned, which is what lets the lambda write to the local final.
    // Called from the publisher's own thread it would deadlock.
    QMetaObject::invokeMethod(
        publisher,
        [p = publisher, &final] {
            // The last status is taken here: the queued report may not reach this object now.
            const auto taken = QObject::connect(p, &Publisher::statusChanged, p,
                                                [&final](const PublishStatus &s) { final = s; });
            p->stop();
            QObject::disconnect(taken);
        },
        Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
    publisher = nullptr;
    last = final;
    emit statusChanged(last);
    return last;
}
