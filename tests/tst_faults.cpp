#include "results/resultpanel.h"
#include "serial/framecodec.h"
#include "serial/readingflow.h"
#include "sim/pty.h"
#include "windowrig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

const QString lostLinkText = QStringLiteral("串口连接已断开，请检查设备后重新连接");
const QString savePathText = QStringLiteral("定时保存时路径存在问题，请检查路径！");
const QRegularExpression
    droppedText(QStringLiteral("^电脑处理速度跟不上数据速率，已丢弃 (\\d+) 个读数$"));

// A damaged frame, or a start in the middle of a frame, can hold a false frame that passes the
// one-byte checksum by chance: one in 256 for each header byte in the wrong place, the protocol's
// own limit. Where a test needs exact accounting, the frames concerned hold no header byte.
bool holdsHeaderByte(int reading, bool damaged)
{
    QByteArray frame = framecodec::dataFrame(quint32(reading));
    if (damaged)
        frame[4] = char(~quint8(frame[4]));
    const QByteArray body = frame.mid(1);
    return body.contains(char(0x5A)) || body.contains(char(0x5C));
}

// Distinct readings spread over the 24 bits, so payload bytes take every value (0x5A and 0x5C
// among them) and a lost, doubled or misplaced reading shows. accept(index, reading) may refuse
// a reading for a place; the next candidate is tried.
QVector<int> distinctReadings(int count, const std::function<bool(int, int)> &accept = {})
{
    QVector<int> readings;
    readings.reserve(count);
    for (quint32 candidate = 0; readings.size() < count; ++candidate) {
        const int reading = int((candidate * 2654435761u) & 0xFFFFFF);
        if (!accept || accept(readings.size(), reading))
            readings << reading;
    }
    return readings;
}

// Whether every reading of part is in whole, in the same order.
bool inOrderWithin(const QVector<int> &part, const QVector<int> &whole)
{
    int at = 0;
    for (int reading : part) {
        while (at < whole.size() && whole.at(at) != reading)
            ++at;
        if (at++ == whole.size())
            return false;
    }
    return true;
}

// The readings in the timed save's files of these folders, in order, once there are count of them
// or thirty seconds have passed.
QVector<int> savedOnceThere(const QStringList &folders, int count)
{
    const auto read = [&folders] {
        QVector<int> readings;
        for (const QString &folder : folders)
            readings += savedReadings(folder);
        return readings;
    };
    QElapsedTimer clock;
    clock.start();
    while (read().size() < count && clock.elapsed() < 30000)
        QTest::qWait(50);
    return read();
}

} // namespace

// The running window against the simulated sensor's faults, with timed saving on. What must
// survive: no reading that was not sent, every good frame counted, the link state right, and
// every counted reading in the files once the fault is over.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void damagedStream_data();
    void damagedStream();
    void deviceVanishesAndComesBack();
    void commandAmidTheStream_data();
    void commandAmidTheStream();
    void answerThroughDamagedLine_data();
    void answerThroughDamagedLine();
    void saveFolderRemovedAndRecreated();
    void floodBeyondWhatTheWindowTakes();

private:
    QPushButton *button(const char *name) const { return rig->button(name); }
    qint64 counted() const { return rig->counted(); }
    void openLink(const QString &port);
    void verifyLinkOpen(bool open);

    std::unique_ptr<WindowRig> rig;
    QString saveFolder;
    SimServer *sim = nullptr;
    MessageBoxCatcher *boxes = nullptr;
};

void TestFaults::init()
{
    rig = std::make_unique<WindowRig>();
    saveFolder = rig->path(QStringLiteral("save"));
    QVERIFY(QDir().mkpath(saveFolder));
    rig->setSetting(QStringLiteral("globalSetting/autoSaveDir"), saveFolder);
    rig->startSimulator();
    rig->openWindow();
    QCOMPARE(rig->find<QLabel>("saveHistPath")->text(), saveFolder);
    sim = rig->sim.get();
    boxes = rig->boxes.get();
    // A new file every second: the faults also meet the change of file.
    rig->startTimedSave(1);
    openLink(sim->portName());
    QVERIFY(boxes->boxes.isEmpty());
}

void TestFaults::cleanup()
{
    rig.reset();
    sim = nullptr;
    boxes = nullptr;
}

void TestFaults::openLink(const QString &port)
{
    rig->openLink(port);
    verifyLinkOpen(true);
}

void TestFaults::verifyLinkOpen(bool open)
{
    QCOMPARE(button("closePortBtn")->isEnabled(), open);
    QCOMPARE(button("openPortBtn")->isEnabled(), !open);
    // Whether the display ticks: between streams no reading would show it.
    QCOMPARE(rig->window->findChild<ResultPanel *>()->isShowing(), open);
}

void TestFaults::damagedStream_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("badChecksumEvery");
    QTest::addColumn<int>("noiseEvery");
    QTest::addColumn<int>("noiseBytes");
    QTest::addColumn<int>("splitBytes");
    QTest::newRow("wrong checksum on every 10th frame") << 3000 << 10 << 0 << 0 << 0;
    QTest::newRow("noise bytes after every frame") << 3000 << 0 << 1 << 7 << 0;
    QTest::newRow("frames split at every byte") << 500 << 0 << 0 << 0 << 1;
    QTest::newRow("all three") << 500 << 10 << 3 << 5 << 1;
}

void TestFaults::damagedStream()
{
    QFETCH(int, count);
    QFETCH(int, badChecksumEvery);
    QFETCH(int, noiseEvery);
    QFETCH(int, noiseBytes);
    QFETCH(int, splitBytes);
    sim->setBadChecksumEvery(badChecksumEvery);
    sim->setNoise(noiseEvery, noiseBytes);
    sim->setSplitBytes(splitBytes);

    const QVector<int> sent = distinctReadings(count, [=](int index, int reading) {
        const bool damaged = badChecksumEvery > 0 && (index + 1) % badChecksumEvery == 0;
        return !damaged || !holdsHeaderByte(reading, true);
    });
    rig->stream(sent, 2000);
    QCOMPARE(sim->framesSent(), qint64(count));
    QVector<int> good;
    for (int i = 0; i < count; ++i)
        if (badChecksumEvery == 0 || (i + 1) % badChecksumEvery != 0)
            good << sent.at(i);

    QTRY_COMPARE(counted(), qint64(good.size()));
    COMPARE_READINGS(savedOnceThere({saveFolder}, good.size()), good);
    verifyLinkOpen(true);
    QVERIFY(boxes->boxes.isEmpty());
}

void TestFaults::deviceVanishesAndComesBack()
{
    const QVector<int> sent = distinctReadings(6000);
    sim->setReadingSequence(sent);
    sim->setRate(2000);
    QTRY_VERIFY(counted() > 1500);

    const qint64 countedBefore = counted();
    const qint64 sentBefore = sim->framesSent();
    // Frames built but not yet on the line go with the line; the stream goes on after them.
    const int resumeAt = int(sim->model().framesBuilt());
    sim->vanish();
    QVERIFY(boxes->waitForBoxes(1));
    QCOMPARE(boxes->boxes.at(0).title, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes.at(0).text, lostLinkText);
    verifyLinkOpen(false);
    // No tick follows the loss: the labels show the end at once, and readings still on their
    // way complete the count as they come, up to what the worker had when the line went.
    QCOMPARE(rig->find<QLabel>("DPS")->text(), QStringLiteral("0"));
    QTRY_COMPARE(counted(), qint64(rig->receivedAtLoss));
    const qint64 countedAtLoss = counted();
    QVERIFY(countedAtLoss >= countedBefore && countedAtLoss <= sentBefore);

    // The device is back on a new line; the operator scans and opens it.
    QSignalSpy returned(sim, &SimServer::returned);
    sim->comeBack();
    QCOMPARE(returned.count(), 1);
    QSignalSpy finished(sim, &SimServer::streamFinished);
    openLink(returned.at(0).at(0).toString());
    QVERIFY(finished.wait(30000));

    // What was counted before the loss, then everything sent on the new line; the files hold
    // the same, so the count at the loss was the whole of what came before it.
    const QVector<int> expected = sent.mid(0, int(countedAtLoss)) + sent.mid(resumeAt);
    QTRY_COMPARE(counted(), qint64(expected.size()));
    COMPARE_READINGS(savedOnceThere({saveFolder}, expected.size()), expected);
    verifyLinkOpen(true);
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestFaults::commandAmidTheStream_data()
{
    QTest::addColumn<int>("dropAnswersEvery");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("answer never comes") << 1 << 0 << QStringList{};
    QTest::newRow("answer comes late") << 0 << 400 << QStringList{"分频因子读取成功"};
}

// A command and its wait take nothing from the readings: every one is counted and saved, those
// around the answer (or the missing answer) included. The readings' bytes take every value, the
// headers among them.
void TestFaults::commandAmidTheStream()
{
    QFETCH(int, dropAnswersEvery);
    QFETCH(int, answerDelayMs);
    QFETCH(QStringList, texts);
    sim->setDropAnswersEvery(dropAnswersEvery);
    sim->setAnswerDelay(answerDelayMs);
    QSignalSpy commands(sim, &SimServer::commandReceived);
    QSignalSpy finished(sim, &SimServer::streamFinished);
    const QVector<int> sent = distinctReadings(9000);
    sim->setReadingSequence(sent);
    sim->setRate(3000);
    QTRY_VERIFY(counted() > 1500);
    button("frequenceGetBtn")->click();
    QTRY_COMPARE(commands.count(), 1);
    QVERIFY(finished.wait(30000));

    QTRY_COMPARE(counted(), qint64(sent.size()));
    COMPARE_READINGS(savedOnceThere({saveFolder}, sent.size()), sent);
    verifyLinkOpen(true);
    QStringList shown;
    for (const MessageBoxCatcher::Box &box : qAsConst(boxes->boxes))
        shown << box.text;
    QCOMPARE(shown, texts);
}

void TestFaults::answerThroughDamagedLine_data()
{
    QTest::addColumn<int>("splitBytes");
    QTest::addColumn<int>("noiseEvery");
    QTest::addColumn<int>("badChecksumEvery");
    QTest::newRow("answer split at every byte") << 1 << 0 << 0;
    QTest::newRow("amid noise and wrong checksums") << 0 << 1 << 10;
}

void TestFaults::answerThroughDamagedLine()
{
    QFETCH(int, splitBytes);
    QFETCH(int, noiseEvery);
    QFETCH(int, badChecksumEvery);
    sim->setSplitBytes(splitBytes);
    sim->setNoise(noiseEvery, 5);
    sim->setBadChecksumEvery(badChecksumEvery);
    sim->setRate(500); // the sensor's default stream, 1000 cm
    QTRY_VERIFY(counted() > 20);

    button("frequenceGetBtn")->click();
    QVERIFY(boxes->waitForBoxes(1, 10000));
    QCOMPARE(boxes->boxes.at(0).title, QStringLiteral("提示"));
    QCOMPARE(boxes->boxes.at(0).text, QStringLiteral("分频因子读取成功"));
    QCOMPARE(rig->find<QLabel>("frequenceLabel")->text(), QStringLiteral("999"));
    const qint64 atAnswer = counted();
    QTRY_VERIFY(counted() > atAnswer + 20);
    // Every reading before, around and after the answer is the sensor's.
    const QVector<int> saved = savedOnceThere({saveFolder}, int(counted()));
    QVERIFY(saved.size() > atAnswer + 20);
    QVERIFY(std::all_of(saved.cbegin(), saved.cend(), [](int d) { return d == 1000; }));
    verifyLinkOpen(true);
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestFaults::saveFolderRemovedAndRecreated()
{
    const QVector<int> sent = distinctReadings(10000);
    QSignalSpy finished(sim, &SimServer::streamFinished);
    sim->setReadingSequence(sent);
    sim->setRate(2000);
    QTRY_VERIFY(counted() > 2000);

    // Moved away: to the writer the same as removed, and its lines can still be counted.
    const QString gone = saveFolder + QStringLiteral(".gone");
    QVERIFY(QDir().rename(saveFolder, gone));
    QVERIFY(boxes->waitForBoxes(2, 10000));
    for (const MessageBoxCatcher::Box &box : qAsConst(boxes->boxes)) {
        QCOMPARE(box.title, QStringLiteral("提示"));
        QVERIFY2(box.text.startsWith(savePathText), qPrintable(box.text));
    }
    verifyLinkOpen(true);
    QVERIFY(QDir().mkpath(saveFolder));
    QVERIFY(finished.wait(30000));

    QTRY_COMPARE(counted(), qint64(sent.size()));
    COMPARE_READINGS(savedOnceThere({gone, saveFolder}, sent.size()), sent);
    verifyLinkOpen(true);
}

// A device that sends faster than the window takes, the window busy meanwhile (here it writes
// the device's bytes itself): the serial worker holds back a bounded number of readings and drops
// the rest. Every reading sent is then either counted and saved, in order, or among those dropped;
// the drops are told once for each link.
void TestFaults::floodBeyondWhatTheWindowTakes()
{
    button("closePortBtn")->click();
    QTRY_VERIFY(button("openPortBtn")->isEnabled());
    PtyMaster device;
    QVERIFY2(device.open(), qPrintable(device.errorString()));
    openLink(device.slavePath());

    // Beyond the worker's pending cap by more than it can hand over before it holds back (four
    // batches, some 52,000 readings seen) and read after the writing ends: what the line still
    // holds then, up to the pseudo-terminal's buffer of 640 KB, some 131,000 readings, when the
    // reader is slow on a busy machine.
    const int floodSize = ReadingFlow::defaultPendingCap + 300000;
    const QVector<int> sent = distinctReadings(3 * floodSize);
    qint64 &droppedTotal = rig->droppedTotal;
    const QVector<int> &received = rig->received;
    qint64 countedBefore = 0;
    qint64 droppedBefore = 0;
    const auto flood = [&](int part) {
        QByteArray bytes;
        bytes.reserve(floodSize * framecodec::dataFrameBytes);
        for (int reading : sent.mid(part * floodSize, floodSize))
            bytes += framecodec::dataFrame(quint32(reading));
        QVERIFY(device.writeAll(bytes, 60000));
        QTRY_COMPARE_WITH_TIMEOUT(counted() - countedBefore + droppedTotal - droppedBefore,
                                  qint64(floodSize), 30000);
        QVERIFY(droppedTotal > droppedBefore);
        countedBefore = counted();
        droppedBefore = droppedTotal;
    };
    const auto verifyWarning = [&](int box, qint64 atMost) {
        QCOMPARE(boxes->boxes.at(box).title, QStringLiteral("警告"));
        QCOMPARE(boxes->boxes.at(box).icon, QMessageBox::Warning);
        const QRegularExpressionMatch told = droppedText.match(boxes->boxes.at(box).text);
        QVERIFY2(told.hasMatch(), qPrintable(boxes->boxes.at(box).text));
        QVERIFY(told.captured(1).toLongLong() > 0 && told.captured(1).toLongLong() <= atMost);
    };

    // Beside the count, the drops so far, for as long as the count runs.
    auto *droppedLabel = rig->find<QLabel>("droppedReadings");
    const auto droppedShown = [droppedLabel] {
        return droppedLabel->isVisible() ? droppedLabel->text() : QString();
    };
    QCOMPARE(droppedShown(), QString());
    const auto dropped = [](qint64 total) {
        return QStringLiteral("已丢弃 %1").arg(total);
    };

    flood(0);
    QVERIFY(boxes->waitForBoxes(1));
    verifyWarning(0, droppedTotal);
    QCOMPARE(droppedShown(), dropped(droppedTotal));
    // More drops on the same link are not told again in a box; the label follows them.
    flood(1);
    if (QTest::currentTestFailed())
        return;
    // Every drop of this flood is told (the count and the drops add up): a box for them would
    // be open by the time the worker has nothing more on its way.
    rig->settleWorker();
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(droppedShown(), dropped(droppedTotal));

    // A new link counts its own drops and tells them once more; the label adds them up, and
    // shows them after the link ends.
    button("closePortBtn")->click();
    QTRY_VERIFY(button("openPortBtn")->isEnabled());
    const qint64 firstLinkDrops = droppedTotal;
    QCOMPARE(droppedShown(), dropped(firstLinkDrops));
    openLink(device.slavePath());
    droppedBefore = 0;
    droppedTotal = 0;
    flood(2);
    QVERIFY(boxes->waitForBoxes(2));
    verifyWarning(1, droppedTotal);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(droppedShown(), dropped(firstLinkDrops + droppedTotal));
    button("closePortBtn")->click();
    QTRY_VERIFY(button("openPortBtn")->isEnabled());
    QCOMPARE(droppedShown(), dropped(firstLinkDrops + droppedTotal));

    QCOMPARE(qint64(received.size()), counted());
    QVERIFY(inOrderWithin(received, sent));
    QTRY_COMPARE_WITH_TIMEOUT(savedReadings(saveFolder), received, 10000);
    QCOMPARE(boxes->boxes.size(), 2);

    // The clear restarts the drops with the count.
    QTest::mouseClick(button("clearBtn"), Qt::LeftButton);
    QCOMPARE(droppedShown(), QString());
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
