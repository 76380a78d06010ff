#pragma once

#include "format/lineformat.h"
#include "recording/linebacklog.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcRecording)

// Appends history lines to the files of the timed save, on its own thread, each file in the
// format its name tells; the lines are made there from the readings the window hands over, so the
// window and the statistics worker spend nothing on text for it. Lines of a failed write are not
// lost: they wait (as readings), each for the file it was meant for, and are written there, in
// order and before newer lines of that file, once that file can be written again. When the operator
// has chosen another folder meanwhile, waiting lines go to their file of the series in the new
// folder.
class AutoSaveFile : public QObject
{
    Q_OBJECT

public:
    // Ten minutes at 1000 readings per second (as many lines as the history keeps); about 10 MB
    // at most.
    static constexpr int defaultBacklogLimit = 600000;

    explicit AutoSaveFile(QObject *parent = nullptr, int backlogLimit = defaultBacklogLimit);

signals:
    // lineCount: the lines this write added to the file, waiting ones included.
    void saveDone_signal(QString path, int lineCount);
    // Lines for path wait for a later write; droppedLines older ones had to go to keep the bound.
    void saveFailed_signal(QString path, int droppedLines);

public slots:
    void sendSaveFileSlot(QString path, ReadingBatch readings);
    // Last try for waiting lines, each into its own file, before the thread ends. Returns how
    // many lines are lost.
    int finishSlot();

public:
    // The lines still waiting, each batch with the file it was meant for.
    const QVector<LineBacklog::Batch> &waitingLines() const { return backlog.batches(); }

private:
    // Waiting lines of another folder move to their file in this one.
    void followFolder(const QString &path);
    // Writes the lines of files that waited; the first file that fails, or an empty text.
    QString writeWaiting();

    LineBacklog backlog;
    lineformat::TimeStamper textStamper;
    lineformat::CsvTimeStamper csvStamper;
};
