#include "results/historyview.h"
#include "serial/serialmsg.h"
#include "serialworkercatcher.h"
#include "sim/simserver.h"
#include "testsupport.h"
#include "window/widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <numeric>

namespace {

const QString lostLinkText = QStringLiteral("串口连接已断开，请检查设备后重新连接");
const QRegularExpression
    reconnectedText(QStringLiteral("^已重连 \\d\\d:\\d\\d:\\d\\d（中断 (\\d+) 秒）$"));

// The device goes this long after it starts serving, and comes back on a new pseudo-terminal
// (the link path follows it) this long after that: between the first retry and the second.
constexpr int vanishAfterMs = 300;
constexpr int returnAfterMs = 1500;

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
class TestReconnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTrialReconnects_data();
    void everyTrialReconnects();
    void lostAgainWhileTheBoxIsOpen();
    void operatorStopsTheRetries_data();
    void operatorStopsTheRetries();

private:
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(name); }
    QCheckBox *reconnectBox() const { return window->findChild<QCheckBox *>("autoReconnectBox"); }
    QString status() const { return window->findChild<QLabel *>("reconnectStatus")->text(); }
    qint64 counted() const
    {
        return window->findChild<QLabel *>("HistoryData")->text().toLongLong();
    }
    QVector<int> history() const
    {
        const HistoryLog &log = window->findChild<HistoryView *>("resultHistory")->log();
        QVector<int> readings;
        for (int i = 0; i < log.size(); ++i)
            readings << log.at(i).distance;
        return readings;
    }
    // The controls of an open link: those of the line disabled, 断开 enabled.
    bool showsOpen() const
    {
        return button("closePortBtn")->isEnabled() && !button("openPortBtn")->isEnabled() &&
               !window->findChild<QComboBox *>("serialPortInfoListBox")->isEnabled();
    }
    void openLink(const QString &port);
    // While a box is left open, the catcher waits in it: a box shown over it is answered and
    // counted by this timer instead.
    void answerBoxesOnTop(QTimer &answerer);

    QTemporaryDir workDir;
    QString linkPath;
    QString saveFolder;
    int round = 0;
    SimServer *sim = nullptr;
    Widget *window = nullptr;
    MessageBoxCatcher *boxes = nullptr;
    QObject *context = nullptr;
    SerialWorkerCatcher workers;
    QVector<int> received; // the serial worker's readings, in order
    int receivedAtLoss = -1;
    int resumeAt = -1;   // the first reading the device sends after its return
    int openAnswers = 0; // the worker's answers to open requests, failed ones included
};

void TestReconnect::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    linkPath = workDir.filePath(QStringLiteral("lx40k-link"));
}

void TestReconnect::init()
{
    saveFolder = workDir.filePath(QStringLiteral("save%1").arg(++round));
    QVERIFY(QDir().mkpath(saveFolder));
    {
        QSettings settings(QStringLiteral("setting.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("globalSetting/autoSaveDir"), saveFolder);
        settings.setValue(QStringLiteral("globalSetting/autoReconnect"), true);
    }

    boxes = new MessageBoxCatcher;
    qputenv("LX40K_EXTRA_PORTS", linkPath.toLocal8Bit());
    workers.worker = nullptr;
    qApp->installEventFilter(&workers);
    window = new Widget;
    qApp->removeEventFilter(&workers);
    window->show();
    QVERIFY(reconnectBox()->isChecked());
    window->findChild<QSpinBox *>("saveTimerSet")->setValue(1);
    window->findChild<QCheckBox *>("TimingSaveBox")->setChecked(true);

    received.clear();
    receivedAtLoss = resumeAt = -1;
    openAnswers = 0;
    context = new QObject;
    SerialMsg *worker = workers.worker;
    QVERIFY(worker);
    connect(worker, &SerialMsg::getData_signal, context, [this](ReadingBatch batch) {
        for (const Reading &reading : qAsConst(batch))
            received << reading.distance;
    });
    connect(worker, &SerialMsg::linkLost_signal, context,
            [this] { receivedAtLoss = received.size(); });
    connect(worker, &SerialMsg::sendLinkRes_signal, context, [this](const QString &answer) {
        if (answer == QLatin1String("open"))
            ++openAnswers;
    });

    // The device starts serving once the window is up: its clock to the loss runs from here.
    SimOptions options;
    options.rate = 0;
    options.linkPath = linkPath;
    options.vanishAfterMs = vanishAfterMs;
    options.returnAfterMs = returnAfterMs;
    sim = new SimServer(options);
    connect(sim, &SimServer::vanished, context,
            [this] { resumeAt = int(sim->model().framesBuilt()); });
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    openLink(linkPath);
    QVERIFY(boxes->boxes.isEmpty());
}

void TestReconnect::cleanup()
{
    delete window;
    delete context;
    delete boxes;
    delete sim;
    window = nullptr;
    context = nullptr;
    boxes = nullptr;
    sim = nullptr;
}

void TestReconnect::openLink(const QString &port)
{
    button("portScanBtn")->click();
    auto *ports = window->findChild<QComboBox *>("serialPortInfoListBox");
    const int index = ports->findText(port);
    QVERIFY2(index >= 0, qPrintable(port));
    ports->setCurrentIndex(index);
    QTest::mouseClick(button("openPortBtn"), Qt::LeftButton);
    QTRY_VERIFY(button("closePortBtn")->isEnabled());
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
    // the retries run in the box's own event loop), half answer it at once.
    QTest::addColumn<bool>("boxLeftOpen");
    for (int trial = 1; trial <= 20; ++trial)
        QTest::addRow("trial %d, box %s", trial, trial % 2 ? "answered" : "left open")
            << (trial % 2 == 0);
}

void TestReconnect::everyTrialReconnects()
{
    QFETCH(bool, boxLeftOpen);
    bool backWhileBoxOpen = false;
    boxes->onShown = [&](const MessageBoxCatcher::Box &) {
        // The box shows over a panel that waits for the port: 断开 stops the retries.
        QVERIFY(showsOpen());
        if (!boxLeftOpen)
            return;
        QTimer answerer;
        answerBoxesOnTop(answerer);
        QTRY_VERIFY_WITH_TIMEOUT(reconnectedText.match(status()).hasMatch(), 5000);
        // The readings go on before the operator is back.
        QTRY_VERIFY(counted() > receivedAtLoss);
        backWhileBoxOpen = true;
    };

    // Streamed until the loss, and after the return from where the device was.
    const QVector<int> sent = numberedReadings(1000 * round, 3000);
    QSignalSpy returned(sim, &SimServer::returned);
    sim->setReadingSequence(sent);
    sim->setRate(2000);
    QVERIFY(boxes->waitForBoxes(1));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(boxes->boxes.at(0).title, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes.at(0).text, lostLinkText);
    QVERIFY(receivedAtLoss > 0);

    QTRY_VERIFY_WITH_TIMEOUT(reconnectedText.match(status()).hasMatch(), 5000);
    QCOMPARE(backWhileBoxOpen, boxLeftOpen);
    // At least one retry failed before the device came back, and told nothing.
    QVERIFY2(openAnswers >= 3, qPrintable(QString::number(openAnswers)));
    QCOMPARE(returned.count(), 1);
    const int gap = reconnectedText.match(status()).captured(1).toInt();
    QVERIFY2(gap >= 1 && gap <= 3, qPrintable(status()));

    // Everything received before the loss and everything sent after the return, counted, in the
    // history and in the timed save's series, which went on in the same folder.
    QVERIFY(resumeAt >= receivedAtLoss && resumeAt < sent.size());
    const QVector<int> expected = sent.mid(0, receivedAtLoss) + sent.mid(resumeAt);
    QTRY_COMPARE_WITH_TIMEOUT(counted(), qint64(expected.size()), 10000);
    COMPARE_READINGS(received, expected);
    QTRY_COMPARE(history().size(), expected.size());
    COMPARE_READINGS(history(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(savedReadings(saveFolder).size(), expected.size(), 5000);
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
        QTRY_VERIFY_WITH_TIMEOUT(reconnectedText.match(status()).hasMatch(), 5000);
        sim->vanish();
        QTRY_COMPARE(status(), QStringLiteral("正在重连…"));
        QTRY_VERIFY_WITH_TIMEOUT(reconnectedText.match(status()).hasMatch(), 5000);
        backTwice = true;
    };
    sim->setRate(500);
    QVERIFY(boxes->waitForBoxes(1));
    QTRY_VERIFY_WITH_TIMEOUT(backTwice, 12000);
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
    QSignalSpy returned(sim, &SimServer::returned);
    sim->setRate(500);
    QVERIFY(boxes->waitForBoxes(1));
    QTRY_COMPARE_WITH_TIMEOUT(openAnswers, 2, 3000);
    QCOMPARE(status(), QStringLiteral("正在重连…"));
    if (byClose)
        QTest::mouseClick(button("closePortBtn"), Qt::LeftButton);
    else
        QTest::mouseClick(reconnectBox(), Qt::LeftButton, {},
                          QPoint(reconnectBox()->height() / 2, reconnectBox()->height() / 2));
    QTRY_VERIFY(button("openPortBtn")->isEnabled());
    QVERIFY(!button("closePortBtn")->isEnabled());
    QCOMPARE(status(), QString());

    QTRY_VERIFY_WITH_TIMEOUT(!returned.isEmpty(), 3000);
    QTest::qWait(2 * 1000);
    QCOMPARE(openAnswers, 2);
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
