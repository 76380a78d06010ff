/*
 * Tests a simulated sensor through the pseudo-terminal it serves, first as an object in this
 * process and then as a program of its own. A reader opens the slave side, collects the bytes as
 * the event loop runs, and a small parser sorts them afresh on each call into data frames, answers
 * and noise. The expected bytes come from the same frame codec, so the tests compare whole frames
 * in order. Server and reader share one thread: nothing arrives unless a wait spins the event
 * loop, and signal spies must exist before the event they watch for. The program tests take the
 * executable from the environment variable LX40K_SIM and talk to it through its output, its input
 * and signals.
 */
#include "sim/simserver.h"

#include "serial/framecodec.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The far end of the line, as a program would open it: the slave side in raw mode.
class SlaveReader
{
public:
    ~SlaveReader() { close(); }

    // Non-blocking, because readAll() reads until the line is empty and would otherwise hang
    // there. Returns false with nothing to undo when the path cannot be opened.
    bool open(const QString &path)
    {
        fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        // Without raw mode the terminal would hold input back until a line end, translate some
        // bytes and echo what arrives back to the server, which would take the echo for input. It
        // is set before the notifier exists, so the first read already sees raw bytes.
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
        notifier.reset(new QSocketNotifier(fd, QSocketNotifier::Read));
        // The lambda keeps a pointer to this reader, which therefore has to stay where it is while
        // the notifier lives.
        QObject::connect(notifier.data(), &QSocketNotifier::activated, [this] { readAll(); });
        return true;
    }

    void close()
    {
        // The notifier goes before the descriptor it watches: a closed number can be reused by
        // another file.
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
        // Makes a second close() harmless, such as the destructor's after an explicit call.
        fd = -1;
    }

    // Expects the whole command to go out in one call. A failed QCOMPARE returns only from this
    // helper: the test is marked failed but its body runs on.
    void write(const QByteArray &bytes)
    {
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }

    QByteArray bytes;
    QVector<int> arrivalEnds; // offset in bytes after each read
    bool closed = false;      // EOF or an error: the other end has gone

private:
    void readAll()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                bytes.append(chunk, int(n));
                arrivalEnds.append(bytes.size());
                continue;
            }
            // EAGAIN means the line is drained for now. An interrupted read may return too, as the
            // notifier fires again while bytes are left.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            closed = true;
            // A line that has hung up stays readable, so the notifier would fire without end. It
            // is disabled rather than deleted because this code runs inside its own signal.
            notifier->setEnabled(false);
            return;
        }
    }

    int fd = -1;
    QScopedPointer<QSocketNotifier> notifier;
};

// What a careful receiver makes of the line: frames in order, anything else counted as noise.
struct Parsed
{
    QVector<int> readings;  // good data frames
    QVector<int> badFrames; // positions (1-based) of data frames with a wrong checksum
    int dataFrames = 0;
    QList<QByteArray> answers;
    int noise = 0;
    // Offsets just past each complete frame, good, bad or answer; compared with arrivalEnds they
    // show whether a read stopped between frames.
    QVector<int> frameEnds;
};

// Starts from the first byte on every call and keeps no state, so a frame that was cut off at the
// end is simply found whole by a later call with more bytes.
Parsed parse(const QByteArray &bytes)
{
    Parsed p;
    int pos = 0;
    while (pos < bytes.size()) {
        const char *b = bytes.constData() + pos;
        const int left = bytes.size() - pos;
        if (b[0] == framecodec::dataHeader && left >= 5) {
            ++p.dataFrames;
            // The checksum covers the three value bytes, not the header. They come lowest first:
            // D2 04 00 is 0xD2 + 0x04 * 256 = 1234. The quint8 casts matter because a plain char
            // of 0xFF may be negative and would set all the higher bits.
            if (framecodec::checksum(b + 1, 3) == quint8(b[4]))
                p.readings.append(quint8(b[1]) | (quint8(b[2]) << 8) | (quint8(b[3]) << 16));
            else
                p.badFrames.append(p.dataFrames);
            // A frame with a wrong checksum still takes its five bytes; stepping on by one would
            // make its contents look like noise or new headers.
            pos += 5;
            p.frameEnds.append(pos);
        } else if (b[0] == framecodec::commandHeader && left >= 4 && left >= quint8(b[2]) + 4) {
            // The third byte counts the payload only; the four others are header, code, length and
            // checksum. An answer with the payload 2a00 is 2 + 4 = 6 bytes long.
            const int length = quint8(b[2]) + 4;
            p.answers.append(bytes.mid(pos, length));
            pos += length;
            p.frameEnds.append(pos);
        } else if (b[0] == framecodec::dataHeader || b[0] == framecodec::commandHeader) {
            break; // unfinished frame at the end
        } else {
            // Moves on one byte at a time until a header turns up. Noise that held a header byte
            // would be taken for a frame, so the exact noise counts below rely on it holding none.
            ++p.noise;
            ++pos;
        }
    }
    return p;
}

// Builds expected answers as well as commands. An answer's code is the command's plus 0x80: 0x16
// is answered by 0x96.
QByteArray command(quint8 code, const char *payloadHex)
{
    return framecodec::commandFrame(code, QByteArray::fromHex(payloadHex));
}

// With a rate of 0 no data frames go out, so whatever the reader receives is an answer or raw
// bytes and can be compared exactly.
SimOptions quietOptions()
{
    SimOptions options;
    options.rate = 0;
    return options;
}

} // namespace

class TestSimServer : public QObject
{
    Q_OBJECT

private slots:
    void streamArrivesAndIsCounted();
    void exactSequenceWithFaults_data();
    void exactSequenceWithFaults();
    void commandsAnswered();
    void pauseStopsStream();
    void answerFaults();
    void vanishAndReturn();
    void program();
    void programMarksLateReader();
    void programVanishesOnInput();
    void programChosenFaults();
    void programRefusesBadFaultCodes_data();
    void programRefusesBadFaultCodes();
};

void TestSimServer::streamArrivesAndIsCounted()
{
    SimOptions options;
    options.rate = 2000;
    options.distance = 1234;
    SimServer server(options);
    QVERIFY(server.start());
    SlaveReader reader;
    QVERIFY(reader.open(server.portName()));

    QTRY_VERIFY(parse(reader.bytes).readings.size() >= 200);
    // The count must stand still before it can be compared; the wait that follows lets the frames
    // still in the line reach the reader.
    server.setStreaming(false);
    QTRY_COMPARE(qint64(parse(reader.bytes).dataFrames), server.framesSent());

    const Parsed p = parse(reader.bytes);
    QVERIFY(p.badFrames.isEmpty());
    QCOMPARE(p.noise, 0);
    QCOMPARE(p.readings, QVector<int>(p.dataFrames, 1234));
    // Five bytes for each frame leaves no room for an unfinished frame at the end, which parse()
    // would pass over silently.
    QCOMPARE(reader.bytes.size(), p.dataFrames * 5);
}

// In every column 0 turns that fault off. The last row has all three over 60 readings: 12 wrong
// checksums and 30 bursts of noise.
void TestSimServer::exactSequenceWithFaults_data()
{
    QTest::addColumn<int>("badEvery");
    QTest::addColumn<int>("split");
    QTest::addColumn<int>("noiseEvery");

    QTest::newRow("clean") << 0 << 0 << 0;
    QTest::newRow("every 4th checksum wrong") << 4 << 0 << 0;
    QTest::newRow("pieces of 2 bytes") << 0 << 2 << 0;
    QTest::newRow("byte by byte") << 0 << 1 << 0;
    QTest::newRow("noise after every 3rd") << 0 << 0 << 3;
    QTest::newRow("all at once") << 5 << 3 << 2;
}

void TestSimServer::exactSequenceWithFaults()
{
    QFETCH(int, badEvery);
    QFETCH(int, split);
    QFETCH(int, noiseEvery);

    // Readings whose bytes look like headers, the extremes, and a spread between.
    QVector<int> sequence{0x5A5C5A, 0x5C, 0xFFFFFF, 0};
    // Steps of 2999 wrapped at 20500: 0, 2999, 5998 and so on, with i = 7 giving 20993 - 20500 =
    // 493. With the four above this makes 60 readings.
    for (int i = 0; i < 56; ++i)
        sequence.append(i * 2999 % 20500);

    SimOptions options;
    options.rate = 3000;
    options.badChecksumEvery = badEvery;
    options.splitBytes = split;
    options.noiseEvery = noiseEvery;
    options.noiseBytes = 4;
    SimServer server(options);
    // Set before start(), so that the first frame on the line is the first of the sequence.
    server.setReadingSequence(sequence);
    QSignalSpy finished(&server, &SimServer::streamFinished);
    QVERIFY(server.start());
    SlaveReader reader;
    QVERIFY(reader.open(server.portName()));

    QVERIFY(finished.wait());
    QCOMPARE(server.framesSent(), qint64(sequence.size()));
    // One burst of four bytes follows each full group of noiseEvery frames: every 3rd of 60 gives
    // 60 / 3 * 4 = 80 bytes. The 4 has to match noiseBytes above.
    const int noise = noiseEvery > 0 ? sequence.size() / noiseEvery * 4 : 0;
    // The stream being finished says that the server has written everything, not that the reader
    // has read it, hence another wait.
    QTRY_COMPARE(reader.bytes.size(), sequence.size() * 5 + noise);

    const Parsed p = parse(reader.bytes);
    QVector<int> expected;
    QVector<int> expectedBad;
    for (int i = 0; i < sequence.size(); ++i) {
        // Frames are counted from 1, as in parse(): with badEvery 4 the frames 4, 8 up to 60 are
        // wrong, and their values must be missing from the good readings.
        if (badEvery > 0 && (i + 1) % badEvery == 0)
            expectedBad.append(i + 1);
        else
            expected.append(sequence[i]);
    }
    QCOMPARE(p.readings, expected);
    QCOMPARE(p.badFrames, expectedBad);
    QCOMPARE(p.noise, noise);

    if (split > 0) {
        // Reads ended inside frames, so the pieces really went out apart.
        int midFrame = 0;
        // With pieces of 2 bytes a read may end at offset 2, inside the first frame, and is
        // counted; one that ends at 5 is not.
        for (int end : qAsConst(reader.arrivalEnds))
            midFrame += p.frameEnds.contains(end) ? 0 : 1;
        QVERIFY(midFrame > 0);
    }
}

void TestSimServer::commandsAnswered()
{
    SimServer server(quietOptions());
    QSignalSpy received(&server, &SimServer::commandReceived);
    QSignalSpy answered(&server, &SimServer::answerSent);
    QVERIFY(server.start());
    SlaveReader reader;
    QVERIFY(reader.open(server.portName()));

    // A divider set with its last byte, the checksum, one too high. It must be neither reported
    // nor obeyed.
    QByteArray bad = command(0x0B, "c700");
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) + 1);
    const QByteArray window = command(0x42, "64001027");
    const QByteArray version = command(0x16, "1616");
    // Stray bytes, the damaged command and a good one arrive in a single write, so the server has
    // to find the good frame behind the rest.
    reader.write(QByteArray::fromHex("0102") + bad + window);
    reader.write(QByteArray::fromHex("33") + version);

    QTRY_COMPARE(answered.count(), 2);
    QCOMPARE(received.count(), 2);
    QCOMPARE(received.at(0).at(0).toByteArray(), window);
    QCOMPARE(received.at(1).at(0).toByteArray(), version);
    const QList<QByteArray> acks{command(0xC2, "64001027"), command(0x96, "0201")};
    QCOMPARE(answered.at(0).at(0).toByteArray(), acks.at(0));
    QTRY_COMPARE(parse(reader.bytes).answers, acks);
    // Still the starting value: the damaged command would have made it 0x00C7 = 199. The maximum
    // below comes from the last two payload bytes, 10 27, lowest first: 0x2710 = 10000.
    QCOMPARE(server.model().divider(), quint16(999));
    QCOMPARE(server.model().output(SensorModel::Pnp).max, quint16(10000));

    // Raw bytes go out untouched.
    const QByteArray raw = QByteArray::fromHex("5cd2040029ff5c");
    // Both answers are in and no stream runs, so everything past this offset must be the raw
    // bytes.
    const int before = reader.bytes.size();
    server.sendRaw(raw);
    QTRY_COMPARE(reader.bytes.mid(before), raw);
}

void TestSimServer::pauseStopsStream()
{
    SimOptions options;
    options.rate = 2000;
    SimServer server(options);
    QSignalSpy answered(&server, &SimServer::answerSent);
    QVERIFY(server.start());
    SlaveReader reader;
    QVERIFY(reader.open(server.portName()));
    QTRY_VERIFY(parse(reader.bytes).dataFrames > 10);

    reader.write(command(0x0A, "0000"));
    QTRY_COMPARE(answered.count(), 1);
    QVERIFY(!server.model().isStreaming());
    // A second command marks the end of the stretch to check: any data frame sent during the pause
    // would lie between the two answers.
    reader.write(command(0x1B, "1b1b"));
    QTRY_COMPARE(parse(reader.bytes).answers.size(), 2);
    // Nothing between the pause answer and the next one.
    const int pauseAt = reader.bytes.indexOf(command(0x8A, "0000"));
    // The pause answer is 6 bytes long, and right after it must come the other answer and nothing
    // more. Its payload e703 is 0x03E7 = 999, the divider.
    QCOMPARE(reader.bytes.mid(pauseAt + 6), command(0x9B, "e703"));

    reader.write(command(0x0A, "0200"));
    // Taken before the event loop runs again, so the answer to the resume command and the frames
    // that follow it all lie past this offset.
    const int resumedAt = reader.bytes.size();
    QTRY_VERIFY(parse(reader.bytes.mid(resumedAt)).dataFrames > 10);
    QCOMPARE(parse(reader.bytes.mid(resumedAt)).answers.value(0), command(0x8A, "0200"));
}

void TestSimServer::answerFaults()
{
    SimOptions options = quietOptions();
    options.dropAnswersEvery = 2;
    SimServer server(options);
    QSignalSpy received(&server, &SimServer::commandReceived);
    QSignalSpy answered(&server, &SimServer::answerSent);
    QVERIFY(server.start());
    SlaveReader reader;
    QVERIFY(reader.open(server.portName()));

    // Every second answer is dropped, though the command still takes effect.
    reader.write(command(0x0D, "0d0d"));
    QTRY_COMPARE(received.count(), 1);
    reader.write(command(0x0B, "c700"));
    QTRY_COMPARE(received.count(), 2);
    // Reads the divider back: c700 in its answer is the value set by the second command, whose own
    // answer was dropped. Only two answers are reported for three commands, so a dropped one emits
    // no answerSent.
    reader.write(command(0x1B, "1b1b"));
    QTRY_COMPARE(answered.count(), 2);
    QTRY_COMPARE(parse(reader.bytes).answers,
                 QList<QByteArray>({command(0x8D, "2a00"), command(0x9B, "c700")}));

    // A late answer comes after the command has been seen, not with it.
    server.setDropAnswersEvery(0);
    server.setAnswerDelay(100);
    reader.write(command(0x16, "1616"));
    QVERIFY(received.wait());
    // Still the two from before: the wait above ended with the command's arrival, and the answer
    // is due 100 ms later.
    QCOMPARE(answered.count(), 2);
    QVERIFY(answered.wait());
    QCOMPARE(answered.last().at(0).toByteArray(), command(0x96, "0201"));

    // Written in pieces, reported whole.
    server.setAnswerDelay(0);
    // The answer is 4 + 4 = 8 bytes long and so goes out in more than one piece, yet answerSent
    // must carry it whole. It is the fourth answer on the line, hence index 3 below.
    server.setSplitBytes(4);
    reader.write(command(0x33, "33333333"));
    QVERIFY(answered.wait());
    QCOMPARE(answered.last().at(0).toByteArray(), command(0xB3, "00001450"));
    QTRY_COMPARE(parse(reader.bytes).answers.value(3), command(0xB3, "00001450"));
}

void TestSimServer::vanishAndReturn()
{
    QTemporaryDir dir;
    SimOptions options;
    options.rate = 500;
    options.linkPath = dir.filePath(QStringLiteral("sensor"));
    options.returnAfterMs = 50;
    SimServer server(options);
    QSignalSpy returned(&server, &SimServer::returned);
    QVERIFY(server.start());
    const QString first = server.portName();
    QCOMPARE(QFileInfo(options.linkPath).symLinkTarget(), first);

    SlaveReader reader;
    QVERIFY(reader.open(options.linkPath));
    QTRY_VERIFY(!reader.bytes.isEmpty());
    server.vanish();
    // Checked without a wait: the link has to be gone when vanish() returns. The reader learns of
    // the loss only through the event loop.
    QVERIFY(!QFileInfo(options.linkPath).isSymLink());
    QTRY_VERIFY(reader.closed);

    QVERIFY(returned.wait());
    QCOMPARE(returned.first().at(0).toString(), server.portName());
    // The link is what a reader can rely on across a loss: it must point to the new line by the
    // time returned() is seen.
    QCOMPARE(QFileInfo(options.linkPath).symLinkTarget(), server.portName());
    SlaveReader again;
    QVERIFY(again.open(options.linkPath));
    QTRY_VERIFY(parse(again.bytes).readings.size() > 5);

    server.stop();
    QVERIFY(!QFileInfo(options.linkPath).isSymLink());

    // On its own after a while.
    SimOptions timed = quietOptions();
    // No return time is set here, so the line has to stay closed after it vanishes.
    timed.vanishAfterMs = 30;
    SimServer leaving(timed);
    QSignalSpy vanished(&leaving, &SimServer::vanished);
    QVERIFY(leaving.start());
    QVERIFY(vanished.wait());
    QVERIFY(!leaving.isOpen());

    // Brought back when a test says so, with no return of its own: on a fresh line that the
    // link follows; one that is there already stays as it is.
    SimOptions held = quietOptions();
    held.linkPath = dir.filePath(QStringLiteral("held"));
    SimServer device(held);
    QSignalSpy back(&device, &SimServer::returned);
    QVERIFY(device.start());
    device.comeBack();
    // The line is open, so comeBack() must do nothing. The later count of 1 is also read without a
    // wait: the signal comes before comeBack() returns.
    QCOMPARE(back.count(), 0);
    device.vanish();
    QVERIFY(!QFileInfo(held.linkPath).isSymLink());
    device.comeBack();
    QCOMPARE(back.count(), 1);
    QVERIFY(device.isOpen());
    QCOMPARE(back.first().at(0).toString(), device.portName());
    QCOMPARE(QFileInfo(held.linkPath).symLinkTarget(), device.portName());
    SlaveReader third;
    QVERIFY(third.open(held.linkPath));
    // An answer over the new line shows that it is being served, not merely opened.
    third.write(command(0x0D, "0d0d"));
    QTRY_COMPARE(parse(third.bytes).answers.value(0), command(0x8D, "2a00"));
}

void TestSimServer::program()
{
    const QString sim = qEnvironmentVariable("LX40K_SIM");
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("lx40k"));
    QProcess process;
    process.start(sim, {"--rate", "500", "--profile", "ramp", "--link", link});
    QVERIFY(process.waitForReadyRead(5000));
    // The first line of output is the path of the slave side, which is all a script needs to open
    // the line.
    const QString path = QString::fromLocal8Bit(process.readLine()).trimmed();
    QVERIFY(path.startsWith(QLatin1String("/dev/")));
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);

    SlaveReader reader;
    QVERIFY(reader.open(link));
    QTRY_VERIFY(parse(reader.bytes).readings.size() > 20);
    reader.write(command(0x0D, "0d0d"));
    QTRY_COMPARE(parse(reader.bytes).answers.value(0), command(0x8D, "2a00"));

    // Sends SIGTERM, which the program has to catch: killed by the signal it would not exit
    // normally, and the link and the closing summary on standard error would be left undone.
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(process.readAllStandardError().contains("frames sent"));

    QProcess help;
    help.start(sim, {"--help"});
    QVERIFY(help.waitForFinished(5000));
    const QByteArray text = help.readAllStandardOutput();
    for (const char *option :
         {"--rate", "--profile", "--link", "--port", "--baud", "--split", "--stray-answer-every",
          "--gap-every", "--gap-ms", "--vanish-after", "--vanish-on-input", "--return-after",
          "--stats", "--silent-to", "--refuse"})
        QVERIFY2(text.contains(option), option);
}

// A reader that opens the line after the stream started: the frames the full line skipped before
// it came are left out of the count after its mark, so a reader that keeps up shows none.
void TestSimServer::programMarksLateReader()
{
    QProcess process;
    process.start(qEnvironmentVariable("LX40K_SIM"),
                  {"--rate", "20000", "--stats", "50", "--mark-on-input"});
    QVERIFY(process.waitForReadyRead(5000));
    const QString path = QString::fromLocal8Bit(process.readLine()).trimmed();
    QByteArray errors;
    // The figure of the newest stderr line that matches pattern, -1 when none does.
    const auto lastFigure = [&](const char *pattern) {
        // Reading empties the process's buffer, so the text is gathered in errors; a line that
        // arrives in two parts is joined there.
        errors += process.readAllStandardError();
        const QRegularExpression expression(QString::fromLatin1(pattern));
        const QList<QByteArray> lines = errors.split('\n');
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const QRegularExpressionMatch match = expression.match(QString::fromLatin1(*line));
            if (match.hasMatch())
                return match.captured(1).toLongLong();
        }
        // Has to be the type that toLongLong() returns, as a lambda with a deduced return type
        // allows just one.
        return qlonglong(-1);
    };
    // Nobody reads: the line fills and frames are skipped.
    QTRY_VERIFY_WITH_TIMEOUT(lastFigure("(\\d+) skipped while") > 0, 10000);

    SlaveReader reader;
    QVERIFY(reader.open(path));
    // At five bytes a frame this is over 4000 frames, so the reader has been taking the stream for
    // a while before the mark is set.
    QTRY_VERIFY(reader.bytes.size() > 20000);
    process.write("\n");
    QTRY_VERIFY(lastFigure("mark at \\d+ frames sent, (\\d+) skipped") > 0);
    // Frames skipped while nobody read are in this figure. It is kept to be subtracted from the
    // final count.
    const qint64 skippedAtMark = lastFigure("mark at \\d+ frames sent, (\\d+) skipped");
    const int markedAt = reader.bytes.size();
    QTRY_VERIFY(reader.bytes.size() > markedAt + 20000);

    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    // Fetched after the end, so that the last line gathered is the closing summary.
    errors += process.readAllStandardError();
    const QByteArray summary = errors.trimmed().split('\n').last();
    // What the reader missed since the mark is the whole count less the count at the mark. (That
    // it is 0 here would also depend on this process keeping up with the line on a busy machine.)
    const QRegularExpressionMatch counts =
        QRegularExpression(
            QStringLiteral("(\\d+) skipped while the line was full.*, (\\d+) skipped "
                           "since the mark$"))
            .match(QString::fromLatin1(summary));
    QVERIFY2(counts.hasMatch(), summary.constData());
    QVERIFY2(counts.captured(1).toLongLong() > 0, summary.constData());
    // For instance, 500 skipped at the mark and 520 in all must be reported as 20 since the mark.
    QCOMPARE(counts.captured(2).toLongLong(), counts.captured(1).toLongLong() - skippedAtMark);
}

// A script brings the loss once the reader has what it waits for: a line on standard input closes
// the line, and --return-after serves a new one after it.
void TestSimServer::programVanishesOnInput()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("lx40k"));
    QProcess process;
    process.start(qEnvironmentVariable("LX40K_SIM"),
                  {"--rate", "500", "--link", link, "--vanish-on-input", "--return-after", "100"});
    QVERIFY(process.waitForReadyRead(5000));
    // Takes the first path out of the output, so that the next line read is the path of the new
    // one.
    process.readLine();
    SlaveReader reader;
    QVERIFY(reader.open(link));
    QTRY_VERIFY(parse(reader.bytes).readings.size() > 20);
    QVERIFY(!reader.closed);

    process.write("\n");
    QTRY_VERIFY(reader.closed);
    QTRY_VERIFY(process.canReadLine());
    const QString back = QString::fromLocal8Bit(process.readLine()).trimmed();
    QCOMPARE(QFileInfo(link).symLinkTarget(), back);
    SlaveReader again;
    QVERIFY(again.open(link));
    QTRY_VERIFY(parse(again.bytes).readings.size() > 20);

    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    const QByteArray errors = process.readAllStandardError();
    // Exactly one closing is reported: the line on standard input causes it, and ending the
    // program must not add another.
    QVERIFY2(errors.count("lx40k-sim: line closed") == 1, errors.constData());
}

// --silent-to and --refuse: a version read goes unanswered, a divider set is refused, the rest
// are answered as ever.
void TestSimServer::programChosenFaults()
{
    QProcess process;
    process.start(qEnvironmentVariable("LX40K_SIM"),
                  {"--rate", "0", "--silent-to", "0x16", "--refuse", "0x0B,0x42"});
    QVERIFY(process.waitForReadyRead(5000));
    SlaveReader reader;
    QVERIFY(reader.open(QString::fromLocal8Bit(process.readLine()).trimmed()));
    reader.write(command(0x16, "1616"));
    reader.write(command(0x0B, "f401"));
    reader.write(command(0x1B, "1b1b"));
    reader.write(command(0x0D, "0d0d"));
    // The serial number read is the last command: once its answer is in, every answer is.
    QTRY_COMPARE(parse(reader.bytes).answers.size(), 3);
    // The refused set is answered with ffff, and the read after it still gives e703 = 999 rather
    // than f401 = 500, so the refusal left the divider alone. The outer parentheses keep the
    // commas in the list from splitting the macro's arguments.
    QCOMPARE(
        parse(reader.bytes).answers,
        (QList<QByteArray>{command(0x8B, "ffff"), command(0x9B, "e703"), command(0x8D, "2a00")}));
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
}

void TestSimServer::programRefusesBadFaultCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // One bad entry is enough to refuse the whole list, and the message names that entry, not the
    // valid 0x16 before it.
    QTest::newRow("unknown byte") << QStringList{"--silent-to", "0x16,0x99"}
                                  << "--silent-to: \"0x99\" is not a command byte of the sensor";
    QTest::newRow("not a number") << QStringList{"--refuse", "divider"}
                                  << "--refuse: \"divider\" is not a command byte of the sensor";
    // 0x1B is a command the sensor knows, so this is a different error from the two above: it
    // reads the divider and sets nothing.
    QTest::newRow("a read refused")
        << QStringList{"--refuse", "0x1B"} << "--refuse: 0x1B reads; only sets are refused";
}

void TestSimServer::programRefusesBadFaultCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QProcess process;
    process.start(qEnvironmentVariable("LX40K_SIM"), arguments);
    // The program has to end by itself, without a signal.
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 2);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("lx40k-sim: ") + error), qPrintable(errors));
    // No path may be printed, or a script that waits for the first line would go on to open a line
    // that is not served.
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
}

// Runs the tests under a QCoreApplication: the notifiers, timers and processes need its event loop
// but no display.
QTEST_GUILESS_MAIN(TestSimServer)
#include "tst_simserver.moc"
