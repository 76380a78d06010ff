// Command sequences against the simulated sensor over a real pseudo-terminal, through the serial
// worker on its own thread: one step on the line at a time, each with its own answer or its
// missing answer, stops at a refusal, the link's end, and the readings streaming meanwhile.
#include "commissioning/commandsequence.h"
#include "commissioning/profile.h"
#include "program/englishcatalogue.h"
#include "serial/serialmsg.h"
#include "sim/simserver.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

using End = CommandSequence::StepResult::End;

// One letter per step: Confirmed, Refused, No answer, Bad input, not run (-).
QString endsOf(const QVector<CommandSequence::StepResult> &results)
{
    QString letters;
    for (const CommandSequence::StepResult &result : results) {
        switch (result.end) {
        case End::Confirmed:
            letters += QLatin1Char('C');
            break;
        case End::Refused:
            letters += QLatin1Char('R');
            break;
        case End::NoAnswer:
            letters += QLatin1Char('N');
            break;
        case End::BadInput:
            letters += QLatin1Char('B');
            break;
        case End::NotRun:
            letters += QLatin1Char('-');
            break;
        }
    }
    return letters;
}

QVector<deviceitems::Request> setItems(const QStringList &items)
{
    QVector<deviceitems::Request> steps;
    for (const QString &words : items)
        steps << *deviceitems::parse(deviceitems::Verb::Set, words.split(QLatin1Char(' '))).request;
    return steps;
}

ConfirmedSetup profileSetup()
{
    const char text[] = R"({"format": "lx40k-profile", "version": 1, "divider": 500,
        "outputs": {"4-20mA": {"on": true, "polarity": "inverse", "min": 100, "max": 2000},
                    "PNP": {"on": false, "polarity": "same", "min": 150, "max": 250},
                    "NPN": {"min": 300, "max": 400}}})";
    return profile::fromJson(text).profile->setup;
}

} // namespace

class TestCommandSequence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readAllWithOneAnswerMissing();
    void applyThenCheck_data();
    void applyThenCheck();
    void stopsAtTheFirstFailure_data();
    void stopsAtTheFirstFailure();
    void linkEndsMidSequence();
    void readingsStreamOnUnlost();
    void onlyOneSequenceAtATime();

private:
    // Runs the steps to their end; the results.
    QVector<CommandSequence::StepResult> run(const QVector<deviceitems::Request> &steps,
                                             CommandSequence::StopRule rule);
    void openLink();

    std::unique_ptr<SimServer> sim;
    SerialMsg *msg = nullptr;
    QThread *thread = nullptr;
    CommandSequence *sequence = nullptr;
    QList<QByteArray> received; // command frames as the sensor got them
    // At each command's arrival, how many steps had ended: one step on the line at a time.
    QVector<int> stepsEndedAtArrival;
    QVector<int> readings;
    int stepSignals = 0;
};

void TestCommandSequence::initTestCase()
{
    QVERIFY(installEnglishCatalogue(*QCoreApplication::instance()));
}

void TestCommandSequence::init()
{
    SimOptions options;
    options.rate = 2000;
    sim = std::make_unique<SimServer>(options);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    received.clear();
    stepsEndedAtArrival.clear();
    readings.clear();
    stepSignals = 0;

    msg = new SerialMsg();
    thread = new QThread();
    msg->moveToThread(thread);
    connect(thread, &QThread::finished, msg, &QObject::deleteLater);
    thread->start();
    sequence = new CommandSequence();
    connect(sequence, &CommandSequence::commandReady, msg,
            [this](const QString &text) { msg->sendSerialSlot(text); });
    connect(msg, &SerialMsg::ackMainMsg_signal, sequence, &CommandSequence::answerArrived);
    connect(msg, &SerialMsg::answerMissing_signal, sequence, &CommandSequence::answerMissing);
    connect(msg, &SerialMsg::linkLost_signal, sequence, &CommandSequence::linkEnded);
    connect(msg, &SerialMsg::getData_signal, this, [this](const ReadingBatch &batch) {
        for (const Reading &reading : batch)
            readings << reading.distance;
        QMetaObject::invokeMethod(msg, &SerialMsg::batchTakenSlot, Qt::QueuedConnection);
    });
    connect(sequence, &CommandSequence::stepDone, this, [this] { ++stepSignals; });
    connect(sim.get(), &SimServer::commandReceived, this, [this](const QByteArray &frame) {
        received << frame;
        stepsEndedAtArrival << sequence->results().size();
    });
    openLink();
}

void TestCommandSequence::openLink()
{
    QSignalSpy opened(msg, &SerialMsg::sendLinkRes_signal);
    const QString port = sim->portName();
    QMetaObject::invokeMethod(
        msg, [this, port] { msg->connectSerialSlot(port, 921600, 8, 0, 1, true); });
    QVERIFY(opened.wait(10000));
    QCOMPARE(opened.at(0).at(1).toBool(), true);
}

void TestCommandSequence::cleanup()
{
    delete sequence;
    thread->quit();
    thread->wait();
    delete thread;
    sim.reset();
}

QVector<CommandSequence::StepResult>
TestCommandSequence::run(const QVector<deviceitems::Request> &steps, CommandSequence::StopRule rule)
{
    QSignalSpy finished(sequence, &CommandSequence::finished);
    if (!sequence->start(steps, rule))
        return {};
    if (finished.isEmpty())
        finished.wait(30000);
    return finished.size() == 1 ? sequence->results() : QVector<CommandSequence::StepResult>();
}

// Each read waits for its own answer; the one the sensor leaves unanswered is told after its
// second, and the rest still run. One step on the line at a time.
void TestCommandSequence::readAllWithOneAnswerMissing()
{
    sim->model().setSilentTo({0x16});
    const QVector<CommandSequence::StepResult> results =
        run(profile::readSteps(), CommandSequence::StopRule::RunAll);
    QCOMPARE(endsOf(results), QStringLiteral("CCNCCC"));
    QCOMPARE(stepSignals, 6);
    QVERIFY(!sequence->endedByLink());
    QCOMPARE(stepsEndedAtArrival, (QVector<int>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(results.at(0).outcome.text, QStringLiteral("999"));
    QCOMPARE(results.at(1).outcome.text, QStringLiteral("S00042"));
    QCOMPARE(results.at(2).sentText.isEmpty(), false);
    QCOMPARE(results.at(2).data, QString());
    QCOMPARE(results.at(5).data, QStringLiteral("00001450"));

    const ConfirmedSetup read = CommandSequence::confirmedSetup(results);
    QCOMPARE(read.divider, std::optional<int>(999));
    QVERIFY(!read.version);
    QCOMPARE(read.outputs[ConfirmedSetup::NPN].max, std::optional<int>(20500));
}

// Apply a profile, then read back and check it: passed, unless a window was changed between.
void TestCommandSequence::applyThenCheck_data()
{
    QTest::addColumn<QString>("changeBetween");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("failedRow");
    QTest::newRow("unchanged") << QString() << true << QString();
    QTest::newRow("window changed")
        << "window pnp 150 260" << false << "window PNP/150 - 250/150 - 260/FAIL";
}

void TestCommandSequence::applyThenCheck()
{
    QFETCH(QString, changeBetween);
    const ConfirmedSetup expected = profileSetup();
    const QVector<CommandSequence::StepResult> applied =
        run(profile::applySteps(expected), CommandSequence::StopRule::StopAtFailure);
    QCOMPARE(endsOf(applied), QStringLiteral("CCCCCCCC"));
    QCOMPARE(int(sim->model().divider()), 500);
    QCOMPARE(sim->model().output(SensorModel::CurrentLoop).inverse, true);
    QCOMPARE(int(sim->model().output(SensorModel::Npn).max), 400);
    if (!changeBetween.isEmpty())
        QCOMPARE(endsOf(run(setItems({changeBetween}), CommandSequence::StopRule::RunAll)),
                 QStringLiteral("C"));

    const QVector<CommandSequence::StepResult> checked =
        run(profile::readSteps(), CommandSequence::StopRule::RunAll);
    QCOMPARE(endsOf(checked), QStringLiteral("CCCCCC"));
    const QVector<profile::CheckRow> rows =
        profile::checkRows(expected, CommandSequence::confirmedSetup(checked));
    QTEST(profile::checkPassed(rows), "passed");
    QStringList failed;
    for (const profile::CheckRow &row : rows)
        if (row.verdict == profile::CheckRow::Verdict::Fail)
            failed << QStringList{row.item, row.expected, row.read,
                                  profile::verdictText(row.verdict)}
                          .join(QLatin1Char('/'));
    QTEST(failed.join(QStringLiteral("; ")), "failedRow");
}

// Apply stops at the first refusal, missing answer or refused input, and sends nothing more;
// read all goes on past them. What went before stays applied.
void TestCommandSequence::stopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("stopAtFailure");
    QTest::addColumn<QString>("ends");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("divider");
    const QStringList apply{"divider 500", "polarity pnp inverse", "window pnp 150 250",
                            "window npn 300 400", "divider 600"};
    QTest::newRow("refused by the sensor") << "refuse 0x42" << apply << true << "CCR--" << 3 << 500;
    QTest::newRow("no answer") << "silent 0x41" << apply << true << "CN---" << 2 << 500;
    QTest::newRow("refused before the line")
        << QString() << QStringList{"divider 500", "window pnp 250 150", "divider 600"} << true
        << "CB-" << 1 << 500;
    QTest::newRow("bad input, run all")
        << QString() << QStringList{"divider 500", "window pnp 250 150", "divider 600"} << false
        << "CBC" << 2 << 600;
    QTest::newRow("refused, run all") << "refuse 0x42" << apply << false << "CCRCC" << 5 << 600;
}

void TestCommandSequence::stopsAtTheFirstFailure()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, items);
    QFETCH(bool, stopAtFailure);
    QFETCH(int, sent);
    const QStringList faultWords = fault.split(QLatin1Char(' '));
    if (!fault.isEmpty()) {
        const QVector<quint8> codes{quint8(faultWords.at(1).toInt(nullptr, 16))};
        if (faultWords.at(0) == QLatin1String("refuse"))
            sim->model().setRefusedCommands(codes);
        else
            sim->model().setSilentTo(codes);
    }
    const QVector<CommandSequence::StepResult> results =
        run(setItems(items), stopAtFailure ? CommandSequence::StopRule::StopAtFailure
                                           : CommandSequence::StopRule::RunAll);
    QTEST(endsOf(results), "ends");
    QCOMPARE(results.size(), items.size());
    for (const CommandSequence::StepResult &result : results)
        QCOMPARE(result.sentText.isEmpty(),
                 result.end == End::BadInput || result.end == End::NotRun);
    QTEST(int(sim->model().divider()), "divider");

    // The next command on the link is the next the sensor receives: nothing more went out.
    QCOMPARE(endsOf(run(profile::readSteps().mid(0, 1), CommandSequence::StopRule::RunAll)),
             QStringLiteral("C"));
    QCOMPARE(received.size(), sent + 1);
    QCOMPARE(received.constLast().at(1), char(0x1B));
}

// The link ends with a step on the line: that step has no answer, the rest are not run, and the
// sequence says the link ended it.
void TestCommandSequence::linkEndsMidSequence()
{
    sim->model().setSilentTo({0x16});
    connect(
        sim.get(), &SimServer::commandReceived, sim.get(),
        [this](const QByteArray &frame) {
            if (frame.at(1) == char(0x16))
                sim->vanish();
        },
        Qt::QueuedConnection);
    const QVector<CommandSequence::StepResult> results =
        run(profile::readSteps(), CommandSequence::StopRule::RunAll);
    QCOMPARE(endsOf(results), QStringLiteral("CCN---"));
    QVERIFY(sequence->endedByLink());
    QCOMPARE(stepSignals, 3);
    QVERIFY(!sequence->isRunning());
    // Ended twice (the loss and 断开) it finishes once.
    QSignalSpy finished(sequence, &CommandSequence::finished);
    sequence->linkEnded();
    QCOMPARE(finished.size(), 0);
}

// Readings stream on while a sequence runs, and every one arrives, in order.
void TestCommandSequence::readingsStreamOnUnlost()
{
    // Values the sensor's own profile (1000 cm) never gives, so the sequence's start shows.
    QVector<int> streamed;
    for (int i = 0; i < 6000; ++i)
        streamed << 30000 + i;
    QSignalSpy streamEnd(sim.get(), &SimServer::streamFinished);
    sim->setReadingSequence(streamed);
    sim->model().setSilentTo({0x0D}); // a second's wait among the reads
    const QVector<CommandSequence::StepResult> applied =
        run(profile::applySteps(profileSetup()), CommandSequence::StopRule::StopAtFailure);
    QCOMPARE(endsOf(applied), QStringLiteral("CCCCCCCC"));
    QCOMPARE(endsOf(run(profile::readSteps(), CommandSequence::StopRule::RunAll)),
             QStringLiteral("CNCCCC"));
    QVERIFY(streamEnd.count() > 0 || streamEnd.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!readings.isEmpty() && readings.constLast() == streamed.constLast(),
                             30000);
    const int start = readings.indexOf(streamed.constFirst());
    QVERIFY(start >= 0);
    QCOMPARE(readings.mid(start), streamed);
}

void TestCommandSequence::onlyOneSequenceAtATime()
{
    QSignalSpy finished(sequence, &CommandSequence::finished);
    QVERIFY(sequence->start(profile::readSteps(), CommandSequence::StopRule::RunAll));
    QVERIFY(!sequence->start(profile::readSteps(), CommandSequence::StopRule::RunAll));
    QVERIFY(sequence->isRunning());
    QVERIFY(finished.wait(30000));
    QCOMPARE(endsOf(sequence->results()), QStringLiteral("CCCCCC"));
    QCOMPARE(received.size(), 6);
    // Nothing to do finishes at once.
    QVERIFY(sequence->start({}, CommandSequence::StopRule::RunAll));
    QCOMPARE(finished.size(), 2);
    QVERIFY(!sequence->isRunning());
}

QTEST_GUILESS_MAIN(TestCommandSequence)
#include "tst_commandsequence.moc"
