#pragma once

#include "format/recordformat.h"
#include "serial/reading.h"

#include <QObject>
#include <QString>

// The timed save while the check box is ticked: collects the readings, names the file of the
// series at every tick of the window's once-a-second clock and hands them to the writer (which
// makes their lines), pauses with the link, and says when the operator is to be warned that
// writes fail. It shows nothing itself: the window runs the clock and the boxes.
class TimedSaveSession : public QObject
{
    Q_OBJECT

public:
    // The clock the window runs while clockNeeded(true) holds.
    static constexpr int tickIntervalMs = 1000;

    explicit TimedSaveSession(QObject *parent = nullptr);

    // The folder of the series, used from the next write on; empty: none chosen.
    void setFolder(const QString &folder);
    // The format of the series' files, read when a series starts and when a new file of it is
    // begun: a file is never half in one format, half in the other.
    void setFormat(lineformat::RecordFormat format);
    // The box is ticked: a new series from AutoSave0.txt (.csv), secondsPerFile ticks to a file.
    // Without a folder nothing starts and the answer is false.
    bool start(int secondsPerFile);
    // The box is unticked: what was collected is written, the clock stops.
    void stop();
    // Readings as they reach the window; kept only while the box is ticked.
    void addReadings(const ReadingBatch &readings);
    // One tick of the clock; secondsPerFile is read only when a new file is begun.
    void tick(int secondsPerFile);
    // The link closed or was lost: what was collected is written and the clock stops. Opened
    // again with the box still ticked: the clock runs again and the series goes on where it was.
    void linkClosed();
    void linkOpened();
    // The program ends: as a closed link, with no opening to follow.
    void finish();

    // The writer's reports.
    void writeDone(const QString &path, int lineCount);
    void writeFailed(const QString &path, int droppedLines);
    // The operator closed the warning: failures that dropped lines meanwhile are told at once.
    void warningClosed();

    // Lines (readings) handed to the writer and neither written nor dropped yet.
    qint64 linesWithWriter() const { return unconfirmedLines; }

signals:
    // For the writer: append the readings' lines to the file, also when there are none.
    void writeRequested(QString path, ReadingBatch readings);
    // The clock is to run (one that runs already goes on as it is) or to stop.
    void clockNeeded(bool running);
    // One warning at a time: further failures while it is open only add to the count of lines
    // lost, told when it is closed.
    void warningDue(QString text);

private:
    void flush();
    void warn();

    QString folder;
    lineformat::RecordFormat chosenFormat = lineformat::RecordFormat::Text;
    lineformat::RecordFormat fileFormat = lineformat::RecordFormat::Text; // of the current file
    bool timedSaveOn = false;
    int autoSaveFileIndex = 0;
    int saveCountdown = 0; // ticks left before the next file is begun
    ReadingBatch pendingReadings;
    bool warningOpen = false;
    int lostLines = 0; // dropped since the last warning was due
    qint64 unconfirmedLines = 0;
};
