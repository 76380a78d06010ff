#pragma once

#include "linebacklog.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcRecording)

// Appends history lines to the files of the timed save, on its own thread. Lines of a failed
// write are not lost: they wait, in order, and go first into the file of the next write that
// succeeds.
class AutoSaveFile : public QObject
{
    Q_OBJECT

public:
    // Ten minutes at 1000 readings per second (as many lines as the history box keeps); about
    // 90 MB at most.
    static constexpr int defaultBacklogLimit = 600000;

    explicit AutoSaveFile(QObject *parent = nullptr, int backlogLimit = defaultBacklogLimit);

signals:
    // lineCount: the lines now in the file, waiting ones included.
    void saveDone_signal(QString path, int lineCount);
    // The lines wait for the next write; droppedLines older ones had to go to keep the bound.
    void saveFailed_signal(QString path, int droppedLines);

public slots:
    void sendSaveFileSlot(QString path, QStringList msgList);
    // Last try for waiting lines, into the file they were last meant for, before the thread
    // ends. Returns how many lines are lost.
    int finishSlot();

private:
    LineBacklog backlog;
    QString lastPath;
};
