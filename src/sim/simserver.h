#pragma once

#include "sim/pty.h"
#include "sim/sensormodel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class QSerialPort;
class QSocketNotifier;

struct SimOptions
{
    // Data frames per second; 0 sends none (commands are still answered).
    double rate = 100;
    DistanceProfile::Kind profile = DistanceProfile::Constant;
    int distance = 1000;        // cm
    int amplitude = 50;         // cm
    double periodSeconds = 2.0; // one ramp or sine cycle
    quint32 seed = 1;
    // Stop after this many data frames; 0 streams for ever.
    qint64 frameLimit = 0;

    quint16 serialNumber = 42;
    int versionMajor = 1;
    int versionMinor = 2;

    // Faults, all off by default.
    int badChecksumEvery = 0; // every nth data frame has a wrong checksum
    int splitBytes = 0;       // frames go out in pieces of this many bytes, with a pause between
    int noiseEvery = 0;       // every nth data frame is followed by noise bytes
    int noiseBytes = 3;
    int strayAnswerEvery = 0; // every nth data frame is followed by an answer nobody asked for
    int gapEvery = 0;         // after every nth data frame the stream pauses for gapMs
    int gapMs = 500;
    int answerDelayMs = 0;
    int dropAnswersEvery = 0; // every nth answer is not sent (1: none is)
    bool refuseSets = false;  // every set command is answered with 0xFF bytes and not applied
    int vanishAfterMs = -1;   // close the line this long after start()
    int returnAfterMs = -1;   // and serve again on a fresh line this long after vanishing

    // A symbolic link kept pointing at the pseudo-terminal (POSIX); empty for none.
    QString linkPath;
    // Serve on this existing serial port instead of a pseudo-terminal.
    QString portName;
    qint32 baudRate = 921600;
};

// Serves a SensorModel on a pseudo-terminal (or an existing serial port): answers the commands
// that arrive and streams data frames at a steady average rate, with optional faults.
class SimServer : public QObject
{
    Q_OBJECT

public:
    explicit SimServer(const SimOptions &options, QObject *parent = nullptr);
    ~SimServer() override;

    // Opens the line and the link, if one is asked for, and starts streaming (if the rate is
    // above 0). False, with errorString(), when either fails.
    bool start();
    // Closes the line and removes the link; no return follows.
    void stop();
    bool isOpen() const;
    // The slave path of the pseudo-terminal, or the serial port's name.
    QString portName() const;
    QString errorString() const { return error; }

    // Data frames written completely, and frames due while the line was full (never built).
    qint64 framesSent() const { return sent; }
    qint64 framesSkipped() const { return skipped; }
    // Bytes written to the pseudo-terminal that still wait for the port's reader (as
    // PtyMaster's); a vanish() now takes them away with the line. -1 on a serial port.
    int bytesForTheReader() const { return serial ? -1 : pty.bytesForTheReader(); }
    // Frames sent per second since start().
    double achievedRate() const;

    const SensorModel &model() const { return sensor; }
    SensorModel &model() { return sensor; }

    // Same effect as the pause and data-stream commands.
    void setStreaming(bool on);
    void setRate(double hz);
    // Streams exactly these readings, then stops; streamFinished() follows the last one.
    void setReadingSequence(const QVector<int> &readings);
    void setFrameLimit(qint64 frames);
    // Writes bytes as they are, between frames.
    void sendRaw(const QByteArray &bytes);
    // Closes our end of the line now (the reader sees the line go away); see returnAfterMs.
    void vanish();
    // Serves again on a fresh line now, as returnAfterMs does on its own; returned() follows.
    // For a test that brings the device back when the window has done what it waits for.
    void comeBack();

    void setBadChecksumEvery(int n);
    void setSplitBytes(int bytes);
    void setNoise(int every, int bytes);
    void setStrayAnswerEvery(int n) { opts.strayAnswerEvery = qMax(0, n); }
    void setGap(int every, int ms);
    void setAnswerDelay(int ms) { opts.answerDelayMs = ms; }
    void setDropAnswersEvery(int n) { opts.dropAnswersEvery = n; }
    void setReturnAfter(int ms) { opts.returnAfterMs = ms; }

signals:
    // A complete command frame with a good checksum, as received.
    void commandReceived(QByteArray frame);
    // An acknowledgement frame, once it is written completely.
    void answerSent(QByteArray frame);
    void vanished();
    void returned(QString portName);
    // The finite sequence or frame limit has been written completely.
    void streamFinished();

private:
    struct Chunk
    {
        enum Kind { Data, Answer, Raw };
        Kind kind = Raw;
        QByteArray bytes;
        QByteArray answer; // the whole acknowledgement, on the chunk that completes it
        int written = 0;
        QVector<int> frameEnds; // data frames ending inside this chunk
        int framesCounted = 0;
        bool pauseAfter = false; // split writes: rest of the line waits for the next tick
    };

    bool openLine();
    void closeLine();
    void updateLink();
    void removeLink();
    void onInput(const QByteArray &bytes);
    void queueAnswer(const QByteArray &answer);
    void enqueue(Chunk chunk);
    void tick();
    void produce();
    void pump();
    qint64 writeLine(const char *data, qint64 size);
    void flushLine();
    void restartClock();
    void updateInterval();
    QByteArray noise();
    QByteArray strayAnswer() const;

    SimOptions opts;
    SensorModel sensor;
    PtyMaster pty;
    QSerialPort *serial = nullptr;
    QSocketNotifier *notifier = nullptr;
    QTimer ticker;
    QTimer vanishTimer;
    QTimer returnTimer;
    QElapsedTimer clock;    // pacing, restarted with the rate
    QElapsedTimer runClock; // since start(), for the achieved rate
    QElapsedTimer gapClock; // running while the stream pauses
    qint64 slotsPassed = 0;
    QList<Chunk> queue;
    int dataChunks = 0;
    qint64 sent = 0;
    qint64 skipped = 0;
    int answersSeen = 0;
    bool open = false;
    bool finishedSignalled = false;
    quint32 noiseState = 1;
    QString linkedTo;
    QString error;
};
