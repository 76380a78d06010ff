#include "filedialog.h"
#include "results/plottrace.h"
#include "results/plotwidget.h"
#include "window/widget.h"
#include "windowrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>
#include <numeric>
#include <optional>

namespace {
const QString notWrittenQuestion =
    QStringLiteral("自动保存有 %1 行数据未能写入文件。请选择其他文件夹保存，或者丢弃。");
const QString pathWarning = QStringLiteral("定时保存时路径存在问题，请检查路径！");
const QString noFolderText = QStringLiteral("请先设置文件保存路径");

// Readings the simulator has not sent before, count of them.
QVector<int> freshReadings(int &next, int count)
{
    QVector<int> readings;
    for (int i = 0; i < count; ++i)
        readings << next++;
    return readings;
}
// The readings of a history file, -1 for a line of another shape.
QVector<int> fileReadings(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {-2};
    QVector<int> readings;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        bool number = false;
        const int reading = line.mid(line.indexOf(')') + 1).trimmed().toInt(&number);
        readings << (line.startsWith('(') && number ? reading : -1);
    }
    return readings;
}

// Answers the dialogs of the exit, one step each, in order, as the operator does: a click on
// the question's button of that text, or the folder picked in the folder dialog ("" cancels it).
// What each message box said is kept.
class ExitDialogs : public QObject
{
public:
    struct Step
    {
        enum Kind { Button, Folder } kind;
        QString value;
    };

    explicit ExitDialogs(QVector<Step> steps) : steps(std::move(steps))
    {
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, &ExitDialogs::answer);
        poll.start();
    }

    QStringList texts;
    QStringList unexpected;

private:
    void answer()
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            if (!widget->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                texts << box->text();
                const Step step = next(Step::Button);
                QAbstractButton *chosen = nullptr;
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == step.value)
                        chosen = button;
                if (!chosen) {
                    unexpected
                        << QStringLiteral("no button %1 in: %2").arg(step.value, box->text());
                    box->done(0);
                    return;
                }
                QTest::mouseClick(chosen, Qt::LeftButton);
                return;
            }
            if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
                const Step step = next(Step::Folder);
                if (step.value.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(step.value);
                static_cast<QDialog *>(dialog)->accept();
                return;
            }
        }
    }
    Step next(Step::Kind kind)
    {
        if (steps.isEmpty() || steps.first().kind != kind) {
            unexpected << QStringLiteral("dialog of kind %1 not expected").arg(int(kind));
            // Discards, so that the exit ends.
            return {Step::Button, QStringLiteral("丢弃")};
        }
        return steps.takeFirst();
    }

    QVector<Step> steps;
    QTimer poll;
};

} // namespace

Q_DECLARE_METATYPE(QVector<ExitDialogs::Step>)

// Timed saving in the whole window: the operator's clicks on the check box and the folder
// dialog, readings from the simulated sensor, the window's own once-a-second clock, real files
// and the boxes. The session's steps one by one are in tst_timedsavesession.
class TestTimedSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tickWithoutFolder();
    void operatorTicksAgainAfterChoosingAFolder_data();
    void operatorTicksAgainAfterChoosingAFolder();
    void choosingAFolder();
    void linkCloseWritesAndOpenResumes_data();
    void linkCloseWritesAndOpenResumes();
    void oneWarningAtATime();
    void exitWritesWhatWaits_data();
    void exitWritesWhatWaits();
    void closingAsksAboutLinesNotWritten_data();
    void closingAsksAboutLinesNotWritten();
    void saveRightAfterDisconnectHoldsEveryReading();

private:
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(name); }
    QCheckBox *checkBox() const { return window->findChild<QCheckBox *>("TimingSaveBox"); }
    // A click on the box's indicator, or the space key with the box in focus.
    void operateCheckBox(bool byKey = false)
    {
        QCheckBox *box = checkBox();
        if (byKey) {
            QTest::keyClick(box, Qt::Key_Space);
            return;
        }
        WindowRig::clickIndicator(box);
    }
    void chooseFolder()
    {
        QVERIFY(answerFileDialog(button("setSaveDirBtn"), folder));
        QCOMPARE(window->findChild<QLabel *>("saveHistPath")->text(), folder);
    }
    void startSaving(int secondsPerFile)
    {
        window->findChild<QSpinBox *>("saveTimerSet")->setValue(secondsPerFile);
        operateCheckBox();
        QVERIFY(checkBox()->isChecked());
        QVERIFY(rig->saveClockTicks(folder));
    }
    void openLink(const QString &port) { rig->openLink(port); }
    // The simulator sends the readings; waits until the window has counted them all.
    void stream(const QVector<int> &readings)
    {
        rig->stream(readings, 1000);
        sent += readings.size();
        QTRY_COMPARE(rig->counted(), sent);
    }
    // The test answers the boxes itself for a while; then the rig's catcher takes them again.
    void answerBoxesHere()
    {
        rig->boxes.reset();
        boxes = nullptr;
    }
    void catchBoxesAgain()
    {
        rig->boxes = std::make_unique<MessageBoxCatcher>();
        boxes = rig->boxes.get();
    }
    void expectPathWarnings()
    {
        QVERIFY(boxes->waitForBoxes(1));
        for (const MessageBoxCatcher::Box &box : qAsConst(boxes->boxes)) {
            QCOMPARE(box.title, QStringLiteral("提示"));
            QCOMPARE(box.text, pathWarning);
            QCOMPARE(box.icon, QMessageBox::Warning);
        }
    }

    int nextReading = 1000;
    qint64 sent = 0;
    QString folder;
    std::unique_ptr<WindowRig> rig;
    SimServer *sim = nullptr;
    MessageBoxCatcher *boxes = nullptr;
    Widget *window = nullptr;
};

void TestTimedSave::init()
{
    rig = std::make_unique<WindowRig>();
    folder = rig->path(QStringLiteral("自动 保存"));
    QVERIFY(QDir().mkdir(folder));
    rig->startSimulator();
    sent = 0;
    rig->openWindow();
    sim = rig->sim.get();
    boxes = rig->boxes.get();
    window = rig->window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestTimedSave::cleanup()
{
    rig.reset();
    sim = nullptr;
    boxes = nullptr;
    window = nullptr;
}

void TestTimedSave::tickWithoutFolder()
{
    operateCheckBox();
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(boxes->boxes[0].text, noFolderText);
    QCOMPARE(boxes->boxes[0].icon, QMessageBox::Information);
    QVERIFY(!boxes->boxes[0].hasParent);
    QTRY_VERIFY(!checkBox()->isChecked());
    // Nor does a folder chosen now start it.
    chooseFolder();
    QVERIFY(rig->saveClockStopped(folder));
    // Readings that come now are not kept for a save, not even the last one at exit.
    openLink(sim->portName());
    stream(freshReadings(nextReading, 50));
    window->shutdown();
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QStringList files = QDir().entryList(QDir::Files);
    files.removeAll("setting.ini");
    QCOMPARE(files, QStringList());
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestTimedSave::operatorTicksAgainAfterChoosingAFolder_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("mouse") << false;
    QTest::newRow("space key") << true;
}

void TestTimedSave::operatorTicksAgainAfterChoosingAFolder()
{
    QFETCH(bool, byKey);
    operateCheckBox(byKey);
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].text, noFolderText);
    QTRY_VERIFY(!checkBox()->isChecked());
    chooseFolder();
    openLink(sim->portName());
    window->findChild<QSpinBox *>("saveTimerSet")->setValue(1); // a new file at every tick
    operateCheckBox(byKey);
    QVERIFY(checkBox()->isChecked());
    QVERIFY(rig->saveClockTicks(folder));
    const QVector<int> readings = freshReadings(nextReading, 200);
    stream(readings);
    // The window's own once-a-second clock writes them, into the chosen folder.
    QTRY_COMPARE(savedReadings(folder), readings);
    operateCheckBox(byKey);
    QVERIFY(!checkBox()->isChecked());
    QVERIFY(rig->saveClockStopped(folder));
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestTimedSave::choosingAFolder()
{
    const auto stored = [] {
        return QSettings("setting.ini", QSettings::IniFormat)
            .value("globalSetting/autoSaveDir")
            .toString();
    };
    QLabel *label = window->findChild<QLabel *>("saveHistPath");
    QPushButton *chooser = button("setSaveDirBtn");

    std::optional<FileDialogSeen> seen = answerFileDialog(chooser, QString()); // cancelled
    QVERIFY(seen);
    QCOMPARE(seen->title, QStringLiteral("请选择保存文件夹路径."));
    QCOMPARE(seen->directory, QDir::currentPath());
    QVERIFY(seen->options.testFlag(QFileDialog::ShowDirsOnly));
    QCOMPARE(label->text(), QString());
    QCOMPARE(stored(), QString());

    QVERIFY(answerFileDialog(chooser, folder));
    QCOMPARE(label->text(), folder);
    QCOMPARE(stored(), folder);

    seen = answerFileDialog(chooser, QString());
    QVERIFY(seen);
    QCOMPARE(seen->directory, folder);
    QCOMPARE(label->text(), folder);
    QCOMPARE(stored(), folder);
}

void TestTimedSave::linkCloseWritesAndOpenResumes_data()
{
    QTest::addColumn<bool>("lost");
    QTest::newRow("link closed") << false;
    QTest::newRow("link lost") << true;
}

void TestTimedSave::linkCloseWritesAndOpenResumes()
{
    QFETCH(bool, lost);
    chooseFolder();
    openLink(sim->portName());
    startSaving(1);
    const QVector<int> before = freshReadings(nextReading, 300);
    stream(before);

    QSignalSpy returned(sim, &SimServer::returned);
    if (lost) {
        sim->vanish();
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->boxes[0].text, QStringLiteral("串口连接已断开，请检查设备后重新连接"));
    } else {
        QTest::mouseClick(button("closePortBtn"), Qt::LeftButton);
    }
    QTRY_VERIFY(button("openPortBtn")->isEnabled());
    QVERIFY(rig->saveClockStopped(folder));
    QVERIFY(checkBox()->isChecked());
    // Written with the close, not by a later tick: the clock has stopped.
    QTRY_COMPARE(savedReadings(folder), before);

    if (lost) {
        sim->comeBack();
        QCOMPARE(returned.count(), 1);
    }
    openLink(lost ? returned.at(0).at(0).toString() : sim->portName());
    QVERIFY(rig->saveClockTicks(folder));
    QVERIFY(checkBox()->isChecked());
    // The clock runs again and carries on with the series.
    const QVector<int> after = freshReadings(nextReading, 300);
    stream(after);
    QTRY_COMPARE(savedReadings(folder), before + after);
    QCOMPARE(boxes->boxes.size(), lost ? 1 : 0);
}

void TestTimedSave::oneWarningAtATime()
{
    // The operator leaves the first warning on screen while the writes keep failing (it is closed
    // once two more writes have been asked for under it: a clock stopped by the box never gets
    // there); no box comes on top of it, and the next failure after it is closed shows the next
    // one.
    chooseFolder();
    startSaving(1);
    answerBoxesHere();
    QSignalSpy writes(window, &Widget::sendSaveFile_signal);
    QMessageBox *first = nullptr;
    int writesWhenFirstShown = 0;
    QList<MessageBoxCatcher::Box> seen;
    int mostAtOnce = 0;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        QList<QMessageBox *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                shown << box;
        mostAtOnce = qMax(mostAtOnce, int(shown.size()));
        for (QMessageBox *box : qAsConst(shown)) {
            if (box == first) {
                if (writes.size() < writesWhenFirstShown + 2)
                    continue;
                first = nullptr; // the next box may take its place in memory
                box->done(QMessageBox::Ok);
                continue;
            }
            seen.append(
                {box->windowTitle(), box->text(), box->icon(), box->parentWidget() != nullptr});
            if (seen.size() > 1) {
                box->done(QMessageBox::Ok);
                continue;
            }
            first = box;
            writesWhenFirstShown = writes.size();
        }
    });
    watch.start();
    const QString away = rig->path("away");
    QVERIFY(QDir().rename(folder, away));
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 30000);
    QCOMPARE(mostAtOnce, 1);
    for (const MessageBoxCatcher::Box &box : qAsConst(seen)) {
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.text, pathWarning);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(!box.hasParent);
    }
    watch.stop();
    catchBoxesAgain();
    QVERIFY(QDir().rename(away, folder));
}

void TestTimedSave::exitWritesWhatWaits_data()
{
    QTest::addColumn<bool>("failedBefore");
    QTest::addColumn<bool>("untickedBefore");
    QTest::newRow("collected lines") << false << false;
    QTest::newRow("lines of a failed tick") << true << false;
    QTest::newRow("failed, then box unticked") << true << true;
}

void TestTimedSave::exitWritesWhatWaits()
{
    QFETCH(bool, failedBefore);
    QFETCH(bool, untickedBefore);
    chooseFolder();
    openLink(sim->portName());
    startSaving(10);
    QVector<int> all = freshReadings(nextReading, 100);
    stream(all);
    QTRY_COMPARE(savedReadings(folder), all);
    const QString away = rig->path("away");
    if (failedBefore) {
        QVERIFY(QDir().rename(folder, away));
        const QVector<int> failed = freshReadings(nextReading, 100);
        stream(failed);
        all += failed;
        expectPathWarnings();
    }
    const QVector<int> collected = freshReadings(nextReading, 100);
    stream(collected);
    all += collected;
    if (untickedBefore) {
        operateCheckBox();
        QVERIFY(!checkBox()->isChecked());
    }
    if (failedBefore)
        QVERIFY(QDir().rename(away, folder));
    window->shutdown(); // also what closing the window and SIGINT / SIGTERM end in
    QCOMPARE(savedReadings(folder), all);
    if (failedBefore)
        expectPathWarnings();
    else
        QCOMPARE(boxes->boxes.size(), 0);
}

void TestTimedSave::closingAsksAboutLinesNotWritten_data()
{
    using Step = ExitDialogs::Step;
    QTest::addColumn<QVector<Step>>("steps");
    QTest::addColumn<bool>("savedElsewhere");
    QTest::addColumn<int>("questions");

    const Step save{Step::Button, QStringLiteral("另存到文件夹…")};
    const Step discard{Step::Button, QStringLiteral("丢弃")};
    const Step elsewhere{Step::Folder, QStringLiteral("elsewhere")};
    QTest::newRow("saved into another folder") << QVector<Step>{save, elsewhere} << true << 1;
    QTest::newRow("discarded") << QVector<Step>{discard} << false << 1;
    // A folder dialog cancelled, or a folder that cannot take the lines, asks again.
    QTest::newRow("dialog cancelled, then saved")
        << QVector<Step>{save, {Step::Folder, QString()}, save, elsewhere} << true << 2;
    QTest::newRow("folder fails, then saved")
        << QVector<Step>{save,
                         {Step::Folder, QStringLiteral("blocked")},
                         {Step::Button, QStringLiteral("OK")},
                         save,
                         elsewhere}
        << true << 2;
}

// The timed-save folder is gone when the operator closes the window: the lines its writer still
// holds are neither lost silently nor written without asking.
void TestTimedSave::closingAsksAboutLinesNotWritten()
{
    QFETCH(QVector<ExitDialogs::Step>, steps);
    QFETCH(bool, savedElsewhere);
    QFETCH(int, questions);
    chooseFolder();
    openLink(sim->portName());
    startSaving(10);
    const QVector<int> written = freshReadings(nextReading, 100);
    stream(written);
    QTRY_COMPARE(savedReadings(folder), written);
    QVERIFY(QDir().rename(folder, rig->path("away")));
    const QVector<int> notWritten = freshReadings(nextReading, 250);
    stream(notWritten);
    expectPathWarnings();
    // The folders the dialog may pick, relative to the working folder; "blocked" has a folder
    // where the series' file would go.
    const QString elsewhere = rig->path("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir().mkpath(rig->path("blocked/AutoSave0.txt")));
    for (ExitDialogs::Step &step : steps)
        if (step.kind == ExitDialogs::Step::Folder && !step.value.isEmpty())
            step.value = rig->path(step.value);

    answerBoxesHere(); // the dialogs are answered here, button by button
    ExitDialogs dialogs(steps);
    window->close();
    QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join('\n')));
    QCOMPARE(dialogs.texts.count(notWrittenQuestion.arg(notWritten.size())), questions);
    QCOMPARE(savedReadings(elsewhere), savedElsewhere ? notWritten : QVector<int>());
    QCOMPARE(savedReadings(rig->path("away")), written);
    catchBoxesAgain();
}

// The operator clicks 断开 amid the stream and saves at once: the manual file, the timed-save
// files and the labels agree, with every reading received.
void TestTimedSave::saveRightAfterDisconnectHoldsEveryReading()
{
    chooseFolder();
    const QString manualFile = rig->path("manual.txt");
    QVERIFY(answerFileDialog(button("setManualFileBtn"), manualFile));
    openLink(sim->portName());
    startSaving(1);
    QVector<int> ramp(400000);
    std::iota(ramp.begin(), ramp.end(), 0);
    sim->setReadingSequence(ramp);
    sim->setRate(18432);
    auto *counted = window->findChild<QLabel *>("HistoryData");
    QTRY_VERIFY_WITH_TIMEOUT(counted->text().toLongLong() > 20000, 20000);
    QTest::mouseClick(button("closePortBtn"), Qt::LeftButton);
    QTRY_VERIFY(button("openPortBtn")->isEnabled());
    // At once, before any tick: the ramp's last reading counted is the count less one, and the
    // chart's newest point and 当前距离 are that reading.
    const int lastCounted = int(counted->text().toLongLong() - 1);
    const QVector<QPointF> &chart = window->findChild<PlotWidget *>()->trace().points();
    QVERIFY(!chart.isEmpty());
    QCOMPARE(chart.last().y(), double(lastCounted));
    QCOMPARE(window->findChild<QLabel *>("currentDistance")->text().toInt(), lastCounted);
    QTest::mouseClick(button("saveBtn"), Qt::LeftButton);
    sim->setStreaming(false);

    const QVector<int> saved = fileReadings(manualFile);
    QVERIFY2(!saved.isEmpty() && saved.size() < ramp.size(),
             qPrintable(QString::number(saved.size())));
    COMPARE_READINGS(saved, ramp.mid(0, saved.size()));
    QCOMPARE(counted->text().toLongLong(), qint64(saved.size()));
    QCOMPARE(window->findChild<QLabel *>("currentDistance")->text().toInt(), saved.last());
    QTRY_COMPARE(savedReadings(folder), saved);
    QCOMPARE(boxes->boxes.size(), 0);
}

QTEST_MAIN(TestTimedSave)
#include "tst_timedsave.moc"
