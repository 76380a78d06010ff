#include "commissioning/profile.h"
#include "deviceform.h"
#include "filedialog.h"
#include "windowrig.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

// 读取全部参数 and the profile on the tab 调试, clicked as the operator clicks them, against
// the simulated sensor over a pseudo-terminal: what goes on the line, the boxes, the labels, the
// files, the check dialog and its report.
class TestCommissioningPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readAll_data();
    void readAll();
    void readAllWhileStreaming();
    void buttonsFollowLinkAndSequence();
    void singleClickDuringSequence_data();
    void singleClickDuringSequence();
    void linkEndsMidSequence_data();
    void linkEndsMidSequence();
    void saveTellsWhatIsLeftOut();
    void saveThatCannotBeWrittenSaysWhy();
    void check_data();
    void check();
    void applyThenCheckPassesAndReports();
    void applyStopsAtFailure_data();
    void applyStopsAtFailure();
    void badFileSendsNothing_data();
    void badFileSendsNothing();

private:
    QPushButton *button(const char *name) const { return rig->button(name); }
    void clickForBox(const char *name);
    // The output's window boxes get these texts, as typed.
    void typeWindow(const QString &output, int min, int max);
    // PNP switched on, inverse, window 100 to 2000 by the window's buttons, then 读取全部参数,
    // then 保存配置… into profile.json: its path.
    QString savedProfile();
    // A PNP window set by the window's buttons (PNP is on).
    void setPnpWindow(int min, int max);
    QString writeProfile(const QString &name, const QByteArray &content);
    // Answers the file dialog of a profile button; returns once its sequence has ended.
    void runWithProfile(const char *buttonName, const QString &path);
    QDialog *checkDialog() const;
    // The check table as "item=verdict" lines, or "item=read" lines.
    QStringList checkVerdicts() const { return checkColumn(3); }
    QStringList checkReads() const { return checkColumn(2); }
    QStringList checkColumn(int column) const;
    // The box of this title; fails the test when there is none or more than one.
    MessageBoxCatcher::Box boxTitled(const QString &title) const;
    QStringList commandBytesOnLine() const;

    std::unique_ptr<WindowRig> rig;
    MessageBoxCatcher *boxes = nullptr;
    std::unique_ptr<QSignalSpy> line;
};

namespace {
constexpr int generousMs = 30000;
const QString readAllTitle = QStringLiteral("读取全部参数");
const QString applyTitle = QStringLiteral("应用配置");

const char *const sequenceButtons[] = {"readAllBtn", "applyProfileBtn", "checkProfileBtn"};
} // namespace

void TestCommissioningPanel::init()
{
    rig = std::make_unique<WindowRig>();
    rig->startSimulator();
    rig->openWindow();
    boxes = rig->boxes.get();
    line = std::make_unique<QSignalSpy>(rig->sim.get(), &SimServer::commandReceived);
}

void TestCommissioningPanel::cleanup()
{
    if (QDialog *dialog = checkDialog())
        dialog->reject();
    line.reset();
    rig.reset();
    boxes = nullptr;
}

void TestCommissioningPanel::clickForBox(const char *name)
{
    const int before = boxes->boxes.size();
    QVERIFY2(button(name)->isEnabled(), name);
    QTest::mouseClick(button(name), Qt::LeftButton);
    QVERIFY2(boxes->waitForBoxes(before + 1), name);
}

void TestCommissioningPanel::typeWindow(const QString &output, int min, int max)
{
    for (auto [bound, value] : {std::pair("MinSetBox", min), std::pair("MaxSetBox", max)}) {
        auto *box = rig->window->findChild<QSpinBox *>(output + QLatin1String(bound));
        QVERIFY(box);
        box->findChild<QLineEdit *>()->setText(QString::number(value));
    }
}

void TestCommissioningPanel::setPnpWindow(int min, int max)
{
    typeWindow(QStringLiteral("PNP"), min, max);
    clickForBox("PNPZoomSetBtn");
}

QString TestCommissioningPanel::savedProfile()
{
    rig->openLink();
    clickForBox("PNPSetOpenBtn");
    clickForBox("PNPZoomInverBtn");
    setPnpWindow(100, 2000);
    clickForBox("readAllBtn");
    const QString path = rig->path(QStringLiteral("profile.json"));
    boxes->clear();
    answerFileDialog(button("saveProfileBtn"), path);
    if (!QTest::currentTestFailed())
        [&] {
            QVERIFY(boxes->waitForBoxes(1));
        }();
    boxes->clear();
    return path;
}

QString TestCommissioningPanel::writeProfile(const QString &name, const QByteArray &content)
{
    QFile file(rig->path(name));
    [&] {
        QVERIFY(file.open(QIODevice::WriteOnly));
    }();
    file.write(content);
    return file.fileName();
}

void TestCommissioningPanel::runWithProfile(const char *buttonName, const QString &path)
{
    QVERIFY(answerFileDialog(button(buttonName), path));
    QTRY_VERIFY_WITH_TIMEOUT(button(buttonName)->isEnabled(), generousMs);
}

QDialog *TestCommissioningPanel::checkDialog() const
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->objectName() == QLatin1String("checkDialog") && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    }
    return nullptr;
}

QStringList TestCommissioningPanel::checkColumn(int column) const
{
    QStringList cells;
    QDialog *dialog = checkDialog();
    if (!dialog)
        return cells;
    const auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("checkTable"));
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, 0)->text() + QLatin1Char('=') + table->item(row, column)->text();
    return cells;
}

MessageBoxCatcher::Box TestCommissioningPanel::boxTitled(const QString &title) const
{
    QList<MessageBoxCatcher::Box> titled;
    for (const MessageBoxCatcher::Box &box : qAsConst(boxes->boxes)) {
        if (box.title == title)
            titled << box;
    }
    [&] {
        QCOMPARE(titled.size(), 1);
    }();
    return titled.value(0);
}

QStringList TestCommissioningPanel::commandBytesOnLine() const
{
    QStringList bytes;
    for (const QList<QVariant> &frame : qAsConst(*line))
        bytes << QString::fromLatin1(frame.at(0).toByteArray().mid(1, 1).toHex().toUpper());
    return bytes;
}

void TestCommissioningPanel::readAll_data()
{
    QTest::addColumn<int>("silentTo"); // the read the sensor does not answer; 0 for none
    QTest::addColumn<QString>("unanswered");
    QTest::addColumn<QString>("labels"); // the read-back labels afterwards

    const QString all =
        QStringLiteral("frequenceLabel=999;serialNumber=S00042;softwareVersion=1.2;mAMinSetLabel=0;"
                       "mAMaxSetLabel=20500;PNPMinSetLabel=0;PNPMaxSetLabel=20500;NPNMinSetLabel=0;"
                       "NPNMaxSetLabel=20500");
    QTest::newRow("all answered") << 0 << QString() << all;
    QTest::newRow("PNP window unanswered")
        << 0x43 << QStringLiteral("PNP距离区间")
        << QString(all).replace(QStringLiteral("PNPMinSetLabel=0;PNPMaxSetLabel=20500"),
                                QStringLiteral("PNPMinSetLabel=Min;PNPMaxSetLabel=Max"));
    QTest::newRow("serial number unanswered")
        << 0x0D << QStringLiteral("序列号")
        << QString(all).replace(QStringLiteral("S00042"), QStringLiteral("-"));
}

// One box at the end in place of one per answer: every value read, and the read that got no
// answer by name; the labels are filled as the single reads fill them.
void TestCommissioningPanel::readAll()
{
    QFETCH(int, silentTo);
    QFETCH(QString, unanswered);
    QFETCH(QString, labels);

    if (silentTo != 0)
        rig->sim->model().setSilentTo({quint8(silentTo)});
    rig->openLink();
    clickForBox("readAllBtn");
    QTRY_VERIFY_WITH_TIMEOUT(button("readAllBtn")->isEnabled(), generousMs);
    rig->settleWorker();

    QCOMPARE(boxes->boxes.size(), 1);
    const MessageBoxCatcher::Box summary = boxes->boxes.at(0);
    QCOMPARE(summary.title, readAllTitle);
    QCOMPARE(summary.icon, unanswered.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
    for (const char *value :
         {"分频因子：999", "软件版本号：1.2", "4-20mA距离区间：[ 0 ] - [ 20500 ]CM",
          "NPN距离区间：[ 0 ] - [ 20500 ]CM"})
        QVERIFY2(summary.text.contains(QString::fromUtf8(value)), qPrintable(summary.text));
    if (unanswered.isEmpty()) {
        QVERIFY2(!summary.text.contains(QStringLiteral("未读到")), qPrintable(summary.text));
    } else {
        const QString missing = QStringLiteral("未读到：\n  %1（无应答）").arg(unanswered);
        QVERIFY2(summary.text.contains(missing), qPrintable(summary.text));
        QVERIFY2(!summary.text.contains(unanswered + QStringLiteral("：")),
                 qPrintable(summary.text));
    }
    QCOMPARE(line->size(), 6);
    QCOMPARE(deviceFormState(*rig->window).labels, pairs(labels));
}

// The readings go on through the sequence, every one counted.
void TestCommissioningPanel::readAllWhileStreaming()
{
    rig->openLink();
    rig->sim->setAnswerDelay(100);
    QVector<int> readings;
    for (int i = 0; i < 3000; ++i)
        readings << 500 + i % 700;
    QTest::mouseClick(button("readAllBtn"), Qt::LeftButton);
    rig->stream(readings, 1000);
    QVERIFY(boxes->waitForBoxes(1));
    QCOMPARE(boxTitled(readAllTitle).icon, QMessageBox::Information);
    QTRY_COMPARE_WITH_TIMEOUT(rig->counted(), qint64(readings.size()), generousMs);
    QCOMPARE(rig->received, readings);
    QCOMPARE(line->size(), 6);
}

// The sequence buttons need the link and no sequence running; the single buttons stay as they
// are, and a profile can be saved without a link.
void TestCommissioningPanel::buttonsFollowLinkAndSequence()
{
    const auto enabled = [this] {
        QStringList on;
        for (const char *name : {"readAllBtn", "applyProfileBtn", "checkProfileBtn",
                                 "saveProfileBtn", "frequenceGetBtn"}) {
            if (button(name)->isEnabled())
                on << QLatin1String(name);
        }
        return on.join(QLatin1Char(' '));
    };
    QCOMPARE(enabled(), QStringLiteral("saveProfileBtn frequenceGetBtn"));
    rig->openLink();
    QCOMPARE(enabled(),
             QStringLiteral(
                 "readAllBtn applyProfileBtn checkProfileBtn saveProfileBtn frequenceGetBtn"));

    rig->sim->setAnswerDelay(200);
    QTest::mouseClick(button("readAllBtn"), Qt::LeftButton);
    QCOMPARE(enabled(), QStringLiteral("frequenceGetBtn"));
    // A second click on a disabled button starts nothing.
    QTest::mouseClick(button("readAllBtn"), Qt::LeftButton);
    QVERIFY(boxes->waitForBoxes(1));
    QCOMPARE(enabled(),
             QStringLiteral(
                 "readAllBtn applyProfileBtn checkProfileBtn saveProfileBtn frequenceGetBtn"));
    rig->settleWorker();
    QCOMPARE(line->size(), 6);

    rig->closeLink();
    QCOMPARE(enabled(), QStringLiteral("saveProfileBtn frequenceGetBtn"));
}

void TestCommissioningPanel::singleClickDuringSequence_data()
{
    QTest::addColumn<QString>("sequence");          // the button that starts it
    QTest::addColumn<QByteArray>("profile");        // the file apply and check are given
    QTest::addColumn<QString>("single");            // the button clicked while it runs
    QTest::addColumn<QString>("notice");            // that button's box
    QTest::addColumn<QStringList>("sequenceBoxes"); // the titles of the sequence's own boxes
    QTest::addColumn<int>("steps");

    const QByteArray profile = R"({"format": "lx40k-profile", "version": 1, "divider": 999,
        "outputs": {"PNP": {"on": true, "polarity": "inverse", "min": 100, "max": 2000}}})";
    QTest::newRow("读取全部参数, 红光指示打开")
        << "readAllBtn" << QByteArray() << "redLaserOpenBtn" << QStringLiteral("红光指示打开成功")
        << QStringList{readAllTitle} << 6;
    // The question before it, and the summary after.
    QTest::newRow("应用配置, 读取序列号")
        << "applyProfileBtn" << profile << "readSerialNumberBtn" << QStringLiteral("序列号读取成功")
        << QStringList{applyTitle, applyTitle} << 4;
    // It ends with its dialog, not a box.
    QTest::newRow("检查配置, NPN打开") << "checkProfileBtn" << profile << "NPNSetOpenBtn"
                                       << QStringLiteral("NPN打开成功") << QStringList{} << 6;
}

// The answers a sequence awaits open no box of their own; a button clicked meanwhile still gets
// its one command and its one box, shown while the sequence runs on.
void TestCommissioningPanel::singleClickDuringSequence()
{
    QFETCH(QString, sequence);
    QFETCH(QByteArray, profile);
    QFETCH(QString, single);
    QFETCH(QString, notice);
    QFETCH(QStringList, sequenceBoxes);
    QFETCH(int, steps);

    rig->openLink();
    // Each answer 200 ms late: the click goes out while the sequence's first step is on the line.
    rig->sim->setAnswerDelay(200);
    QPushButton *sequenceButton = button(sequence.toLatin1().constData());
    if (profile.isEmpty())
        QTest::mouseClick(sequenceButton, Qt::LeftButton);
    else
        QVERIFY(answerFileDialog(sequenceButton, writeProfile(QStringLiteral("p.json"), profile)));
    QVERIFY(!sequenceButton->isEnabled());
    QList<bool> runningAtNotice;
    boxes->onShown = [&](const MessageBoxCatcher::Box &box) {
        if (box.title == QStringLiteral("提示"))
            runningAtNotice << !sequenceButton->isEnabled();
    };
    QTest::mouseClick(button(single.toLatin1().constData()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(sequenceButton->isEnabled(), generousMs);
    QVERIFY(boxes->waitForBoxes(sequenceBoxes.size() + 1));
    rig->settleWorker();
    boxes->onShown = nullptr;

    QStringList titles;
    for (const MessageBoxCatcher::Box &box : qAsConst(boxes->boxes)) {
        if (box.title == QStringLiteral("提示"))
            QCOMPARE(box.text, notice);
        else
            titles << box.title;
    }
    QCOMPARE(titles, sequenceBoxes);
    QCOMPARE(runningAtNotice, QList<bool>{true});
    QCOMPARE(line->size(), steps + 1);
}

void TestCommissioningPanel::linkEndsMidSequence_data()
{
    QTest::addColumn<bool>("lost"); // else 断开
    QTest::newRow("断开") << false;
    QTest::newRow("lost") << true;
}

// The link's end ends the sequence with what it read so far; nothing more goes out.
void TestCommissioningPanel::linkEndsMidSequence()
{
    QFETCH(bool, lost);

    // The serial number's read waits its full second: the link ends meanwhile.
    rig->sim->model().setSilentTo({0x0D});
    rig->openLink();
    QTest::mouseClick(button("readAllBtn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(line->size(), 2, generousMs);
    if (lost)
        rig->sim->vanish();
    else
        QTest::mouseClick(button("closePortBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(button("openPortBtn")->isEnabled(), generousMs);
    // With the lost link's box, when it was lost.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), lost ? 2 : 1, generousMs);

    const MessageBoxCatcher::Box summary = boxTitled(readAllTitle);
    QCOMPARE(summary.icon, QMessageBox::Warning);
    QVERIFY2(summary.text.startsWith(QStringLiteral("已读取：\n  分频因子：999\n\n")),
             qPrintable(summary.text));
    const int notRead = summary.text.indexOf(QStringLiteral("连接已断开，未读取："));
    QVERIFY2(notRead > 0, qPrintable(summary.text));
    QVERIFY2(summary.text.indexOf(QStringLiteral("NPN距离区间"), notRead) > notRead,
             qPrintable(summary.text));
    rig->settleWorker();
    QCOMPARE(boxes->boxes.size(), lost ? 2 : 1);
    QCOMPARE(commandBytesOnLine(), QStringList({"1B", "0D"}));
    for (const char *name : sequenceButtons)
        QVERIFY2(!button(name)->isEnabled(), name);
}

// The file holds what the sensor confirmed, the box names what was left out.
void TestCommissioningPanel::saveTellsWhatIsLeftOut()
{
    rig->openLink();
    clickForBox("PNPSetOpenBtn");
    clickForBox("frequenceGetBtn");
    boxes->clear();
    const QString path = rig->path(QStringLiteral("first"));
    QVERIFY(answerFileDialog(button("saveProfileBtn"), path));
    QVERIFY(boxes->waitForBoxes(1));

    const MessageBoxCatcher::Box told = boxes->boxes.at(0);
    QCOMPARE(told.icon, QMessageBox::Information);
    QVERIFY2(told.text.startsWith(QStringLiteral("配置已保存到 ") + path + QStringLiteral(".json")),
             qPrintable(told.text));
    for (const char *left : {"波特率", "序列号", "软件版本号", "4-20mA 开关", "PNP 极性",
                             "PNP 距离区间", "NPN 距离区间"})
        QVERIFY2(told.text.contains(QStringLiteral("\n  ") + QString::fromUtf8(left)),
                 qPrintable(told.text));
    for (const char *kept : {"分频因子", "PNP 开关"})
        QVERIFY2(!told.text.contains(QString::fromUtf8(kept)), qPrintable(told.text));

    const profile::Loaded loaded = profile::load(path + QStringLiteral(".json"));
    QVERIFY2(loaded.profile, qPrintable(loaded.error));
    ConfirmedSetup expected;
    expected.divider = 999;
    expected.outputs[ConfirmedSetup::PNP].on = true;
    QVERIFY(loaded.profile->setup == expected);
    QCOMPARE(loaded.profile->port, rig->sim->portName());
}

// A profile that cannot be written is told with the reason, in the window's language.
void TestCommissioningPanel::saveThatCannotBeWrittenSaysWhy()
{
    rig->openLink();
    clickForBox("frequenceGetBtn");
    boxes->clear();
    const QString notAFolder = writeProfile(QStringLiteral("earlier.json"), "{}");
    const QString path = notAFolder + QStringLiteral("/profile.json");
    QVERIFY(answerFileDialog(button("saveProfileBtn"), path));
    QVERIFY(boxes->waitForBoxes(1));

    const MessageBoxCatcher::Box told = boxes->boxes.at(0);
    QCOMPARE(told.icon, QMessageBox::Warning);
    const QString start = QStringLiteral("配置未保存：无法写入 %1：").arg(path);
    QVERIFY2(told.text.startsWith(start) && told.text.size() > start.size() + 1 &&
                 told.text.endsWith(QStringLiteral("。")),
             qPrintable(told.text));
    QVERIFY(!QFile::exists(path));
}

void TestCommissioningPanel::check_data()
{
    QTest::addColumn<int>("changedMin"); // the PNP window's min set after the save; 0: unchanged
    QTest::addColumn<bool>("newLink");   // the link closed and opened again before the check
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("pnpWindow");
    QTest::addColumn<QStringList>("pnpSetReads"); // on/off and polarity, set by the buttons

    const QStringList setInThisLink{QStringLiteral("PNP 开关=打开（本次连接中设置）"),
                                    QStringLiteral("PNP 极性=反向（本次连接中设置）")};
    QTest::newRow("as saved") << 0 << false << QStringLiteral("检查通过")
                              << QStringLiteral("PNP 距离区间=通过") << setInThisLink;
    QTest::newRow("PNP window changed") << 300 << false << QStringLiteral("检查未通过")
                                        << QStringLiteral("PNP 距离区间=不符") << setInThisLink;
    QTest::newRow("in a new link")
        << 0 << true << QStringLiteral("检查通过") << QStringLiteral("PNP 距离区间=通过")
        << QStringList{QStringLiteral("PNP 开关=-"), QStringLiteral("PNP 极性=-")};
}

// The check reads everything back: the window the sensor has now decides. What cannot be read
// back shows what was set in this link, marked so, and is never passed.
void TestCommissioningPanel::check()
{
    QFETCH(int, changedMin);
    QFETCH(bool, newLink);
    QFETCH(QString, verdict);
    QFETCH(QString, pnpWindow);
    QFETCH(QStringList, pnpSetReads);

    const QString path = savedProfile();
    if (changedMin != 0) {
        setPnpWindow(changedMin, 2000);
        boxes->clear();
    }
    if (newLink) {
        rig->closeLink();
        rig->openLink();
    }
    line->clear();
    runWithProfile("checkProfileBtn", path);
    QTRY_VERIFY(checkDialog());

    QCOMPARE(checkDialog()->findChild<QLabel *>(QStringLiteral("checkVerdict"))->text(), verdict);
    const QStringList verdicts = checkVerdicts();
    QVERIFY2(verdicts.contains(pnpWindow), qPrintable(verdicts.join(QLatin1Char(' '))));
    for (const char *item : {"PNP 开关=无法读回", "PNP 极性=无法读回"})
        QVERIFY2(verdicts.contains(QString::fromUtf8(item)),
                 qPrintable(verdicts.join(QLatin1Char(' '))));
    const QStringList reads = checkReads();
    for (const QString &read : pnpSetReads)
        QVERIFY2(reads.contains(read), qPrintable(reads.join(QLatin1Char(' '))));
    QVERIFY(boxes->boxes.isEmpty());
    // Reads only.
    QCOMPARE(commandBytesOnLine(), QStringList({"1B", "0D", "16", "33", "43", "53"}));
}

// A profile applied to a sensor set otherwise makes it what the profile says; the check then
// passes, and its report is written where the operator chose.
void TestCommissioningPanel::applyThenCheckPassesAndReports()
{
    const QString path = savedProfile();
    setPnpWindow(300, 400);
    clickForBox("PNPZoomPostiveBtn");
    boxes->clear();

    runWithProfile("applyProfileBtn", path);
    QVERIFY(boxes->waitForBoxes(2));
    QCOMPARE(boxes->boxes.at(0).icon, QMessageBox::Question);
    QVERIFY2(boxes->boxes.at(0).text.contains(QStringLiteral("PNP距离区间 [ 100 ] - [ 2000 ]CM")),
             qPrintable(boxes->boxes.at(0).text));
    rig->settleWorker();
    QCOMPARE(boxes->boxes.size(), 2);
    const MessageBoxCatcher::Box summary = boxes->boxes.at(1);
    QCOMPARE(summary.title, applyTitle);
    QCOMPARE(summary.icon, QMessageBox::Information);
    QVERIFY2(summary.text.startsWith(QStringLiteral("配置已全部应用")), qPrintable(summary.text));
    const SensorModel::OutputState &pnp = rig->sim->model().output(SensorModel::Pnp);
    QCOMPARE(pnp.min, quint16(100));
    QCOMPARE(pnp.max, quint16(2000));
    QVERIFY(pnp.inverse);
    QVERIFY(pnp.on);
    boxes->clear();

    runWithProfile("checkProfileBtn", path);
    QTRY_VERIFY(checkDialog());
    QCOMPARE(checkDialog()->findChild<QLabel *>(QStringLiteral("checkVerdict"))->text(),
             QStringLiteral("检查通过"));

    const QString report = rig->path(QStringLiteral("report.pdf"));
    const std::optional<FileDialogSeen> seen = answerFileDialog(
        checkDialog()->findChild<QPushButton *>(QStringLiteral("saveReportBtn")), report);
    QVERIFY(seen);
    QVERIFY2(seen->selectedFiles.value(0).contains(QStringLiteral("lx40k-report-S00042-")),
             qPrintable(seen->selectedFiles.value(0)));
    QVERIFY(boxes->waitForBoxes(1));
    QCOMPARE(boxes->boxes.at(0).icon, QMessageBox::Information);
    QFile written(report);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(5), QByteArray("%PDF-"));
}

void TestCommissioningPanel::applyStopsAtFailure_data()
{
    QTest::addColumn<bool>("refuse"); // else the sensor does not answer
    QTest::addColumn<QString>("why");
    QTest::newRow("refused") << true << QStringLiteral("传感器拒绝");
    QTest::newRow("no answer") << false << QStringLiteral("无应答");
}

// The PNP window's set fails: what came before is applied, nothing after it goes out, and the
// box says which step stopped it and why.
void TestCommissioningPanel::applyStopsAtFailure()
{
    QFETCH(bool, refuse);
    QFETCH(QString, why);

    ConfirmedSetup setup;
    setup.divider = 1999;
    setup.outputs[ConfirmedSetup::PNP] = {true, false, 100, 2000};
    setup.outputs[ConfirmedSetup::NPN] = {true, true, 50, 60};
    const QString path =
        writeProfile(QStringLiteral("apply.json"), profile::toJson({setup, QString(), QString()}));
    if (refuse)
        rig->sim->model().setRefusedCommands({0x42});
    else
        rig->sim->model().setSilentTo({0x42});
    rig->openLink();

    runWithProfile("applyProfileBtn", path);
    QVERIFY(boxes->waitForBoxes(2));
    rig->settleWorker();
    QCOMPARE(boxes->boxes.size(), 2);
    QCOMPARE(boxes->boxes.at(0).icon, QMessageBox::Question);
    const MessageBoxCatcher::Box summary = boxes->boxes.at(1);
    QCOMPARE(summary.title, applyTitle);
    QCOMPARE(summary.icon, QMessageBox::Warning);
    QVERIFY2(summary.text.startsWith(
                 QStringLiteral(
                     "已应用：\n  分频因子 1999\n  PNP输出打开\n  PNP距离区间同向\n\n在此停止：\n  "
                     "PNP距离区间 [ 100 ] - [ 2000 ]CM：") +
                 why),
             qPrintable(summary.text));
    QVERIFY2(summary.text.contains(QStringLiteral("未发送：\n  NPN输出打开\n  NPN距离区间反向\n  "
                                                  "NPN距离区间 [ 50 ] - [ 60 ]CM")),
             qPrintable(summary.text));
    QCOMPARE(commandBytesOnLine(), QStringList({"0B", "40", "41", "42"}));
    QCOMPARE(rig->sim->model().divider(), quint16(1999));
    QVERIFY(!rig->sim->model().output(SensorModel::Npn).on);
}

void TestCommissioningPanel::badFileSendsNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // in the window's Chinese, the input checks' own included

    const QByteArray head = R"({"format": "lx40k-profile", "version": 1, )";
    QTest::newRow("not JSON") << "applyProfileBtn" << QByteArray("divider=999\n")
                              << QStringLiteral("文件不是 JSON：非法的值（第 1 个字符）。");
    QTest::newRow("newer version")
        << "applyProfileBtn" << QByteArray(R"({"format": "lx40k-profile", "version": 2})")
        << QStringLiteral("\"version\" 为 2：配置文件比本程序新，本程序读取版本 1。");
    QTest::newRow("divider out of range")
        << "applyProfileBtn" << head + R"("divider": 50000})"
        << QStringLiteral("\"divider\" 被拒绝：分频因子超过阈值,可设置范围:[ 199 - 49999 ]");
    QTest::newRow("divider a text")
        << "applyProfileBtn" << head + R"("divider": "999"})"
        << QStringLiteral("\"divider\" 必须是从 0 起的整数，不能是 \"999\"。");
    QTest::newRow("window with one end")
        << "applyProfileBtn" << head + R"("outputs": {"PNP": {"min": 100}}})"
        << QStringLiteral("\"outputs.PNP\" 有 \"min\" 而没有 \"max\"：距离区间须有两端。");
    QTest::newRow("check, window beyond the range")
        << "checkProfileBtn" << head + R"("outputs": {"NPN": {"min": 0, "max": 20501}}})"
        << QStringLiteral("\"outputs.NPN\" 被拒绝：输入值超过阈值 [ 20500 ]");
}

// A refused file is told with its reason before anything goes out: the next single read is the
// first frame the sensor sees.
void TestCommissioningPanel::badFileSendsNothing()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    const QString path = writeProfile(QStringLiteral("bad.json"), content);
    QCOMPARE(profile::load(path).error, reason);
    rig->openLink();
    QVERIFY(answerFileDialog(button(control.toLatin1().constData()), path));
    QVERIFY(boxes->waitForBoxes(1));
    QCOMPARE(boxes->boxes.at(0).icon, QMessageBox::Warning);
    QCOMPARE(boxes->boxes.at(0).text,
             QStringLiteral("配置文件被拒绝，未向传感器发送任何命令。\n%1\n%2").arg(path, reason));
    QVERIFY(!checkDialog());

    clickForBox("readSerialNumberBtn");
    QCOMPARE(boxes->boxes.size(), 2);
    QCOMPARE(commandBytesOnLine(), QStringList({"0D"}));
}

QTEST_MAIN(TestCommissioningPanel)
#include "tst_commissioningpanel.moc"
