#include "cli/recorder.h"

#include "cli/exitcodes.h"
#include "publish/publishservice.h"
#include "recording/autosavefile.h"
#include "recording/timedsavesession.h"
#include "serial/portcheck.h"
#include "serial/reconnectpolicy.h"
#include "serial/serialmsg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <limits>

namespace {

// The writer holds up the end only so long (a stalled network share); what it could not write by
// then is told as not written.
constexpr unsigned long writerFinishMs = 3000;
// The same failure is told again at most this often.
constexpr qint64 warningRepeatMs = 10000;

void printError(const QString &text)
{
    std::fprintf(stderr, "lx40k: %s\n", qPrintable(text));
    std::fflush(stderr);
}

} // namespace

QString publishSummary(const PublishStatus &status)
{
    // By PublishStatus::State.
    static const char *const states[] = {"off",     "connecting",  "connected",
                                         "refused", "unreachable", "failed"};
    return QStringLiteral(", broker %1, %2 published, %3 queued, %4 dropped")
        .arg(QLatin1String(states[int(status.state)]))
        .arg(status.published)
        .arg(status.queued)
        .arg(status.dropped);
}

Recorder::Recorder(const Options &options, QObject *parent) : QObject(parent), options(options)
{
    qRegisterMetaType<ReadingBatch>("ReadingBatch");
    qRegisterMetaType<LinkSettings>("LinkSettings");

    serial = new SerialMsg();
    serialThread = new QThread();
    serial->moveToThread(serialThread);
    connect(serialThread, &QThread::finished, serial, &QObject::deleteLater);
    serialThread->start();

    writer = new AutoSaveFile();
    writerThread = new QThread();
    writer->moveToThread(writerThread);
    connect(writerThread, &QThread::finished, writer, &QObject::deleteLater);
    writerThread->start();

    session = new TimedSaveSession(this);
    reconnect = new ReconnectPolicy(this);
    reconnect->setEnabled(options.reconnect);

    connect(serial, &SerialMsg::getData_signal, this, &Recorder::takeBatch);
    connect(serial, &SerialMsg::sendLinkRes_signal, this, &Recorder::linkAnswer);
    connect(serial, &SerialMsg::linkLost_signal, this, &Recorder::linkLost);
    connect(serial, &SerialMsg::readingsDropped_signal, this, &Recorder::dropsReported);
    connect(reconnect, &ReconnectPolicy::retryDue, serial, [this](const LinkSettings &line) {
        serial->connectSerialSlot(line.portName, line.baudRate, line.dataBits, line.parity,
                                  line.stopBits, true);
    });

    connect(session, &TimedSaveSession::writeRequested, writer, &AutoSaveFile::sendSaveFileSlot);
    connect(session, &TimedSaveSession::writeRequested, this,
            [this](const QString &path) { currentFile = path; });
    connect(session, &TimedSaveSession::clockNeeded, this, [this](bool running) {
        if (!running)
            saveClock.stop();
        else if (!saveClock.isActive())
            saveClock.start(TimedSaveSession::tickIntervalMs);
    });
    connect(session, &TimedSaveSession::warningDue, this, &Recorder::printWarning);
    connect(writer, &AutoSaveFile::saveDone_signal, session, &TimedSaveSession::writeDone);
    connect(writer, &AutoSaveFile::saveDone_signal, this, &Recorder::writeDone);
    connect(writer, &AutoSaveFile::saveFailed_signal, session, &TimedSaveSession::writeFailed);
    connect(writer, &AutoSaveFile::saveFailed_signal, this,
            [this](const QString &, int droppedLines) { linesDropped += droppedLines; });

    // One file: the countdown to the next file never runs out.
    const int secondsPerFile =
        options.secondsPerFile > 0 ? options.secondsPerFile : std::numeric_limits<int>::max();
    connect(&saveClock, &QTimer::timeout, this,
            [this, secondsPerFile] { session->tick(secondsPerFile); });
    statusClock.setInterval(1000);
    connect(&statusClock, &QTimer::timeout, this, &Recorder::showStatus);
    durationClock.setSingleShot(true);
    connect(&durationClock, &QTimer::timeout, this, [this] {
        const qint64 left = *this->options.durationMs - sinceStart.elapsed();
        if (left > 0)
            durationClock.start(int(qMin<qint64>(left, std::numeric_limits<int>::max())));
        else
            end(exitcodes::done);
    });
}

Recorder::~Recorder()
{
    stopSerialThread();
    finishWriter();
}

bool Recorder::start()
{
    const QString notAPort = portcheck::notAPortReason(options.line.portName);
    if (!notAPort.isEmpty()) {
        failure = QStringLiteral("Cannot open %1: %2.").arg(options.line.portName, notAPort);
        return false;
    }
    if (options.publish) {
        PublishSettings publish = *options.publish;
        publish.portName = options.line.portName;
        publisher = new PublishService(publish, this);
        connect(publisher, &PublishService::statusChanged, this, &Recorder::publishStatusChanged);
    }
    session->setFolder(options.folder);
    session->setFormat(options.format);
    // Before the open: readings may be taken in while the open's answer is waited for. Nothing
    // is written before the first tick.
    session->start(options.secondsPerFile > 0 ? options.secondsPerFile
                                              : std::numeric_limits<int>::max());

    // An event loop of its own waits for the open's answer (listened for before it is asked).
    opening = true;
    QEventLoop waitForOpen;
    connect(serial, &SerialMsg::sendLinkRes_signal, &waitForOpen, &QEventLoop::quit,
            Qt::QueuedConnection);
    const LinkSettings line = options.line;
    QMetaObject::invokeMethod(serial, [this, line] {
        serial->connectSerialSlot(line.portName, line.baudRate, line.dataBits, line.parity,
                                  line.stopBits, true);
    });
    waitForOpen.exec();
    if (opening) {
        failure = QStringLiteral("Interrupted while opening %1.").arg(options.line.portName);
        return false;
    }
    if (!opened) {
        QString reason;
        QMetaObject::invokeMethod(
            serial, [this, &reason] { reason = serial->openError(); },
            Qt::BlockingQueuedConnection);
        failure = QStringLiteral("Cannot open %1: %2.").arg(options.line.portName, reason);
        return false;
    }

    if (publisher)
        publisher->linkOpened(options.line.portName);
    sinceStart.start();
    if (options.statusLine)
        statusClock.start();
    if (options.durationMs)
        durationClock.start(
            int(qMin<qint64>(*options.durationMs, std::numeric_limits<int>::max())));
    return true;
}

void Recorder::linkAnswer(const QString &what, bool ok)
{
    if (what != QLatin1String("open"))
        return;
    if (opening) {
        opening = false;
        opened = ok;
        return;
    }
    if (reconnect->takeOpenAnswer(ok) != ReconnectPolicy::Answer::Reconnected)
        return;
    session->linkOpened();
    if (publisher)
        publisher->linkOpened(options.line.portName);
    printError(QStringLiteral("the link to %1 is back after %2 s.")
                   .arg(options.line.portName)
                   .arg(reconnect->gapSeconds()));
}

void Recorder::takeBatch(const ReadingBatch &batch)
{
    // Taken: the worker may hand over the next one (its flow bounds what waits meanwhile).
    if (serial)
        QMetaObject::invokeMethod(serial, &SerialMsg::batchTakenSlot, Qt::QueuedConnection);
    if (ending && options.count && summary.readings >= *options.count)
        return;
    ReadingBatch kept = batch;
    if (options.count && summary.readings + kept.size() >= *options.count)
        kept.resize(int(*options.count - summary.readings));
    summary.readings += kept.size();
    session->addReadings(kept);
    if (publisher)
        publisher->offer(kept);
    if (options.count && summary.readings >= *options.count)
        end(exitcodes::done);
}

void Recorder::dropsReported(qint64 total)
{
    droppedNow = total;
}

void Recorder::linkLost()
{
    droppedBefore += droppedNow;
    droppedNow = 0;
    session->linkClosed();
    if (publisher)
        publisher->linkClosed();
    if (ending)
        return;
    if (!options.reconnect) {
        printError(QStringLiteral("the link to %1 was lost.").arg(options.line.portName));
        summary.linkLost = true;
        end(exitcodes::linkFailed);
        return;
    }
    printError(QStringLiteral("the link to %1 was lost; opening it again every second.")
                   .arg(options.line.portName));
    reconnect->linkLost(options.line);
}

void Recorder::writeDone(const QString &path, int lineCount)
{
    Q_UNUSED(lineCount)
    filesWritten.insert(path);
}

void Recorder::printWarning(const QString &text)
{
    // The session tells one failure at a time and counts further ones until the warning is
    // closed; here it is closed at once, and a warning repeated within a short time is left out.
    if (text != lastWarning || !sinceWarning.isValid() ||
        sinceWarning.elapsed() >= warningRepeatMs) {
        if (statusShown)
            std::fputc('\n', stderr);
        printError(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        lastWarning = text;
        sinceWarning.start();
    }
    session->warningClosed();
}

void Recorder::publishStatusChanged(const PublishStatus &status)
{
    // Told on stderr when the broker's state changes: a problem, and the return after one.
    using State = PublishStatus::State;
    if (status.state == publishState && status.reason == publishReason)
        return;
    const State before = std::exchange(publishState, status.state);
    publishReason = status.reason;
    const auto &broker = options.publish->broker;
    const QString where = QStringLiteral("%1:%2").arg(broker.host).arg(broker.port);
    // Each text takes its own parts: arg() with several arguments fills the lowest numbers first.
    QString text;
    switch (status.state) {
    case State::Connected:
        if (before != State::Connecting && before != State::Off)
            text = QStringLiteral("the broker %1 took the connection; publishing under %2.")
                       .arg(where, status.topicRoot);
        else if (before == State::Connecting && !status.reason.isEmpty())
            text = QStringLiteral("the broker %1 is back; publishing under %2.")
                       .arg(where, status.topicRoot);
        break;
    case State::Connecting:
        if (!status.reason.isEmpty())
            text = QStringLiteral("the broker %1 went away (%2); trying again, readings wait.")
                       .arg(where, status.reason);
        break;
    case State::Refused:
        text = QStringLiteral("the broker %1 refused the connection: %2; trying again.")
                   .arg(where, status.reason);
        break;
    case State::Unreachable:
        text = QStringLiteral("the broker %1 cannot be reached: %2; trying again.")
                   .arg(where, status.reason);
        break;
    case State::Failed:
        text = QStringLiteral("cannot publish to %1: %2.").arg(where, status.reason);
        break;
    case State::Off:
        break;
    }
    if (text.isEmpty())
        return;
    if (statusShown)
        std::fputc('\n', stderr);
    printError(text);
}

void Recorder::showStatus()
{
    const qint64 rate = summary.readings - readingsAtLastStatus;
    readingsAtLastStatus = summary.readings;
    const QString line = QStringLiteral("%1 readings, %2/s, %3 dropped, %4")
                             .arg(summary.readings)
                             .arg(rate)
                             .arg(droppedBefore + droppedNow)
                             .arg(currentFile.isEmpty() ? QStringLiteral("no file yet")
                                                        : QFileInfo(currentFile).fileName()) +
                         (publisher ? publishSummary(publisher->lastStatus()) : QString());
    // Back to the start of the line and clear it: one line that changes.
    std::fprintf(stderr, "\r\033[K%s", qPrintable(line));
    std::fflush(stderr);
    statusShown = true;
}

void Recorder::end(int exitCode)
{
    if (ending)
        return;
    ending = true;
    QCoreApplication::exit(exitCode);
}

Recorder::Summary Recorder::finish()
{
    ending = true;
    statusClock.stop();
    durationClock.stop();
    reconnect->cancel();
    if (statusShown) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    stopSerialThread();
    session->finish();
    if (publisher) {
        publisher->linkClosed();
        summary.publishing = publisher->end();
    }
    finishWriter();
    summary.files = filesWritten.size();
    summary.dropped = droppedBefore + droppedNow;
    return summary;
}

void Recorder::stopSerialThread()
{
    if (!serialThread)
        return;
    // Quit behind the events already queued for the worker; the worker is destroyed on its
    // thread and, closing the port, hands over every reading it still holds. Those are taken in
    // here before the last lines go to the writer.
    QThread *thread = serialThread;
    QMetaObject::invokeMethod(
        serial, [thread] { thread->quit(); }, Qt::QueuedConnection);
    thread->wait();
    delete thread;
    serialThread = nullptr;
    serial = nullptr;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void Recorder::finishWriter()
{
    if (!writerThread)
        return;
    QThread *thread = writerThread;
    AutoSaveFile *fileWriter = writer;
    QMetaObject::invokeMethod(
        fileWriter,
        [fileWriter, thread] {
            fileWriter->finishSlot();
            thread->quit();
        },
        Qt::QueuedConnection);
    const bool finished = thread->wait(writerFinishMs);
    // The writer's last reports: what it wrote, what it had to drop.
    QCoreApplication::sendPostedEvents(session, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Lines still waiting in the writer, and those its bound made way for.
    summary.notWritten = session->linesWithWriter() + linesDropped;
    writerThread = nullptr;
    writer = nullptr;
    if (finished) {
        delete thread;
        return;
    }
    // Left running: destroying a running thread would abort. What it holds is told as not
    // written.
    disconnect(fileWriter, nullptr, session, nullptr);
    disconnect(fileWriter, nullptr, this, nullptr);
}
