/*
 * Puts the sensor model on a serial port or a pseudo-terminal and paces its data stream by a
 * clock. Received bytes go through onInput() to the model; answers, raw bytes and the data frames
 * from produce() join one queue, which pump() writes out as far as the line has room. The ticker
 * runs both while the line is open. dataChunks must follow each change of the queue, because
 * skipping frames and reporting the end of the stream depend on it. Timers can close the line and
 * open it again while the model keeps its state.
 */
#include "sim/simserver.h"

#include "serial/framecodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>

#include <cmath>

namespace {

// The serial port buffers every write; beyond this much unsent data the line counts as full.
constexpr qint64 serialBacklogLimit = 16384;

// Nibbles for noise: without 5, A and C no noise byte, and no pair of bytes around noise, can
// read as a 0x5A or 0x5C header, not even in the hexadecimal text a receiver may search.
const char noiseNibbles[] = {0x0, 0x1, 0x2, 0x3, 0x4, 0x6, 0x7, 0x8, 0x9, 0xB, 0xD, 0xE, 0xF};

} // namespace

SimServer::SimServer(const SimOptions &options, QObject *parent) : QObject(parent), opts(options)
{
    DistanceProfile profile;
    profile.kind = opts.profile;
    profile.distance = opts.distance;
    profile.amplitude = opts.amplitude;
    // The profile counts in frames: 2 seconds at 100 Hz make 200. Rates below 1 Hz count as 1
    // here, and the period is never shorter than one frame.
    profile.periodFrames = qMax(1, int(std::lround(opts.periodSeconds * qMax(1.0, opts.rate))));
    profile.seed = opts.seed;
    sensor.setProfile(profile);
    sensor.setSerialNumber(opts.serialNumber);
    sensor.setVersion(opts.versionMajor, opts.versionMinor);
    sensor.setBadChecksumEvery(opts.badChecksumEvery);
    sensor.setRefusingSets(opts.refuseSets);
    sensor.setFrameLimit(opts.frameLimit);
    // An xorshift generator started at 0 would yield nothing but zeros, so seed 0 becomes 1.
    noiseState = opts.seed ? opts.seed : 1;

    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, this, &SimServer::tick);
    vanishTimer.setSingleShot(true);
    connect(&vanishTimer, &QTimer::timeout, this, &SimServer::vanish);
    returnTimer.setSingleShot(true);
    connect(&returnTimer, &QTimer::timeout, this, &SimServer::comeBack);
}

SimServer::~SimServer()
{
    closeLine();
}

bool SimServer::start()
{
    if (!openLine())
        return false;
    // openLine() succeeds even if the link fails, leaving linkedTo empty and the reason in error.
    // Only a first start treats that as a failure; comeBack() goes on without the link.
    if (!opts.linkPath.isEmpty() && opts.portName.isEmpty() && linkedTo.isEmpty()) {
        closeLine(); // the link was asked for and could not be made
        return false;
    }
    // Not restarted when the line returns, so achievedRate() averages over the time away as well.
    runClock.start();
    restartClock();
    if (opts.vanishAfterMs >= 0)
        vanishTimer.start(opts.vanishAfterMs);
    return true;
}

void SimServer::stop()
{
    // The timers stop first; a pending return would otherwise open the line again after the stop.
    vanishTimer.stop();
    returnTimer.stop();
    closeLine();
}

bool SimServer::isOpen() const
{
    return open;
}

QString SimServer::portName() const
{
    if (!opts.portName.isEmpty())
        return opts.portName;
    return pty.slavePath();
}

double SimServer::achievedRate() const
{
    if (!runClock.isValid())
        return 0;
    const double seconds = runClock.nsecsElapsed() / 1e9;
    return seconds > 0 ? sent / seconds : 0;
}

bool SimServer::openLine()
{
    closeLine();
    error.clear();
    if (!opts.portName.isEmpty()) {
        serial = new QSerialPort(opts.portName, this);
        serial->setBaudRate(opts.baudRate);
        serial->setDataBits(QSerialPort::Data8);
        serial->setParity(QSerialPort::NoParity);
        serial->setStopBits(QSerialPort::OneStop);
        serial->setFlowControl(QSerialPort::NoFlowControl);
        // The error text must be copied before the port object is deleted.
        if (!serial->open(QIODevice::ReadWrite)) {
            error = serial->errorString();
            delete serial;
            serial = nullptr;
            return false;
        }
        connect(serial, &QSerialPort::readyRead, this, [this] { onInput(serial->readAll()); });
    } else {
        if (!pty.open()) {
            error = pty.errorString();
            return false;
        }
        notifier = new QSocketNotifier(pty.fd(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this] { onInput(pty.readAvailable()); });
        if (!opts.linkPath.isEmpty())
            updateLink();
    }
    // Set only once the line is usable; produce(), pump() and delayed answers check it.
    open = true;
    updateInterval();
    ticker.start();
    return true;
}

// Works in any state, also on a line that was never opened, so openLine() can call it to start
// afresh. Whatever is still queued is dropped.
void SimServer::closeLine()
{
    ticker.stop();
    queue.clear();
    dataChunks = 0;
    // The notifier watches the pseudo-terminal's descriptor, so it has to go before pty.close()
    // ends that descriptor.
    delete notifier;
    notifier = nullptr;
    if (serial) {
        serial->close();
        delete serial;
        serial = nullptr;
    }
    removeLink();
    pty.close();
    open = false;
}

void SimServer::updateLink()
{
    const QFileInfo info(opts.linkPath);
    // exists() follows a link and is false when its target is gone; isSymLink() still finds such a
    // leftover, which would make the new link fail.
    if (info.exists() || info.isSymLink()) {
        // Only ever replace a link: a real file at that path is not ours to delete.
        if (!info.isSymLink()) {
            error = QStringLiteral("%1 exists and is not a symbolic link").arg(opts.linkPath);
            return;
        }
        QFile::remove(opts.linkPath);
    }
    // linkedTo is set only on success: it tells start() that the link was made and removeLink()
    // that there is one to remove.
    if (QFile::link(pty.slavePath(), opts.linkPath))
        linkedTo = pty.slavePath();
    else
        error = QStringLiteral("cannot create link %1").arg(opts.linkPath);
}

void SimServer::removeLink()
{
    if (linkedTo.isEmpty())
        return;
    const QFileInfo info(opts.linkPath);
    // The link may have been replaced since by one to another terminal; only a link that still
    // points to our own is removed.
    if (info.isSymLink() && info.symLinkTarget() == linkedTo)
        QFile::remove(opts.linkPath);
    linkedTo.clear();
}

// Reached from its timer and from pump() when a write fails, so a broken line takes the same path
// as a planned disappearance.
void SimServer::vanish()
{
    if (!open)
        return;
    closeLine();
    emit vanished();
    // A negative time means that the line stays away until something else opens it.
    if (opts.returnAfterMs >= 0)
        returnTimer.start(opts.returnAfterMs);
}

void SimServer::comeBack()
{
    returnTimer.stop();
    if (open || !openLine())
        return;
    restartClock();
    emit returned(portName());
}

void SimServer::setStreaming(bool on)
{
    sensor.setStreaming(on);
}

void SimServer::setRate(double hz)
{
    opts.rate = qMax(0.0, hz);
    // Due frames are elapsed time times rate, so the count must restart with a new rate. After 10
    // s at 100 Hz, a switch to 200 Hz would otherwise make 1000 frames due at once.
    restartClock();
    updateInterval();
}

void SimServer::setReadingSequence(const QVector<int> &readings)
{
    sensor.setReadingSequence(readings);
    // New readings can make the stream run again, so its end may be reported once more.
    finishedSignalled = false;
}

void SimServer::setFrameLimit(qint64 frames)
{
    sensor.setFrameLimit(frames);
    finishedSignalled = false;
}

void SimServer::setBadChecksumEvery(int n)
{
    opts.badChecksumEvery = n;
    sensor.setBadChecksumEvery(n);
}

void SimServer::setSplitBytes(int bytes)
{
    opts.splitBytes = qMax(0, bytes);
    updateInterval();
}

void SimServer::setNoise(int every, int bytes)
{
    opts.noiseEvery = qMax(0, every);
    opts.noiseBytes = qMax(0, bytes);
}

void SimServer::setGap(int every, int ms)
{
    opts.gapEvery = qMax(0, every);
    opts.gapMs = qMax(0, ms);
}

void SimServer::sendRaw(const QByteArray &bytes)
{
    Chunk chunk;
    chunk.kind = Chunk::Raw;
    chunk.bytes = bytes;
    // Raw bytes wait behind what is already queued, so they never land inside a chunk that is
    // partly written.
    enqueue(chunk);
    pump();
}

void SimServer::onInput(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QVector<SensorModel::Exchange> exchanges = sensor.feed(bytes);
    for (const SensorModel::Exchange &exchange : exchanges) {
        emit commandReceived(exchange.command);
        if (exchange.answer.isEmpty())
            continue;
        // Counted before the drop: with a setting of 3, the 3rd and 6th answers are lost. The
        // model has carried out the command by then, as it would if only the answer went missing
        // on the line.
        ++answersSeen;
        if (opts.dropAnswersEvery > 0 && answersSeen % opts.dropAnswersEvery == 0)
            continue;
        if (opts.answerDelayMs > 0) {
            const QByteArray answer = exchange.answer;
            QTimer::singleShot(opts.answerDelayMs, this, [this, answer] {
                // The line may have closed during the delay; the answer is then discarded.
                if (open)
                    queueAnswer(answer);
            });
        } else {
            queueAnswer(exchange.answer);
        }
    }
}

void SimServer::queueAnswer(const QByteArray &answer)
{
    Chunk chunk;
    chunk.kind = Chunk::Answer;
    chunk.bytes = answer;
    chunk.answer = answer;
    enqueue(chunk);
    pump();
}

// Appends a chunk, cut into pieces when split writes are on.
void SimServer::enqueue(Chunk chunk)
{
    const int piece = opts.splitBytes;
    if (piece <= 0 || chunk.bytes.size() <= piece) {
        // In split mode a chunk small enough to stay whole still ends its turn in pump(), like a
        // cut piece.
        chunk.pauseAfter = piece > 0;
        if (chunk.kind == Chunk::Data)
            ++dataChunks;
        queue.append(chunk);
        return;
    }
    for (int pos = 0; pos < chunk.bytes.size(); pos += piece) {
        Chunk part;
        part.kind = chunk.kind;
        part.bytes = chunk.bytes.mid(pos, piece);
        part.answer = chunk.answer;
        part.pauseAfter = true;
        const int end = pos + part.bytes.size();
        // Frame ends are made relative to the piece that holds them. Ten bytes with ends at 5 and
        // 10, cut by 4, give the second piece an end at 1 and the third an end at 2.
        for (int frameEnd : qAsConst(chunk.frameEnds)) {
            if (frameEnd > pos && frameEnd <= end)
                part.frameEnds.append(frameEnd - pos);
        }
        // Only the last piece completes an answer.
        if (chunk.kind == Chunk::Answer && end < chunk.bytes.size()) {
            // A 6-byte answer cut by 4 becomes a raw piece and an answer piece, so answerSent is
            // emitted once, with the full answer, after its last byte.
            part.kind = Chunk::Raw;
            part.answer.clear();
        }
        if (part.kind == Chunk::Data)
            ++dataChunks;
        queue.append(part);
    }
}

void SimServer::tick()
{
    produce();
    pump();
    // The end is reported once, and only when the last data chunk has left the queue. A paused
    // stream has no frames either, but does not count as finished.
    if (!finishedSignalled && dataChunks == 0 && !sensor.hasDataFrame() && sensor.isStreaming()) {
        finishedSignalled = true;
        emit streamFinished();
    }
}

// Builds the data frames due since the clock started; those due while earlier frames still wait
// for room on the line are skipped, as a sensor whose line cannot keep up would lose them.
void SimServer::produce()
{
    if (!open || opts.rate <= 0)
        return;
    if (gapClock.isValid()) {
        if (gapClock.elapsed() < opts.gapMs)
            return;
        // The stream goes on at its rate, without making up for the pause.
        gapClock.invalidate();
        restartClock();
    }
    // Working from the total since the clock started keeps timer jitter from adding up. At 1000
    // Hz, 12.7 ms make 12 slots; if 10 have passed, 2 are due.
    const qint64 target = qint64(double(clock.nsecsElapsed()) * opts.rate / 1e9);
    qint64 due = target - slotsPassed;
    // Moved on before the early returns, so slots that pass while the stream is paused are not
    // made up later.
    slotsPassed = target;
    if (due <= 0 || !sensor.hasDataFrame())
        return;
    if (dataChunks > 0) {
        skipped += due;
        return;
    }
    // After a long stall, catch up at most one second's worth at once.
    const qint64 cap = qMax<qint64>(1, qint64(opts.rate));
    // At 100 Hz, a stall of 3 s makes 300 frames due: 200 are skipped and 100 built.
    if (due > cap) {
        skipped += due - cap;
        due = cap;
    }
    // Pieces leave one per pump() call, so a small batch keeps the queue short.
    if (opts.splitBytes > 0)
        due = qMin<qint64>(due, 64);

    // One chunk for the lot, or one per frame (and per noise burst or stray answer) when split
    // into pieces.
    const bool split = opts.splitBytes > 0;
    Chunk chunk;
    chunk.kind = Chunk::Data;
    chunk.bytes.reserve(split ? framecodec::dataFrameBytes : int(due) * framecodec::dataFrameBytes);
    // When split, each burst is queued at once and a fresh chunk begun. Noise and stray answers
    // have no frame end, so they are not counted as sent frames.
    const auto append = [&](const QByteArray &bytes, bool dataFrame) {
        chunk.bytes.append(bytes);
        if (dataFrame)
            chunk.frameEnds.append(chunk.bytes.size());
        if (split) {
            enqueue(chunk);
            chunk = Chunk();
            chunk.kind = Chunk::Data;
        }
    };
    // Tested after nextDataFrame() has raised the count, so with 5 the extra follows the 5th, 10th
    // and 15th frame.
    const auto nth = [this](int every) {
        return every > 0 && sensor.framesBuilt() % every == 0;
    };
    for (qint64 i = 0; i < due; ++i) {
        const QByteArray frame = sensor.nextDataFrame();
        if (frame.isEmpty())
            break;
        append(frame, true);
        if (nth(opts.noiseEvery))
            append(noise(), false);
        if (nth(opts.strayAnswerEvery))
            append(strayAnswer(), false);
        // The rest of this batch is left out; the next calls build nothing until gapMs has passed.
        if (nth(opts.gapEvery)) {
            gapClock.start();
            break;
        }
    }
    if (!chunk.bytes.isEmpty())
        enqueue(chunk);
}

void SimServer::pump()
{
    while (open && !queue.isEmpty()) {
        Chunk &chunk = queue.first();
        const qint64 n =
            writeLine(chunk.bytes.constData() + chunk.written, chunk.bytes.size() - chunk.written);
        if (n < 0) {
            // vanish() empties the queue and so ends the life of chunk; nothing may touch it after
            // this call.
            vanish();
            return;
        }
        chunk.written += int(n);
        // A frame counts as sent once its last byte is accepted, even if the rest of its chunk
        // still waits.
        while (chunk.framesCounted < chunk.frameEnds.size() &&
               chunk.frameEnds.at(chunk.framesCounted) <= chunk.written) {
            ++chunk.framesCounted;
            ++sent;
        }
        if (chunk.written < chunk.bytes.size())
            return; // line full: the rest goes first on the next tick
        // Taken off the queue before the signal goes out, because a slot may queue more bytes and
        // enter pump() again.
        const Chunk done = queue.takeFirst();
        if (done.kind == Chunk::Data)
            --dataChunks;
        if (done.kind == Chunk::Answer)
            emit answerSent(done.answer);
        // One piece per call: the next waits for another pump(), usually a tick later, so the
        // receiver tends to get the pieces separately.
        if (done.pauseAfter) {
            flushLine();
            return;
        }
    }
}

qint64 SimServer::writeLine(const char *data, qint64 size)
{
    if (serial) {
        // Returns 0 for a full line, as the pseudo-terminal's write does, so pump() handles both
        // alike. The check comes before the write, so one chunk may go past the limit.
        if (serial->bytesToWrite() > serialBacklogLimit)
            return 0;
        return serial->write(data, size);
    }
    return pty.write(data, size);
}

void SimServer::flushLine()
{
    if (serial)
        serial->flush();
}

void SimServer::restartClock()
{
    clock.start();
    slotsPassed = 0;
}

void SimServer::updateInterval()
{
    // Aims at two ticks per frame: 100 Hz gives 5 ms, while 20 Hz would give 25 and is held at 10.
    // With rate 0 the ticker still runs, to send what is queued.
    int interval = 10;
    if (opts.splitBytes > 0 || opts.rate >= 200)
        interval = 1;
    else if (opts.rate > 0)
        interval = qBound(1, int(500 / opts.rate), 10);
    ticker.setInterval(interval);
}

// The answer to a read of the serial number, which no command asked for.
QByteArray SimServer::strayAnswer() const
{
    constexpr quint8 serialNumberAnswer = 0x8D;
    const quint16 serial = sensor.serialNumber();
    // Low byte first, as the model answers a real read: 42 becomes 0x2A 0x00.
    QByteArray payload;
    payload.append(char(serial & 0xFF));
    payload.append(char(serial >> 8));
    return framecodec::commandFrame(serialNumberAnswer, payload);
}

QByteArray SimServer::noise()
{
    QByteArray bytes;
    bytes.reserve(opts.noiseBytes);
    for (int i = 0; i < opts.noiseBytes; ++i) {
        // xorshift32
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        const int count = int(sizeof noiseNibbles);
        // The remainder picks the high nibble and the quotient the low one: with 13 entries, state
        // 30 gives index 4 and then 2, the byte 0x42. The state carries over between bursts, so
        // equal seeds repeat the same noise.
        const char high = noiseNibbles[noiseState % count];
        const char low = noiseNibbles[(noiseState / count) % count];
        bytes.append(char((high << 4) | low));
    }
    return bytes;
}
