/*
 * Carries out one get or set from start to end and turns every way it can finish into a Result
 * with exit status and texts. run() checks the request and the port name before it opens the link,
 * connects its handlers, sends the command and waits in a local event loop. The handlers share one
 * variable that says how the wait ended; after the loop the link is closed and that variable picks
 * the result.
 */
#include "cli/deviceexchange.h"

#include "cli/exitcodes.h"
#include "protocol/protocol.h"
#include "serial/portcheck.h"
#include "serial/serialmsg.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

namespace deviceexchange {

namespace {

// The message for a silent sensor says "within a second" in words, and the help does too; they
// have to change along with this.
constexpr int answerWaitMs = 1000;

QString jsonLine(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The error is always set; with json the same reason also goes into output, so that a script finds
// an object on stdout after a failure too.
Result failure(int exitCode, const QString &error, bool json)
{
    Result result{exitCode, {}, error};
    if (json)
        result.output = jsonLine({{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
    return result;
}

} // namespace

Result run(const LinkSettings &line, const deviceitems::Request &request, bool json)
{
    const deviceitems::Prepared prepared = deviceitems::prepare(request);
    if (!prepared.refusal.isEmpty())
        return failure(exitcodes::badCommandLine, prepared.refusal, json);

    const QString notAPort = portcheck::notAPortReason(line.portName);
    if (!notAPort.isEmpty())
        return failure(exitcodes::linkFailed,
                       QStringLiteral("Cannot open %1: %2.").arg(line.portName, notAPort), json);

    SerialMsg serial;
    bool opened = false;
    // Connected before the call that opens the link, because opened is read straight after that
    // call returns. It stays false unless an "open" result arrives with ok set.
    QObject::connect(&serial, &SerialMsg::sendLinkRes_signal,
                     [&opened](const QString &what, bool ok) {
                         if (what == QLatin1String("open"))
                             opened = ok;
                     });
    serial.connectSerialSlot(line.portName, line.baudRate, line.dataBits, line.parity,
                             line.stopBits, true);
    if (!opened)
        return failure(exitcodes::linkFailed,
                       QStringLiteral("Cannot open %1: %2.").arg(line.portName, serial.openError()),
                       json);

    enum class End { Waiting, Answered, Silent, Lost, Interrupted };
    End end = End::Waiting;
    QString data;
    // The code that the answer to this command carries; answers with other codes do not end the
    // wait.
    const int awaited = deviceitems::awaitedAnswer(prepared.text);
    QEventLoop loop;
    QTimer wait;
    wait.setSingleShot(true);
    QObject::connect(&wait, &QTimer::timeout, &loop, [&] {
        end = End::Silent;
        loop.quit();
    });
    QObject::connect(&serial, &SerialMsg::ackMainMsg_signal,
                     [&](const QString &code, const QString &payload) {
                         // Only the first matching answer counts: once the wait has ended, a later
                         // one cannot replace data.
                         if (end != End::Waiting || protocol::codeFromText(code) != awaited)
                             return;
                         end = End::Answered;
                         data = payload;
                         loop.quit();
                     });
    QObject::connect(&serial, &SerialMsg::linkLost_signal, &loop, [&] {
        end = End::Lost;
        loop.quit();
    });
    // Readings are not wanted here; each batch is taken at once so that none waits.
    QObject::connect(
        &serial, &SerialMsg::getData_signal, &serial, [&serial] { serial.batchTakenSlot(); },
        Qt::QueuedConnection);

    serial.sendSerialSlot(prepared.text);
    wait.start(answerWaitMs);
    // QCoreApplication::quit() ends the loop without any handler having run, so end is still
    // Waiting; that is how an interruption is told from the other endings.
    if (loop.exec() != 0 || end == End::Waiting)
        end = End::Interrupted;
    // The last argument, false, closes the link that the same call with true opened. It runs for
    // every ending, before the switch returns.
    serial.connectSerialSlot(line.portName, line.baudRate, line.dataBits, line.parity,
                             line.stopBits, false);

    switch (end) {
    case End::Answered:
        break;
    case End::Silent:
        return failure(
            exitcodes::sensorFailed,
            QStringLiteral("The sensor did not answer '%1' within a second.").arg(request.item),
            json);
    case End::Lost:
        return failure(exitcodes::linkFailed,
                       QStringLiteral("The link to %1 was lost.").arg(line.portName), json);
    case End::Waiting:
    case End::Interrupted:
        return failure(
            exitcodes::sensorFailed,
            QStringLiteral("Interrupted before the sensor answered '%1'.").arg(request.item), json);
    }

    const deviceitems::Outcome outcome = deviceitems::interpret(request, prepared.text, data);
    Result result;
    // An answer that does not confirm the request counts as a sensor failure: its text goes to
    // stderr, and with json the object is still printed.
    result.exitCode = outcome.confirmed ? exitcodes::done : exitcodes::sensorFailed;
    if (json)
        result.output = jsonLine(outcome.json);
    else if (outcome.confirmed)
        result.output = outcome.text;
    if (!outcome.confirmed)
        result.error = outcome.text;
    return result;
}

} // namespace deviceexchange
