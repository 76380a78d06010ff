#pragma once

#include "publish/publisher.h"

#include <QObject>

class QThread;

// A publisher on a thread of its own, for the window and the command line: made and started
// with its settings, fed readings from any thread, ended in order.
class PublishService : public QObject
{
    Q_OBJECT

public:
    explicit PublishService(const PublishSettings &settings, QObject *parent = nullptr);
    // Ends the publisher if end() was not called.
    ~PublishService() override;

    // Any thread.
    void offer(const ReadingBatch &readings) { publisher->offer(readings); }
    void linkOpened(const QString &portName);
    void linkClosed();
    void deviceKnown(std::optional<int> serialNumber, std::optional<QString> softwareVersion);
    // Sends what waits while the broker takes it (a few seconds at most), the status "offline",
    // and ends the thread. Returns the last status.
    PublishStatus end();

    PublishStatus lastStatus() const { return last; }

signals:
    void statusChanged(const PublishStatus &status);

private:
    Publisher *publisher = nullptr;
    QThread *thread = nullptr;
    PublishStatus last;
};
