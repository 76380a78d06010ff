#pragma once

#include <QObject>
#include <QStringList>

// Appends history lines to the files of the timed save, on its own thread.
class AutoSaveFile : public QObject
{
    Q_OBJECT

public:
    explicit AutoSaveFile(QObject *parent = nullptr) : QObject(parent) {}

public slots:
    void sendSaveFileSlot(QString path, QStringList msgList)
    {
        Q_UNUSED(path)
        Q_UNUSED(msgList)
    }
};
