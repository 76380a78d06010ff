// Commands amid the stream: the serial worker on its own thread, as in the program, against the
// simulated sensor on a pseudo-terminal. The same command is sent again and again, each time with
// the stream running and once the previous answer has come or its wait is over; every answer
// is followed by the window's (inert) setDataModeSlot(true), as in the program. Prints how many
// commands were confirmed (their own answer arrived while it was awaited) and how many readings
// were sent but never passed on, per command.
// Usage: bench_commands [--rate HZ] [--profile NAME] [--distance CM] [--amplitude CM]
//                       [--answer-delay MS] [--commands N] [--command TEXT]

#include "protocol/protocol.h"
#include "serial/framecodec.h"
#include "serial/serialmsg.h"
#include "sim/simserver.h"

#include "benchsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

constexpr int answerWaitMs = 1000; // the worker's
constexpr int streamBeforeCommandMs = 100;

// The answer the table gives the command, as the worker hands it on; empty for a command the
// table does not know.
QString answerCodeOf(const QString &commandText)
{
    const QByteArray bytes = framecodec::hexToBytes(commandText);
    const protocol::Exchange *exchange =
        bytes.size() > 1 ? protocol::byCommand(quint8(bytes.at(1))) : nullptr;
    return exchange ? protocol::codeText(exchange->answer) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"rate", "Data frames per second.", "hz", "18432"},
        {"profile", "Distance profile: constant, noisy, ramp or sine.", "name", "constant"},
        {"distance", "Constant distance, or centre / start of the profile, cm.", "cm", "1000"},
        {"amplitude", "Noise spread, sine amplitude or ramp height, cm.", "cm", "50"},
        {"answer-delay", "The sensor answers this many ms late.", "ms", "400"},
        {"commands", "Number of commands.", "n", "100"},
        {"command", "Command text, without checksum (default: standby).", "text",
         "5A 0A 02 00 00 "},
    });
    parser.process(app);
    const QString command = parser.value("command");
    const QString expected = answerCodeOf(command);
    const int commands = parser.value("commands").toInt();

    SimOptions options;
    options.rate = parser.value("rate").toDouble();
    options.distance = parser.value("distance").toInt();
    options.amplitude = parser.value("amplitude").toInt();
    if (!DistanceProfile::kindFromName(parser.value("profile"), &options.profile)) {
        std::fprintf(stderr, "unknown profile %s\n", qPrintable(parser.value("profile")));
        return 1;
    }
    options.answerDelayMs = parser.value("answer-delay").toInt();
    SimServer sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }

    auto *worker = new SerialMsg;
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();

    std::atomic<qint64> readings{0};
    // Counted as they come and taken at once, as a window that keeps up.
    QObject::connect(
        worker, &SerialMsg::getData_signal, worker,
        [&readings, worker](ReadingBatch batch) {
            readings += batch.size();
            QMetaObject::invokeMethod(worker, &SerialMsg::batchTakenSlot, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    bool opened = false;
    QObject::connect(worker, &SerialMsg::sendLinkRes_signal, &app,
                     [&opened](QString, bool ok) { opened = ok; });
    int answersOfThisCommand = 0;
    int otherAnswers = 0;
    QObject::connect(worker, &SerialMsg::ackMainMsg_signal, &app, [&](QString code, QString) {
        // As the window does on every answer; the slot is inert.
        QMetaObject::invokeMethod(worker, [worker] { worker->setDataModeSlot(true); });
        if (code == expected)
            ++answersOfThisCommand;
        else
            ++otherAnswers;
    });

    QMetaObject::invokeMethod(
        worker, [&] { worker->connectSerialSlot(sim.portName(), 921600, 8, 0, 1, true); });
    if (!benchsupport::waitFor([&] { return opened; }, 5000)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(sim.portName()));
        return 1;
    }

    int confirmed = 0;
    for (int i = 0; i < commands; ++i) {
        // The operator's stream runs (a standby command pauses it).
        sim.setStreaming(true);
        benchsupport::waitFor([] { return false; }, streamBeforeCommandMs);
        answersOfThisCommand = 0;
        QMetaObject::invokeMethod(worker, [worker, command] {
            worker->setDataModeSlot(false);
            worker->sendSerialSlot(command);
        });
        // Past the worker's wait an answer no longer counts.
        if (benchsupport::waitFor([&] { return answersOfThisCommand > 0; }, answerWaitMs + 300))
            ++confirmed;
    }
    // Let the line drain, then compare what was sent with what was passed on.
    sim.setStreaming(false);
    benchsupport::waitFor([&] { return readings == sim.framesSent(); }, 2000);
    const qint64 sent = sim.framesSent();
    const qint64 lost = sent - readings;

    std::printf("command %s(answer %s) x %d; stream %.0f frames/s, %s around %d cm; answers %d "
                "ms late\n",
                qPrintable(command), qPrintable(expected), commands, options.rate,
                qPrintable(parser.value("profile")), options.distance, options.answerDelayMs);
    std::printf("confirmed: %d of %d\n", confirmed, commands);
    std::printf("other answers passed on: %d\n", otherAnswers);
    std::printf("readings: %lld sent, %lld passed on, %lld lost (%.1f per command)\n",
                static_cast<long long>(sent), static_cast<long long>(readings.load()),
                static_cast<long long>(lost), double(lost) / qMax(1, commands));

    thread.quit();
    thread.wait();
    return 0;
}
