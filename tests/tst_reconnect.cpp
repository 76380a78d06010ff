#include "results/historyview.h"
#include "serial/reconnectpolicy.h"
#include "serial/serialmsg.h"
#include "windowrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <numeric>

namespace {

const QString lostLinkText = QStringLiteral("串口连接已断开，请检查设备后重新连接");
const QRegularExpression
    reconnectedText(QStringLiteral("^已重连 \\d\\d:\\d\\d:\\d\\d（中断 (\\d+) 秒）$"));
// Long enough for a loaded machine: the waits end on their events.
constexpr int generousMs = 30000;

// Distinct readings, so that a lost, doubled or misplaced one shows.
QVector<int> numberedReadings(int first, int count)
{
    QVector<int> readings(count);
    std::iota(readings.begin(), readings.end(), first);
    return readings;
}

} // namespace

// The window with 自动重连 ticked against the simulated sensor that vanishes and comes back at
// the same link path, with timed saving on: the lost port is opened again by its name, the
// readings go on, nothing collected before the loss goes missing, and the loss is told once.
// The device goes once the window has readings, and comes back once a retry has failed: the
// test waits for what the window does, not for the time it takes.
class TestReconnect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyTrialReconnects_data();
    void everyTrialReconnects();
    void lostAgainWhileTheBoxIsOpen();
    void operatorStopsTheRetries_data();
    void operatorStopsTheRetries();

private:
    QPushButton *button(const char *name) const { return rig->button(name); }
    QCheckBox *reconnectBox() const { return rig->find<QCheckBox>("autoReconnectBox"); }
    QString status() const { return rig->find<QLabel>("reconnectStatus")->text(); }
    qint64 counted() const { return rig->counted(); }
    QVector<int> history() const
    {
        const HistoryLog &log = rig->find<HistoryView>("resultHistory")->log();
        QVector<int> readings;
        for (int i = 0; i < log.size(); ++i)
            readings << log.at(i).distance;
        return readings;
    }
    // The controls of an open link: those of the line disabled, 断开 enabled.
    bool showsOpen() const
    {
        return button("closePortBtn")->isEnabled() && !button("openPortBtn")->isEnabled() &&
               !rig->find<QComboBox>("serialPortInfoListBox")->isEnabled();
    }
    // The device vanishes once the window has been handed this many readings.
    void vanishAfterReceiving(int readings);
    // From now on, the device comes back as soon as a retry to open it has failed.
    void comeBackAfterAFailedRetry();
    // While a box is left open, the catcher waits in it: a box shown over it is answered and
    // counted by this timer instead.
    void answerBoxesOnTop(QTimer &answerer);

    std::unique_ptr<WindowRig> rig;
    QString linkPath;
    QString saveFolder;
    int round = 0;
    SimServer *sim = nullptr;
    MessageBoxCatcher *boxes = nullptr;
    int resumeAt = -1; // the first reading the device sends after its return
};

void TestReconnect::init()
{
    ++round;
    rig = std::make_unique<WindowRig>();
    linkPath = rig->path(QStringLiteral("lx40k-link"));
    saveFolder = rig->path(QStringLiteral("save"));
    QVERIFY(QDir().mkpath(saveFolder));
    rig->setSetting(QStringLiteral("globalSetting/autoSaveDir"), saveFolder);
    rig->setSetting(QStringLiteral("globalSetting/autoReconnect"), true);
    rig->openWindow();
    boxes = rig->boxes.get();
    QVERIFY(reconnectBox()->isChecked());
    rig->startTimedSave(1);

    resumeAt = -1;
    SimOptions options = WindowRig::quietSensor();
    options.linkPath = linkPath;
    rig->startSimulator(options);
    sim = rig->sim.get();
    connect(sim, &SimServer::vanished, rig.get(),
            [this] { resumeAt = int(sim->model().framesBuilt()); });
    rig->openLink(linkPath);
    QVERIFY(boxes->boxes.isEmpty());
}

void TestReconnect::cleanup()
{
    rig.reset();
    sim = nullptr;
    boxes = nullptr;
}

void TestReconnect::vanishAfterReceiving(int readings)
{
    QTRY_VERIFY_WITH_TIMEOUT(rig->received.size() >= readings, generousMs);
    sim->vanish();
}

void TestReconnect::comeBackAfterAFailedRetry()
{
    connect(rig.get(), &WindowRig::openAnswered, sim, [this](bool succeeded) {
        if (!succeeded)
            sim->comeBack();
    });
}

void TestReconnect::answerBoxesOnTop(QTimer &answerer)
{
    const QWidgetList shownAlready = QApplication::topLevelWidgets();
    connect(&answerer, &QTimer::timeout, this, [this, shownAlready] {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && !shownAlready.contains(box)) {
                boxes->boxes.append({box->windowTitle(), box->text(), box->icon(), true});
                box->done(QMessageBox::Ok);
            }
        }
    });
    answerer.start(5);
}

void TestReconnect::everyTrialReconnects_data()
{
    // Half the trials leave the lost-link box open until the link is back (the operator is away:
    // the retries run in the box's own event loop), half answer it at once. The loss comes after
    // a number of readings that differs from trial to trial, so that it falls at different points
    // of the save clock's second.
    QTest::addColumn<bool>("boxLeftOpen");
    QTest::addColumn<int>("lossAfter");
    for (int trial = 1; trial <= 20; ++trial)
        QTest::addRow("trial %d, box %s", trial, trial % 2 ? "answered" : "left open")
            << (trial % 2 == 0) << 100 + 40 * trial;
}

void TestReconnect::everyTrialReconnects()
{
    QFETCH(bool, boxLeftOpen);
    QFETCH(int, lossAfter);
    const int &receivedAtLoss = rig->receivedAtLoss;
    bool backWhileBoxOpen = false;
    boxes->onShown = [&](const MessageBoxCatcher::Box &) {
        // The box shows over a panel that waits for the port: 断开 stops the retries.
        QVERIFY(showsOpen());
        if (!boxLeftOpen)
            return;
        QTimer answerer;
        answerBoxesOnTop(answerer);
        QTRY_VERIFY_WITH_TIMEOUT(reconnectedText.match(status()).hasMatch(), generousMs);
        // The readings go on before the operator is back.
        QTRY_VERIFY(counted() > receivedAtLoss);
        backWhileBoxOpen = true;
    };
    // From the loss to the reopening as the worker tells them, for the gap the window shows.
    QElapsedTimer sinceLoss;
    qint64 reopenedAfterMs = -1;
    QObject context;
    connect(rig->worker, &SerialMsg::linkLost_signal, &context, [&] { sinceLoss.start(); });
    connect(rig.get(), &WindowRig::openAnswered, &context, [&](bool succeeded) {
        if (succeeded && sinceLoss.isValid() && reopenedAfterMs < 0)
            reopenedAfterMs = sinceLoss.elapsed();
    });
    comeBackAfterAFailedRetry();

    // Streamed until the loss, and after the return from where the device was.
    const QVector<int> sent = numberedReadings(1000 * round, 3000);
    QSignalSpy returned(sim, &SimServer::returned);
    sim->setReadingSequence(sent);
    sim->setRate(2000);
    vanishAfterReceiving(lossAfter);
    QVERIFY(boxes->waitForBoxes(1));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(boxes->boxes.at(0).title, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes.at(0).text, lostLinkText);
    QVERIFY(receivedAtLoss >= lossAfter);

    QTRY_VERIFY_WITH_TIMEOUT(reconnectedText.match(status()).hasMatch(), generousMs);
    QCOMPARE(backWhileBoxOpen, boxLeftOpen);
    // A retry failed before the device came back, and told nothing.
    QVERIFY2(rig->openAnswers >= 3, qPrintable(QString::number(rig->openAnswers)));
    QCOMPARE(returned.count(), 1);
    // The gap shown is the time from the loss to the reopening, to the second: two retries.
    const int gap = reconnectedText.match(status()).captured(1).toInt();
    QVERIFY2(
        gap >= 1 && qAbs(gap * 1000 - reopenedAfterMs) <= 750,
        qPrintable(QStringLiteral("%1, reopened after %2 ms").arg(status()).arg(reopenedAfterMs)));

    // Everything received before the loss and everything sent after the return, counted, in the
    // history and in the timed save's series, which went on in the same folder.
    QVERIFY(resumeAt >= receivedAtLoss && resumeAt < sent.size());
    const QVector<int> expected = sent.mid(0, receivedAtLoss) + sent.mid(resumeAt);
    QTRY_COMPARE_WITH_TIMEOUT(counted(), qint64(expected.size()), generousMs);
    COMPARE_READINGS(rig->received, expected);
    QTRY_COMPARE(history().size(), expected.size());
    COMPARE_READINGS(history(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(savedReadings(saveFolder).size(), expected.size(), generousMs);
    COMPARE_READINGS(savedReadings(saveFolder), expected);
    QVERIFY(showsOpen());
    QCOMPARE(boxes->boxes.size(), 1);
}

// The device goes and comes back once more while the first box waits for the operator: the
// second loss retries as well, and shows no second box.
void TestReconnect::lostAgainWhileTheBoxIsOpen()
{
    bool backTwice = false;
    boxes->onShown = [&](const MessageBoxCatcher::Box &) {
        QTimer answerer;
        answerBoxesOnTop(answerer);
        QTRY_VERIFY_WITH_TIMEOUT(reconnectedText.match(status()).hasMatch(), generousMs);
        const int receivedBefore = rig->received.size();
        vanishAfterReceiving(receivedBefore + 20);
        QTRY_COMPARE(status(), QStringLiteral("正在重连…"));
        QTRY_VERIFY_WITH_TIMEOUT(reconnectedText.match(status()).hasMatch(), generousMs);
        backTwice = true;
    };
    comeBackAfterAFailedRetry();
    sim->setRate(500);
    vanishAfterReceiving(20);
    QVERIFY(boxes->waitForBoxes(1));
    QTRY_VERIFY_WITH_TIMEOUT(backTwice, generousMs);
    QVERIFY(showsOpen());
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestReconnect::operatorStopsTheRetries_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::newRow("断开 clicked") << true;
    QTest::newRow("自动重连 unticked") << false;
}

// Stopped after a failed retry: no retry follows, not even once the device is back, and the
// panel shows a closed link.
void TestReconnect::operatorStopsTheRetries()
{
    QFETCH(bool, byClose);
    sim->setRate(500);
    vanishAfterReceiving(20);
    QVERIFY(boxes->waitForBoxes(1));
    QTRY_COMPARE_WITH_TIMEOUT(rig->openAnswers, 2, generousMs);
    QCOMPARE(status(), QStringLiteral("正在重连…"));
    if (byClose)
        QTest::mouseClick(button("closePortBtn"), Qt::LeftButton);
    else
        QTest::mouseClick(reconnectBox(), Qt::LeftButton, {},
                          QPoint(reconnectBox()->height() / 2, reconnectBox()->height() / 2));
    QTRY_VERIFY(button("openPortBtn")->isEnabled());
    QVERIFY(!button("closePortBtn")->isEnabled());
    QCOMPARE(status(), QString());

    QSignalSpy returned(sim, &SimServer::returned);
    sim->comeBack();
    QCOMPARE(returned.count(), 1);
    // No retry comes to wait for: two of the retry clock's intervals pass, and none is asked.
    QTest::qWait(2 * ReconnectPolicy::retryIntervalMs);
    QCOMPARE(rig->openAnswers, 2);
    QVERIFY(button("openPortBtn")->isEnabled());
    QCOMPARE(reconnectBox()->isChecked(), byClose);
    QCOMPARE(QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat)
                 .value(QStringLiteral("globalSetting/autoReconnect"))
                 .toBool(),
             byClose);
    QCOMPARE(boxes->boxes.size(), 1);
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
