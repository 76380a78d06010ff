/*
 * Each of the three commands judges its file first, so that a bad path or profile ends with
 * nothing sent to the sensor. Then it runs one list of steps over a link opened for it and turns
 * the outcome into an exit status, a text for stdout and one for stderr. runSteps does all the
 * work on the link and hands back a Run: how the link fared, how each step ended and the readings
 * that streamed meanwhile. linkFailure must be asked before the results are judged, since a lost
 * or interrupted run has only part of them. Saving and checking run every step; applying stops at
 * the first failure.
 */
#include "cli/profilecommands.h"

#include "cli/exitcodes.h"
#include "commissioning/commandsequence.h"
#include "commissioning/profile.h"
#include "report/commissioningreport.h"
#include "serial/portcheck.h"
#include "serial/serialmsg.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

namespace profilecommands {

namespace {

using End = CommandSequence::StepResult::End;
using Steps = QVector<CommandSequence::StepResult>;

// The readings that streamed while the steps ran.
struct Readings
{
    qint64 count = 0;
    double sum = 0;
    double squares = 0;
    // Both extremes stay 0 until a reading is taken, so they mean something only when count is
    // above 0.
    int minimum = 0;
    int maximum = 0;
    // The rate: readings after the first read taken, over the time to the last read.
    qint64 firstReadMs = 0;
    qint64 lastReadMs = 0;
    // Readings with the arrival time of the first one are not counted here: the time they took to
    // build up is unknown.
    qint64 afterFirstRead = 0;
    // In order, for the report's chart: a check's few seconds, even at the highest rate.
    QVector<int> distances;

    void take(const Reading &reading)
    {
        const int distance = reading.distance;
        distances << distance;
        // count is still the number before this reading, and 0 marks the first one. It must go up
        // only after the extremes below are set, or they would start from 0.
        if (count == 0)
            firstReadMs = reading.arrivalMs;
        else if (reading.arrivalMs > firstReadMs)
            ++afterFirstRead;
        lastReadMs = reading.arrivalMs;
        minimum = count == 0 ? distance : qMin(minimum, distance);
        maximum = count == 0 ? distance : qMax(maximum, distance);
        ++count;
        sum += distance;
        // Widened before the multiplication: as int, the square of a distance above 46340 would
        // overflow.
        squares += double(distance) * distance;
    }

    double ratePerSecond() const
    {
        // With 10 readings each at 1000, 1100 and 1200 ms, 20 readings came in 200 ms: 100 per
        // second. Counting all 30 would give 150. When everything arrived at one time, or nothing
        // did, there is no span to divide by and the rate is 0.
        return lastReadMs > firstReadMs
                   ? double(afterFirstRead) * 1000.0 / double(lastReadMs - firstReadMs)
                   : 0;
    }
};

// When opened is false, openError holds the message and the results are empty. Otherwise the
// results hold what ran, also after a loss or an interruption.
struct Run
{
    bool opened = false;
    QString openError;
    bool lost = false;
    bool interrupted = false;
    Steps results;
    Readings readings;
};

// Opens the link, runs the steps to their end and closes it.
Run runSteps(const LinkSettings &line, const QVector<deviceitems::Request> &steps,
             CommandSequence::StopRule rule)
{
    Run run;
    const QString notAPort = portcheck::notAPortReason(line.portName);
    if (!notAPort.isEmpty()) {
        run.openError = QStringLiteral("Cannot open %1: %2.").arg(line.portName, notAPort);
        return run;
    }
    SerialMsg serial;
    // Connected before the open is asked for, as opened is read right after that call returns.
    // Answers about anything but "open" leave it as it was. The lambdas here hold run by
    // reference; it is declared before serial and so outlives it.
    QObject::connect(&serial, &SerialMsg::sendLinkRes_signal, [&run](const QString &what, bool ok) {
        if (what == QLatin1String("open"))
            run.opened = ok;
    });
    serial.connectSerialSlot(line.portName, line.baudRate, line.dataBits, line.parity,
                             line.stopBits, true);
    if (!run.opened) {
        run.openError =
            QStringLiteral("Cannot open %1: %2.").arg(line.portName, serial.openError());
        return run;
    }

    CommandSequence sequence;
    QEventLoop loop;
    // These connections make the circle that drives the steps: a command goes out through serial,
    // and its answer, or the report that none came, goes back to the sequence.
    QObject::connect(&sequence, &CommandSequence::commandReady, &serial,
                     &SerialMsg::sendSerialSlot);
    QObject::connect(&serial, &SerialMsg::ackMainMsg_signal, &sequence,
                     &CommandSequence::answerArrived);
    QObject::connect(&serial, &SerialMsg::answerMissing_signal, &sequence,
                     &CommandSequence::answerMissing);
    // The loss is noted apart because ending the sequence also ends the loop in the ordinary way;
    // without the flag the run would look complete.
    QObject::connect(&serial, &SerialMsg::linkLost_signal, &sequence, [&] {
        run.lost = true;
        sequence.linkEnded();
    });
    QObject::connect(&sequence, &CommandSequence::finished, &loop, &QEventLoop::quit);
    // Each batch is taken at once so that none waits; the check's report tells their figures.
    // They count from the read after the first answer's on: what the line brought until then
    // may have waited there since before the link opened, and would make the rate up.
    qint64 firstAnswerMs = -1;
    // Only the first step done sets the time. Until then it is -1 and no reading is taken.
    QObject::connect(&sequence, &CommandSequence::stepDone, &serial, [&firstAnswerMs] {
        if (firstAnswerMs < 0)
            firstAnswerMs = QDateTime::currentMSecsSinceEpoch();
    });
    // Queued, so that the batch is handled from the event loop and batchTakenSlot is not entered
    // while serial is still emitting the signal.
    QObject::connect(
        &serial, &SerialMsg::getData_signal, &serial,
        [&](const ReadingBatch &batch) {
            // Strictly later: with the first answer at 5000 ms, a reading that arrived at 5000 is
            // passed over and one at 5001 is taken.
            for (const Reading &reading : batch)
                if (firstAnswerMs >= 0 && reading.arrivalMs > firstAnswerMs)
                    run.readings.take(reading);
            // Told for each batch, also one whose readings were all passed over, or the batches
            // before the first answer would hold up the later ones.
            serial.batchTakenSlot();
        },
        Qt::QueuedConnection);

    // Started only when everything is connected, since the first command may go out within this
    // call.
    sequence.start(steps, rule);
    // A sequence that ended within start() has already emitted finished, and a loop entered now
    // would miss it and wait on. The end of the steps and QCoreApplication::quit both make exec()
    // return 0, so isRunning() is asked again below to tell them apart.
    if (sequence.isRunning() && loop.exec() != 0)
        run.interrupted = true;
    if (sequence.isRunning()) {
        // SIGINT or SIGTERM: what ran is kept, the rest not run.
        run.interrupted = true;
        sequence.linkEnded();
    }
    serial.connectSerialSlot(line.portName, line.baudRate, line.dataBits, line.parity,
                             line.stopBits, false);
    run.results = sequence.results();
    return run;
}

// The link failed to open, was lost, or the run was interrupted: the message and exit status;
// nothing when the steps ran to their end.
std::optional<Result> linkFailure(const Run &run, const LinkSettings &line)
{
    if (!run.opened)
        return Result{exitcodes::linkFailed, {}, run.openError};
    // Asked before interrupted: when both are set, the loss is told, with exit status 3 instead of
    // 1.
    if (run.lost)
        return Result{exitcodes::linkFailed,
                      {},
                      QStringLiteral("The link to %1 was lost.").arg(line.portName)};
    if (run.interrupted)
        return Result{
            // An interruption has no exit status of its own and shares the one for a sensor that
            // failed.
            exitcodes::sensorFailed, {}, QStringLiteral("Interrupted before the sequence ended.")};
    return std::nullopt;
}

// The names of the steps that ended this way, in the order of the steps. Empty when there are
// none, which the callers use as their test.
QString itemsWith(const Steps &results, End end)
{
    QStringList items;
    for (const CommandSequence::StepResult &result : results)
        if (result.end == end)
            items << result.request.item;
    return items.join(QStringLiteral(", "));
}

// A file of ours can be made where path is to go: refused before the line otherwise.
QString unwritable(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("%1 is a folder.").arg(path);
    // The probe goes beside the target under a unique name, so an existing file at path is not
    // touched, and it is removed when this function returns. It shows only that the folder takes
    // new files; the later write still reports its own failure.
    QTemporaryFile probe(info.absoluteDir().filePath(QStringLiteral(".lx40k-probe-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("Cannot write %1: %2.").arg(path, probe.errorString());
    return {};
}

Result badFile(const QString &file, const QString &reason)
{
    return {exitcodes::badCommandLine, {}, QStringLiteral("%1: %2").arg(file, reason)};
}

// Nothing without readings, as the mean would divide by 0.
std::optional<commissioningreport::StatisticsSnapshot> statisticsOf(const Readings &readings)
{
    if (readings.count == 0)
        return std::nullopt;
    commissioningreport::StatisticsSnapshot snapshot;
    snapshot.span = QStringLiteral("the readings received during the check");
    snapshot.count = readings.count;
    snapshot.mean = readings.sum / double(readings.count);
    // The sample deviation from the running sums. For 10, 12 and 14 the sum is 36, the squares 440
    // and the mean 12: (440 - 36 * 12) / 2 = 4, so 2. Rounding can bring the difference of nearly
    // equal readings just below 0, where the root would be no number; hence the qMax. A single
    // reading would divide by 0.
    snapshot.deviation =
        readings.count < 2 ? 0
                           : std::sqrt(qMax(0.0, (readings.squares - readings.sum * snapshot.mean) /
                                                     double(readings.count - 1)));
    snapshot.minimum = readings.minimum;
    snapshot.maximum = readings.maximum;
    snapshot.ratePerSecond = readings.ratePerSecond();
    return snapshot;
}

// The check table as aligned text.
QString tableText(const QVector<profile::CheckRow> &rows)
{
    // The headings are a line like the others, so they count towards the widths.
    QVector<QStringList> lines{{QStringLiteral("item"), QStringLiteral("expected"),
                                QStringLiteral("read"), QStringLiteral("verdict")}};
    for (const profile::CheckRow &row : rows)
        lines << QStringList{row.item, row.expected.isEmpty() ? QStringLiteral("-") : row.expected,
                             row.read.isEmpty() ? QStringLiteral("-") : row.read,
                             profile::verdictText(row.verdict)};
    QVector<int> widths(4, 0);
    for (const QStringList &line : lines)
        for (int column = 0; column < 4; ++column)
            widths[column] = qMax(widths[column], line.at(column).size());
    QStringList text;
    for (const QStringList &line : lines) {
        QString out;
        // Two spaces part the columns: "expected" has 8 letters, so its column takes at least 10.
        // The last column is not padded, which keeps spaces off the line ends.
        for (int column = 0; column < 3; ++column)
            out += line.at(column).leftJustified(widths[column] + 2);
        text << out + line.at(3);
    }
    return text.join(QLatin1Char('\n'));
}

} // namespace

Result save(const LinkSettings &line, const QString &file)
{
    const QString problem = unwritable(file);
    if (!problem.isEmpty())
        return {exitcodes::badCommandLine, {}, problem};
    // All steps run, so one item without an answer does not keep the others from being read.
    const Run run = runSteps(line, profile::readSteps(), CommandSequence::StopRule::RunAll);
    // A run cut short saves nothing, even if some reads were confirmed by then.
    if (const std::optional<Result> failure = linkFailure(run, line))
        return *failure;

    profile::Profile saved;
    saved.setup = CommandSequence::confirmedSetup(run.results);
    saved.port = line.portName;
    saved.savedAt = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString missing = itemsWith(run.results, End::NoAnswer);
    const QString unconfirmed = itemsWith(run.results, End::Refused);
    QStringList errors;
    if (!missing.isEmpty())
        errors << QStringLiteral("No answer to: %1.").arg(missing);
    if (!unconfirmed.isEmpty())
        errors << QStringLiteral("Answers not understood: %1.").arg(unconfirmed);
    // Returns before the file is opened for writing, so a profile saved there earlier keeps its
    // content.
    if (saved.setup.isEmpty()) {
        errors << QStringLiteral("Nothing was read; %1 is not written.").arg(file);
        return {exitcodes::sensorFailed, {}, errors.join(QLatin1Char('\n'))};
    }
    const QString notSaved = profile::save(file, saved);
    if (!notSaved.isEmpty()) {
        errors << notSaved;
        return {exitcodes::notWritten, {}, errors.join(QLatin1Char('\n'))};
    }
    QStringList saidRead;
    for (const CommandSequence::StepResult &result : run.results)
        if (result.end == End::Confirmed)
            saidRead << QStringLiteral("%1 %2").arg(result.request.item, result.outcome.text);
    // Both parts go into one arg() call, so a file name that contains "%2" is not taken for a
    // place to fill.
    const QString output =
        QStringLiteral("Saved %1: %2.\nOn/off, polarity and baud rate cannot be read back from the "
                       "sensor: they are not in the file.")
            .arg(file, saidRead.join(QStringLiteral(", ")));
    // A partly read setup is still a success: the exit status is 0, and the items left out are
    // named on stderr.
    return {exitcodes::done, output, errors.join(QLatin1Char('\n'))};
}

Result apply(const LinkSettings &line, const QString &file)
{
    const profile::Loaded loaded = profile::load(file);
    if (!loaded.profile)
        return badFile(file, loaded.error);
    const QVector<deviceitems::Request> steps = profile::applySteps(loaded.profile->setup);
    if (steps.isEmpty())
        return {
            exitcodes::done, QStringLiteral("%1 sets nothing; nothing was sent.").arg(file), {}};
    const Run run = runSteps(line, steps, CommandSequence::StopRule::StopAtFailure);

    QStringList output;
    for (const CommandSequence::StepResult &result : run.results)
        if (result.end == End::Confirmed)
            output << QStringLiteral("applied: %1").arg(result.request.item);
    // Not returned at once, unlike in save: the sensor keeps what it confirmed before the link
    // failed, so the user must still be told which items those were.
    std::optional<Result> failure = linkFailure(run, line);
    QStringList errors;
    for (const CommandSequence::StepResult &result : run.results) {
        if (result.end == End::Refused)
            errors << result.outcome.text;
        else if (result.end == End::NoAnswer)
            errors << QStringLiteral("The sensor did not answer '%1' within a second.")
                          .arg(result.request.item);
        else if (result.end == End::BadInput)
            errors
                << QStringLiteral("'%1' is refused: %2").arg(result.request.item, result.refusal);
    }
    const QString notRun = itemsWith(run.results, End::NotRun);
    const QString applied = itemsWith(run.results, End::Confirmed);
    // When the first step is confirmed, the second refused and the third not run, this names the
    // first as applied and the third as not applied; the second has its own message from the loop
    // above.
    if (!notRun.isEmpty() && run.opened)
        errors << QStringLiteral("Stopped there. Applied before: %1. Not applied: %2.")
                      .arg(applied.isEmpty() ? QStringLiteral("nothing") : applied, notRun);
    // The 0 stands for a profile without a baud rate and is shown only if a baud rate step was
    // confirmed.
    const int sentBaud = loaded.profile->setup.baudRate.value_or(0);
    // The end is tested first, so command is followed only for confirmed steps.
    const bool baudSet = std::any_of(run.results.begin(), run.results.end(), [](const auto &r) {
        return r.end == End::Confirmed &&
               r.request.command->payload == devicecommands::Payload::BaudRate;
    });
    // Told after a link failure too: the next run has to open the port at the new rate, whatever
    // became of this one.
    if (baudSet)
        errors << QStringLiteral("The baud rate was set last: the sensor talks at %1 bit/s now; "
                                 "give --baud %1 from now on.")
                      .arg(sentBaud);
    // The link's message goes first and its exit status stands; the steps' messages follow, one a
    // line.
    if (failure) {
        errors.prepend(failure->error);
        failure->error = errors.join(QLatin1Char('\n'));
        failure->output = output.join(QLatin1Char('\n'));
        return *failure;
    }
    const bool allApplied = std::all_of(run.results.begin(), run.results.end(),
                                        [](const auto &r) { return r.end == End::Confirmed; });
    return {allApplied ? exitcodes::done : exitcodes::sensorFailed, output.join(QLatin1Char('\n')),
            errors.join(QLatin1Char('\n'))};
}

Result check(const LinkSettings &line, const QString &file, bool json, const QString &reportFile)
{
    const profile::Loaded loaded = profile::load(file);
    if (!loaded.profile)
        return badFile(file, loaded.error);
    if (!reportFile.isEmpty()) {
        const QString problem = unwritable(reportFile);
        if (!problem.isEmpty())
            return {exitcodes::badCommandLine, {}, QStringLiteral("--report: ") + problem};
    }
    // Taken before the steps run, so the report carries the time the check began.
    const QDateTime checkedAt = QDateTime::currentDateTime();
    const Run run = runSteps(line, profile::readSteps(), CommandSequence::StopRule::RunAll);
    // Without a complete read there is no verdict: no table, no JSON and no report.
    if (const std::optional<Result> failure = linkFailure(run, line))
        return *failure;

    const ConfirmedSetup read = CommandSequence::confirmedSetup(run.results);
    const QVector<profile::CheckRow> rows = profile::checkRows(loaded.profile->setup, read);
    const bool passed = profile::checkPassed(rows);
    Result result;
    result.exitCode = passed ? exitcodes::done : exitcodes::sensorFailed;
    // The JSON keeps an absent value as an empty string, where the table shows "-".
    if (json) {
        QJsonArray array;
        for (const profile::CheckRow &row : rows)
            array.append(
                QJsonObject{{QStringLiteral("item"), row.item},
                            {QStringLiteral("expected"), row.expected},
                            {QStringLiteral("read"), row.read},
                            {QStringLiteral("verdict"), profile::verdictText(row.verdict)}});
        result.output =
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("passed"), passed},
                                                        {QStringLiteral("profile"), file},
                                                        {QStringLiteral("port"), line.portName},
                                                        {QStringLiteral("rows"), array}})
                                  .toJson(QJsonDocument::Compact));
    } else {
        result.output = QStringLiteral("%1 against %2: %3\n")
                            .arg(line.portName, file,
                                 passed ? QStringLiteral("PASSED") : QStringLiteral("FAILED")) +
                        tableText(rows);
    }
    if (!passed)
        result.error = QStringLiteral("The sensor does not match %1.").arg(file);
    // From here on the report is written for a failed check as well as a passed one.
    if (reportFile.isEmpty())
        return result;

    commissioningreport::Content content;
    content.checkedAt = checkedAt;
    content.port = line.portName;
    content.profilePath = QFileInfo(file).absoluteFilePath();
    content.profile = *loaded.profile;
    content.read = read;
    content.rows = rows;
    content.passed = passed;
    content.statistics = statisticsOf(run.readings);
    content.chart = commissioningreport::readingsChart(run.readings.distances);
    const QString notWritten = commissioningreport::write(reportFile, content);
    if (!notWritten.isEmpty()) {
        // Replaces the verdict's status: a check that failed with 1 ends with 4 when its report
        // cannot be written. The verdict is still in the output, and its message stays ahead of
        // this one.
        result.exitCode = exitcodes::notWritten;
        result.error =
            (result.error.isEmpty() ? QString() : result.error + QLatin1Char('\n')) +
            QStringLiteral("The report %1 could not be written: %2").arg(reportFile, notWritten);
    }
    return result;
}

} // namespace profilecommands
