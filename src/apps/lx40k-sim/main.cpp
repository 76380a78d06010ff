// Simulated distance sensor: serves data frames and answers commands on a pseudo-terminal
// (its path is the first line on stdout) or on an existing serial port.

#include "program/quitonsignal.h"
#include "protocol/protocol.h"
#include "sim/simserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Flushed after each line: standard output into a pipe is buffered in blocks, so a script waiting
// for the path would otherwise not see it while the simulator runs.
void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
    std::fflush(stream);
}

// Exit code 2 marks a refused command line or a failed start. As this never returns, the helpers
// below can use a value right after its check without another branch.
[[noreturn]] void fail(const QString &text)
{
    printLine(stderr, QStringLiteral("lx40k-sim: %1").arg(text));
    std::exit(2);
}

// Integer option with a lower bound; a bad value ends the program with a message.
qint64 intValue(const QCommandLineParser &parser, const QString &name, qint64 min)
{
    // Decimal only: "1.5", "0x10", an empty text and a number beyond 64 bits all leave ok false.
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    // The user's text is put in by the last arg(), so a "%1" typed on the command line is not
    // taken for a place marker.
    if (!ok || value < min)
        fail(QStringLiteral("--%1 wants a whole number of at least %2, not \"%3\"")
                 .arg(name)
                 .arg(min)
                 .arg(parser.value(name)));
    return value;
}

// A list of command bytes ("0x16,0x43"): each one the protocol table knows, and, with onlySets,
// one that sets something. A bad list ends the program with a message.
QVector<quint8> commandBytes(const QCommandLineParser &parser, const QString &name, bool onlySets)
{
    QVector<quint8> bytes;
    // An option that was not given has an empty value, which splits into no words; the result is
    // then an empty list, not an error. Empty parts, as in "0x16,,0x43", are passed over.
    for (const QString &word : parser.value(name).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Base 0 follows the C prefixes: "0x16", "22" and "026" all give 22. Trimming allows a
        // blank after the comma.
        const int code = word.trimmed().toInt(&ok, 0);
        // A word that is no number gives null just as an unknown code does, so both end in the
        // same message and exchange can be used freely after it.
        const protocol::Exchange *exchange = ok ? protocol::byCommand(code) : nullptr;
        if (!exchange)
            fail(QStringLiteral("--%1: \"%2\" is not a command byte of the sensor (e.g. 0x1B)")
                     .arg(name, word));
        if (onlySets && exchange->sends != protocol::Sends::Value)
            fail(QStringLiteral("--%1: %2 reads; only sets are refused").arg(name, word));
        // Order and repeats are kept as typed.
        bytes << quint8(code);
    }
    return bytes;
}

// The counterpart of intValue for fractions. The text is read in the C locale, so the decimal sign
// is a point whatever the system's language.
double doubleValue(const QCommandLineParser &parser, const QString &name, double min)
{
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    if (!ok || value < min)
        fail(QStringLiteral("--%1 wants a number of at least %2, not \"%3\"")
                 .arg(name)
                 .arg(min)
                 .arg(parser.value(name)));
    return value;
}

// skippedAtMark: the skip count at the last mark, -1 when none was made.
QString summary(const SimServer &server, double seconds, qint64 skippedAtMark)
{
    // The seconds come from the caller's clock while the rate is the server's own figure; it is
    // not worked out here from the other two numbers.
    QString text = QStringLiteral("lx40k-sim: %1 frames sent in %2 s (%3 frames/s), %4 skipped "
                                  "while the line was full, %5 commands answered")
                       .arg(server.framesSent())
                       .arg(seconds, 0, 'f', 2)
                       .arg(server.achievedRate(), 0, 'f', 1)
                       .arg(server.framesSkipped())
                       .arg(server.model().commandsAnswered());
    // Zero is a valid mark, made before anything was skipped, hence -1 for none. With 40 skipped
    // at the mark and 55 now, the text says 15.
    if (skippedAtMark >= 0)
        text += QStringLiteral(", %1 skipped since the mark")
                    .arg(server.framesSkipped() - skippedAtMark);
    return text;
}

} // namespace

// Checks the whole command line, starts the server, announces its path and then leaves the work to
// the event loop. Standard output carries only the paths, apart from the parser's own help text;
// reports and errors go to standard error, so a script can read the paths without filtering.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lx40k-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated LX40K distance sensor. Streams data frames and answers the "
                       "configuration commands on a new pseudo-terminal, whose path is printed "
                       "as the first line of output, or on an existing serial port (--port)."));
    parser.addHelpOption();
    // The defaults shown in the help are taken from here as text and parsed back below, so a value
    // left out passes through the same checks as one typed in.
    const SimOptions defaults;
    // Adds an option that takes a value. Options without a default must be asked for with isSet()
    // before a number is read from them, since their empty text would be refused. Plain switches
    // have no value name and are added directly further down.
    const auto option = [&parser](const QString &name, const QString &help, const QString &value,
                                  const QString &def = QString()) {
        QCommandLineOption opt(name, help, value, def);
        parser.addOption(opt);
    };
    option("rate", "Data frames per second (0: none).", "hz", "100");
    option("profile", "Distance profile: constant, noisy, ramp or sine.", "name", "constant");
    option("distance", "Constant distance, or centre / start of the profile, in cm.", "cm",
           QString::number(defaults.distance));
    option("amplitude", "Noise spread, sine amplitude or ramp height, in cm.", "cm",
           QString::number(defaults.amplitude));
    option("period", "Length of one ramp or sine cycle, in seconds.", "s",
           QString::number(defaults.periodSeconds));
    option("seed", "Seed of the noisy profile and of noise bytes.", "n", "1");
    option("frames", "Send this many data frames, then stop streaming (0: no limit).", "n", "0");
    option("serial", "Serial number the sensor reports.", "n",
           QString::number(defaults.serialNumber));
    option("fw-version", "Software version the sensor reports, major.minor (0-99 each).", "version",
           "1.2");
    option("link", "Keep a symbolic link at this path pointing at the pseudo-terminal (POSIX).",
           "path");
    option("port",
           "Serve on this existing serial port instead of a pseudo-terminal (on Windows: always, "
           "one end of a null-modem pair).",
           "name");
    option("baud", "Baud rate of --port.", "rate", QString::number(defaults.baudRate));
    option("bad-checksum-every", "Fault: every nth data frame has a wrong checksum.", "n", "0");
    option("split", "Fault: write frames in pieces of this many bytes, pausing between them.",
           "bytes", "0");
    option("noise-every",
           "Fault: follow every nth data frame with noise bytes (never 0x5A or 0x5C, nor "
           "bytes whose hex digits could read as either).",
           "n", "0");
    option("noise-bytes", "Number of noise bytes each time.", "n", "3");
    option("stray-answer-every",
           "Fault: follow every nth data frame with an answer no command asked for (that of a "
           "serial number read).",
           "n", "0");
    option("gap-every", "Fault: pause the stream after every nth data frame (see --gap-ms).", "n",
           "0");
    option("gap-ms", "Length of each pause of --gap-every, in ms.", "ms",
           QString::number(defaults.gapMs));
    option("answer-delay", "Fault: answer commands this many ms late.", "ms", "0");
    option("drop-answers-every", "Fault: leave every nth command unanswered (1: all).", "n", "0");
    option("silent-to",
           "Fault: never answer the commands with these bytes (a set still takes effect), e.g. "
           "0x16,0x43.",
           "codes");
    option("refuse",
           "Fault: refuse the sets with these command bytes as --refuse-sets refuses every set, "
           "e.g. 0x42.",
           "codes");
    option("vanish-after", "Fault: close the line (and remove --link) after this many ms.", "ms");
    option("return-after",
           "With --vanish-after or --vanish-on-input: serve again on a new pseudo-terminal this "
           "many ms later (updating --link; the new path is printed as another line).",
           "ms");
    option("stats", "Print the frame count and rate to stderr every this many ms.", "ms");
    parser.addOption(QCommandLineOption(
        "mark-on-input",
        "Each line on standard input marks the counts (printed to stderr); the summaries then "
        "also tell the frames skipped since the last mark. A reader that opens the line after "
        "the stream started marks once it reads: what the full line skipped before is not its "
        "loss."));
    parser.addOption(QCommandLineOption(
        "refuse-sets", "Fault: refuse every command that sets something: nothing changes, and "
                       "the answer carries 0xFF bytes instead of what was asked for."));
    parser.addOption(QCommandLineOption(
        "vanish-on-input",
        "Fault: a line on standard input closes the line (and removes --link) at once, as "
        "--vanish-after does after a time: for a script that waits for what the reader got."));
    // Ends the program itself for --help and for unknown options, so nothing below runs in those
    // cases.
    parser.process(app);

    // Catches a value too many, such as the 20 in "--rate 50 20", which would otherwise be ignored
    // silently.
    if (!parser.positionalArguments().isEmpty())
        fail(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    SimOptions options;
    options.rate = doubleValue(parser, "rate", 0);
    if (!DistanceProfile::kindFromName(parser.value("profile"), &options.profile))
        fail(QStringLiteral("unknown profile \"%1\"").arg(parser.value("profile")));
    // The distance travels in three bytes of a data frame, so 0xFFFFFF (16777215) is the largest
    // that fits. A larger value is lowered to it: 20000000 becomes 16777215. Negative ones have
    // already been refused by intValue.
    options.distance = int(qBound<qint64>(0, intValue(parser, "distance", 0), 0xFFFFFF));
    options.amplitude = int(qBound<qint64>(0, intValue(parser, "amplitude", 0), 0xFFFFFF));
    // The lower bound keeps the cycle length above zero.
    options.periodSeconds = doubleValue(parser, "period", 0.001);
    // Keeps the low 32 bits: 4294967297 gives the same seed as 1.
    options.seed = quint32(intValue(parser, "seed", 0));
    options.frameLimit = intValue(parser, "frames", 0);
    const qint64 serialNumber = intValue(parser, "serial", 0);
    // Checked while still 64 bits wide: narrowed first, 65536 would turn into 0 and pass.
    if (serialNumber > 0xFFFF)
        fail(QStringLiteral("--serial must fit 16 bits (0-65535)"));
    options.serialNumber = quint16(serialNumber);
    const QStringList version = parser.value("fw-version").split(QLatin1Char('.'));
    // Both stay false unless there are exactly two parts, so "1" and "1.2.3" fail the check below
    // along with "1.x". The parts are separate whole numbers: "1.10" is major 1, minor 10.
    bool majorOk = false;
    bool minorOk = false;
    if (version.size() == 2) {
        options.versionMajor = version[0].toInt(&majorOk);
        options.versionMinor = version[1].toInt(&minorOk);
    }
    if (!majorOk || !minorOk || options.versionMajor < 0 || options.versionMajor > 99 ||
        options.versionMinor < 0 || options.versionMinor > 99)
        fail(QStringLiteral("--fw-version wants major.minor, each 0-99"));
    // Both are empty when not given.
    options.linkPath = parser.value("link");
    options.portName = parser.value("port");
#ifndef Q_OS_UNIX
    // No pseudo-terminals here: the simulator serves one end of a null-modem pair (com0com).
    if (options.portName.isEmpty())
        fail(QStringLiteral("this system has no pseudo-terminals: give --port, one end of a "
                            "null-modem pair"));
    if (!options.linkPath.isEmpty())
        fail(QStringLiteral("--link names a pseudo-terminal, which this system lacks"));
#endif
    options.baudRate = qint32(intValue(parser, "baud", 1));
    options.badChecksumEvery = int(intValue(parser, "bad-checksum-every", 0));
    options.splitBytes = int(intValue(parser, "split", 0));
    options.noiseEvery = int(intValue(parser, "noise-every", 0));
    options.noiseBytes = int(intValue(parser, "noise-bytes", 0));
    options.strayAnswerEvery = int(intValue(parser, "stray-answer-every", 0));
    options.gapEvery = int(intValue(parser, "gap-every", 0));
    options.gapMs = int(intValue(parser, "gap-ms", 0));
    options.answerDelayMs = int(intValue(parser, "answer-delay", 0));
    options.dropAnswersEvery = int(intValue(parser, "drop-answers-every", 0));
    options.refuseSets = parser.isSet("refuse-sets");
    // Zero is a valid time here, so leaving the option out must be told apart from 0: without it
    // the default of SimOptions stands.
    if (parser.isSet("vanish-after"))
        options.vanishAfterMs = int(intValue(parser, "vanish-after", 0));
    if (parser.isSet("return-after"))
        options.returnAfterMs = int(intValue(parser, "return-after", 0));

    SimServer server(options);
    // Set before start(), so the first command to arrive already meets these faults, and a bad
    // list ends the program before the line is served. Reads may be silenced too, but only sets
    // can be refused.
    server.model().setSilentTo(commandBytes(parser, "silent-to", false));
    server.model().setRefusedCommands(commandBytes(parser, "refuse", true));
    if (!server.start())
        fail(QStringLiteral("cannot start: %1").arg(server.errorString()));
    // Asked for only after start() has succeeded.
    printLine(stdout, server.portName());
    // A start can succeed and still leave a message; it is reported as a warning and the simulator
    // runs on.
    if (!server.errorString().isEmpty())
        printLine(stderr, QStringLiteral("lx40k-sim: %1").arg(server.errorString()));

    QElapsedTimer running;
    running.start();
    QObject::connect(&server, &SimServer::vanished, &app,
                     [] { printLine(stderr, QStringLiteral("lx40k-sim: line closed")); });
    // Goes to standard output like the first path, so a reader finds the new one by waiting for
    // the next line.
    QObject::connect(&server, &SimServer::returned, &app,
                     [](const QString &path) { printLine(stdout, path); });
    // Shared by reference between the input handler, the statistics timer and the last summary. It
    // stands outside the platform branch because the summaries need it on every system.
    qint64 skippedAtMark = -1;
#ifdef Q_OS_UNIX
    QSocketNotifier marks(STDIN_FILENO, QSocketNotifier::Read);
    // A notifier is active from its construction. Without either option it is switched off, so
    // that standard input is left alone.
    marks.setEnabled(parser.isSet("mark-on-input") || parser.isSet("vanish-on-input"));
    QObject::connect(&marks, &QSocketNotifier::activated, &app, [&] {
        char bytes[256];
        // Takes what is there, up to 256 bytes; the notifier fires again while more is waiting.
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            // A descriptor at its end stays readable, so the notifier would fire without pause and
            // keep the processor busy.
            marks.setEnabled(false); // end of input: no more marks
            return;
        }
        // Nothing happens until the newline arrives: "go" followed later by "\n" acts once, on the
        // second read.
        if (std::find(bytes, bytes + n, '\n') == bytes + n)
            return;
        // With both options set the line is closed first, and the mark then records the counts
        // after the closing.
        if (parser.isSet("vanish-on-input"))
            server.vanish();
        if (!parser.isSet("mark-on-input"))
            return;
        // Replaces the previous mark; later summaries count from this one.
        skippedAtMark = server.framesSkipped();
        printLine(stderr, QStringLiteral("lx40k-sim: mark at %1 frames sent, %2 skipped")
                              .arg(server.framesSent())
                              .arg(skippedAtMark));
    });
#else
    // Refused rather than ignored, so a script does not wait for a mark that cannot come.
    for (const char *name : {"mark-on-input", "vanish-on-input"})
        if (parser.isSet(QLatin1String(name)))
            fail(QStringLiteral("--%1 reads a POSIX standard input, which this system lacks")
                     .arg(QLatin1String(name)));
#endif
    QTimer stats;
    if (parser.isSet("stats")) {
        // At least 1 ms: an interval of 0 would fire on every pass of the event loop.
        stats.setInterval(int(intValue(parser, "stats", 1)));
        QObject::connect(&stats, &QTimer::timeout, &app, [&] {
            // The mark is read at each tick, so a new one shows in the next report.
            printLine(stderr, summary(server, running.nsecsElapsed() / 1e9, skippedAtMark));
        });
        stats.start();
    }

    quitOnTerminationSignals(app);
    const int code = app.exec();
    // Taken before stop(), so the time needed for closing does not count as running time.
    const double seconds = running.nsecsElapsed() / 1e9;
    server.stop();
    // The server object outlives stop(), so its counts can still be read, and nothing is added to
    // them between here and the exit.
    printLine(stderr, summary(server, seconds, skippedAtMark));
    return code;
}
