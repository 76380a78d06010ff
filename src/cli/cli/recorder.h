#pragma once

#include "format/recordformat.h"
#include "publish/publisher.h"
#include "serial/linkparameters.h"
#include "serial/reading.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <optional>

class AutoSaveFile;
class PublishService;
class QThread;
class ReconnectPolicy;
class SerialMsg;
class TimedSaveSession;

// ", broker connected, 120 published, 3 queued, 0 dropped": the status line's and summary's part.
QString publishSummary(const PublishStatus &status);

// `lx40k record`: the window's receiver, timed save and writer without the window. The serial
// worker and the writer run on threads of their own, as in the window; the readings pass through
// here in the worker's batches (each acknowledged, so the flow's bound and drop count hold) into
// the timed save, which hands them to the writer once a second.
class Recorder : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        LinkSettings line;
        QString folder;
        lineformat::RecordFormat format = lineformat::RecordFormat::Text;
        int secondsPerFile = 10; // 0: one file
        std::optional<qint64> durationMs;
        std::optional<qint64> count;
        bool reconnect = false;
        // Once a second on stderr: readings, rate, drops, current file.
        bool statusLine = false;
        // Every reading recorded goes to this broker as well.
        std::optional<PublishSettings> publish;
    };

    struct Summary
    {
        qint64 readings = 0;   // received and handed to the timed save
        int files = 0;         // files written to
        qint64 dropped = 0;    // lost on the way from the port (the receiver fell behind)
        qint64 notWritten = 0; // received, but not in a file when the record ended
        bool linkLost = false; // ended by a lost link (no --reconnect)
        std::optional<PublishStatus> publishing; // its last status, when publishing
    };

    explicit Recorder(const Options &options, QObject *parent = nullptr);
    ~Recorder() override;

    // Opens the link and starts recording; false, with error(), when the link cannot be opened.
    bool start();
    QString error() const { return failure; }

    // Ends the record: closes the link, writes every reading received, stops the threads.
    // Called once the event loop has returned.
    Summary finish();

private:
    void takeBatch(const ReadingBatch &batch);
    void linkAnswer(const QString &what, bool ok);
    void linkLost();
    void dropsReported(qint64 total);
    void writeDone(const QString &path, int lineCount);
    void showStatus();
    void printWarning(const QString &text);
    void publishStatusChanged(const PublishStatus &status);
    // Ends the application's event loop with this status (the duration or the count reached,
    // the link lost).
    void end(int exitCode);
    void stopSerialThread();
    void finishWriter();

    Options options;
    QString failure;
    QThread *serialThread = nullptr;
    SerialMsg *serial = nullptr;
    QThread *writerThread = nullptr;
    AutoSaveFile *writer = nullptr;
    TimedSaveSession *session = nullptr;
    ReconnectPolicy *reconnect = nullptr;
    PublishService *publisher = nullptr;
    PublishStatus::State publishState = PublishStatus::State::Off;
    QString publishReason;
    QTimer saveClock;
    QTimer statusClock;
    QTimer durationClock;
    QElapsedTimer sinceStart;
    qint64 durationLeftMs = 0;

    bool opening = false;
    bool opened = false;
    bool ending = false;
    Summary summary;
    qint64 droppedBefore = 0; // by links that ended
    qint64 droppedNow = 0;    // by the open link
    qint64 readingsAtLastStatus = 0;
    qint64 linesDropped = 0; // by the writer's bound on lines waiting
    QString currentFile;
    QSet<QString> filesWritten;
    QString lastWarning;
    QElapsedTimer sinceWarning;
    bool statusShown = false;
};
