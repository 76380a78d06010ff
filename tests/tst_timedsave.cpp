#include "testsupport.h"
#include "widget.h"
#include "widgetprobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {
enum class Fault { MovedAway, Removed, FileIsFifo };

const QString pathWarning = QStringLiteral("定时保存时路径存在问题，请检查路径！");

QByteArray linesText(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toLatin1() + '\n';
    return text;
}
} // namespace

Q_DECLARE_METATYPE(Fault)

// Timed saving into real files; the ticks are driven by calling the tick slot, and the
// writer's work is awaited through the files it writes and the boxes it causes.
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
    void rotation_data();
    void rotation();
    void appendAcrossUntickAndTick();
    void quickTickAndUntickLoseNothing();
    void folderVanishesAndComesBack_data();
    void folderVanishesAndComesBack();
    void oneWarningAtATime();
    void linkCloseWritesAndOpenResumes_data();
    void linkCloseWritesAndOpenResumes();
    void exitWritesWhatWaits_data();
    void exitWritesWhatWaits();

private:
    void chooseFolder(const QString &folder)
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), "chooseSaveDir", Q_ARG(QString, folder)));
    }
    // History lines as the statistics worker hands them to the window.
    void feed(const QStringList &lines)
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), "showResultMsgSlot",
                                          Q_ARG(QStringList, lines), Q_ARG(qint64, ++readings)));
    }
    void tick() { QVERIFY(QMetaObject::invokeMethod(window.get(), "saveHistDataTimetSlot")); }
    void linkResult(const QString &str, bool flag)
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), "sendLinkResSlot", Q_ARG(QString, str),
                                          Q_ARG(bool, flag)));
    }
    // Ticks the box with secondsPerFile in the spin box. Unless the clock keeps running, the
    // once-a-second timer is stopped at once, so that only the test's ticks count.
    void startSaving(int secondsPerFile, bool keepClock = false)
    {
        window->findChild<QSpinBox *>("saveTimerSet")->setValue(secondsPerFile);
        checkBox()->setChecked(true);
        if (!keepClock)
            WidgetProbe::saveTimer(*window).stop();
    }
    QCheckBox *checkBox() const { return window->findChild<QCheckBox *>("TimingSaveBox"); }
    QString series(int index) const
    {
        return folder + "/AutoSave" + QString::number(index) + ".txt";
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll();
    }
    void expectPathWarnings(int count)
    {
        QVERIFY(boxes->waitForBoxes(count));
        QCOMPARE(boxes->boxes.size(), count);
        for (const MessageBoxCatcher::Box &box : qAsConst(boxes->boxes)) {
            QCOMPARE(box.title, QStringLiteral("提示"));
            QCOMPARE(box.text, pathWarning);
            QCOMPARE(box.icon, QMessageBox::Warning);
        }
    }

    qint64 readings = 0;
    QString startFolder;
    QString folder;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<MessageBoxCatcher> boxes;
    std::unique_ptr<Widget> window;
};

void TestTimedSave::init()
{
    startFolder = QDir::currentPath();
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    QVERIFY(QDir::setCurrent(work->path()));
    folder = work->filePath(QStringLiteral("自动 保存"));
    QVERIFY(QDir().mkdir(folder));
    boxes = std::make_unique<MessageBoxCatcher>();
    window = std::make_unique<Widget>();
}

void TestTimedSave::cleanup()
{
    window.reset();
    boxes.reset();
    QDir::setCurrent(startFolder);
    work.reset();
}

void TestTimedSave::tickWithoutFolder()
{
    checkBox()->setChecked(true);
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(boxes->boxes[0].text, QStringLiteral("请先设置文件保存路径"));
    QCOMPARE(boxes->boxes[0].icon, QMessageBox::Information);
    QTRY_VERIFY(!checkBox()->isChecked());
    feed({"a"});
    tick();
    window->shutdown();
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QStringList files = QDir().entryList(QDir::Files);
    files.removeAll("setting.ini");
    QCOMPARE(files, QStringList());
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
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCheckBox *box = checkBox();
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QPoint indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    const auto operate = [&] {
        if (byKey)
            QTest::keyClick(box, Qt::Key_Space);
        else
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator);
    };

    operate();
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].text, QStringLiteral("请先设置文件保存路径"));
    QTRY_VERIFY(!box->isChecked());
    chooseFolder(folder);
    operate();
    QVERIFY(box->isChecked());
    QVERIFY(WidgetProbe::saveTimer(*window).isActive());
    feed({"after the folder"});
    // The window's own once-a-second clock writes it.
    QTRY_COMPARE(contents(series(0)), QByteArray("after the folder\n"));
    operate();
    QVERIFY(!box->isChecked());
    QVERIFY(!WidgetProbe::saveTimer(*window).isActive());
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
    chooseFolder(QString()); // cancelled
    QCOMPARE(label->text(), QString());
    QCOMPARE(stored(), QString());
    chooseFolder(folder);
    QCOMPARE(label->text(), folder);
    QCOMPARE(stored(), folder);
    chooseFolder(QString());
    QCOMPARE(label->text(), folder);
}

void TestTimedSave::rotation_data()
{
    QTest::addColumn<int>("secondsPerFile");
    QTest::addColumn<int>("ticks");
    QTest::newRow("one second") << 1 << 5;
    QTest::newRow("ten seconds") << 10 << 23;
}

void TestTimedSave::rotation()
{
    QFETCH(int, secondsPerFile);
    QFETCH(int, ticks);
    chooseFolder(folder);
    startSaving(secondsPerFile);
    QList<QStringList> expected;
    for (int t = 0; t < ticks; ++t) {
        const QString line =
            QString("(2024-05-06 07:08:%1)     %2").arg(t % 60, 2, 10, QChar('0')).arg(t);
        feed({line});
        tick();
        if (t % secondsPerFile == 0)
            expected.append(QStringList());
        expected.last().append(line);
    }
    QTRY_COMPARE(contents(series(expected.size() - 1)), linesText(expected.last()));
    QStringList names;
    for (int n = 0; n < expected.size(); ++n) {
        QCOMPARE(contents(series(n)), linesText(expected[n]));
        names << QString("AutoSave%1.txt").arg(n);
    }
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    names.sort();
    QCOMPARE(files, names);
    QCOMPARE(boxes->boxes.size(), 0);
}

void TestTimedSave::appendAcrossUntickAndTick()
{
    chooseFolder(folder);
    startSaving(10);
    feed({"a1", "a2"});
    tick();
    feed({"b1"}); // collected, not yet ticked: written when the box is unticked
    checkBox()->setChecked(false);
    feed({"not saved"}); // arrives while the box is unticked
    tick();
    startSaving(10);
    feed({"c1"});
    tick();
    QTRY_COMPARE(contents(series(0)), QByteArray("a1\na2\nb1\nc1\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"AutoSave0.txt"});
}

void TestTimedSave::quickTickAndUntickLoseNothing()
{
    chooseFolder(folder);
    QStringList all;
    for (int round = 0; round < 20; ++round) {
        checkBox()->setChecked(true);
        const QString line = QString("line %1").arg(round);
        feed({line});
        all << line;
        if (round % 3 == 0)
            tick();
        checkBox()->setChecked(false);
    }
    QTRY_COMPARE(contents(series(0)), linesText(all));
    QCOMPARE(boxes->boxes.size(), 0);
}

void TestTimedSave::folderVanishesAndComesBack_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("secondsPerFile");
    QTest::newRow("moved away and back") << Fault::MovedAway << 10;
    QTest::newRow("removed and recreated") << Fault::Removed << 10;
    QTest::newRow("moved away and back, a file a second") << Fault::MovedAway << 1;
    QTest::newRow("removed and recreated, a file a second") << Fault::Removed << 1;
    // A FIFO would hold the writer until someone reads it.
    QTest::newRow("file replaced by a FIFO") << Fault::FileIsFifo << 10;
}

void TestTimedSave::folderVanishesAndComesBack()
{
    QFETCH(Fault, fault);
    QFETCH(int, secondsPerFile);
    chooseFolder(folder);
    startSaving(secondsPerFile);
    // The lines of each tick; tick t belongs to file t / secondsPerFile.
    const QList<QStringList> ticks = {{"l1"}, {"l2", "l3"}, {}, {"l4"}, {"l5"}, {"l6"}};
    const int faultFrom = 1;
    const int faultUntil = 4;
    const QString away = work->filePath("away");
    for (int t = 0; t < ticks.size(); ++t) {
        if (t == faultFrom) {
            QTRY_COMPARE(contents(series(0)), QByteArray("l1\n"));
            switch (fault) {
            case Fault::MovedAway:
                QVERIFY(QDir().rename(folder, away));
                break;
            case Fault::Removed:
                QVERIFY(QDir(folder).removeRecursively());
                break;
            case Fault::FileIsFifo:
                QVERIFY(QFile::remove(series(0)));
                QCOMPARE(::mkfifo(QFile::encodeName(series(0)).constData(), 0600), 0);
                break;
            }
        }
        if (t == faultUntil) {
            switch (fault) {
            case Fault::MovedAway:
                QVERIFY(QDir().rename(away, folder));
                break;
            case Fault::Removed:
                QVERIFY(QDir().mkdir(folder));
                break;
            case Fault::FileIsFifo:
                QVERIFY(QFile::remove(series(0)));
                break;
            }
        }
        feed(ticks[t]);
        tick();
        if (t >= faultFrom && t < faultUntil)
            expectPathWarnings(t - faultFrom + 1); // a second without readings fails too
    }

    // Every file holds the lines of its own seconds, those that waited included.
    QMap<int, QByteArray> expected;
    for (int t = 0; t < ticks.size(); ++t)
        if (!ticks[t].isEmpty() && (t >= faultFrom || fault == Fault::MovedAway))
            expected[t / secondsPerFile] += linesText(ticks[t]);
    QTRY_COMPARE(contents(series(expected.lastKey())), expected.last());
    QStringList names;
    for (auto file = expected.cbegin(); file != expected.cend(); ++file) {
        QCOMPARE(contents(series(file.key())), file.value());
        names << QString("AutoSave%1.txt").arg(file.key());
    }
    names.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), names);
    QCOMPARE(boxes->boxes.size(), faultUntil - faultFrom);
}

void TestTimedSave::oneWarningAtATime()
{
    // The operator leaves the first warning on screen while more failures arrive (one of them
    // with lines lost to the bound); closing it shows one more box with the count, no more.
    boxes.reset();
    QMessageBox *first = nullptr;
    QStringList texts;
    int mostAtOnce = 0;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        QList<QMessageBox *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                shown << box;
        mostAtOnce = qMax(mostAtOnce, int(shown.size()));
        for (QMessageBox *box : shown) {
            if (box == first)
                continue;
            texts << box->text();
            if (first || texts.size() > 1) {
                box->done(QMessageBox::Ok);
                continue;
            }
            first = box;
            for (int dropped : {0, 4, 3})
                QMetaObject::invokeMethod(window.get(), "timedSaveFailedSlot", Qt::QueuedConnection,
                                          Q_ARG(QString, series(0)), Q_ARG(int, dropped));
            QMetaObject::invokeMethod(
                this,
                [&first] {
                    first->done(QMessageBox::Ok);
                    first = nullptr;
                },
                Qt::QueuedConnection);
        }
    });
    watch.start();
    QMetaObject::invokeMethod(window.get(), "timedSaveFailedSlot", Qt::QueuedConnection,
                              Q_ARG(QString, series(0)), Q_ARG(int, 0));
    QTRY_COMPARE(texts.size(), 2);
    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(texts[0], pathWarning);
    QVERIFY2(texts[1].startsWith(pathWarning) && texts[1].contains(" 7 "), qPrintable(texts[1]));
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
    chooseFolder(folder);
    linkResult("open", true);
    startSaving(1, true);
    feed({"before close"});
    if (lost)
        QVERIFY(QMetaObject::invokeMethod(window.get(), "linkLostSlot"));
    else
        linkResult("close", true);
    QVERIFY(!WidgetProbe::saveTimer(*window).isActive());
    QTRY_COMPARE(contents(series(0)), QByteArray("before close\n"));
    tick();
    tick();         // now at AutoSave1.txt
    feed({"late"}); // still on its way when the link closed
    linkResult("open", true);
    QVERIFY(WidgetProbe::saveTimer(*window).isActive());
    QVERIFY(checkBox()->isChecked());
    // The clock runs again and carries on with the series, nothing collected thrown away.
    QTRY_COMPARE(contents(series(2)), QByteArray("late\n"));
    QCOMPARE(contents(series(0)), QByteArray("before close\n"));
    QCOMPARE(contents(series(1)), QByteArray());
    QCOMPARE(boxes->boxes.size(), lost ? 1 : 0);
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
    chooseFolder(folder);
    startSaving(10);
    feed({"a"});
    tick();
    QTRY_COMPARE(contents(series(0)), QByteArray("a\n"));
    const QString away = work->filePath("away");
    if (failedBefore) {
        QVERIFY(QDir().rename(folder, away));
        feed({"b"});
        tick();
        expectPathWarnings(1);
    }
    feed({"c"});
    if (untickedBefore) {
        checkBox()->setChecked(false);
        expectPathWarnings(2);
    }
    if (failedBefore)
        QVERIFY(QDir().rename(away, folder));
    window->shutdown(); // also what closing the window and SIGINT / SIGTERM end in
    QCOMPARE(contents(series(0)), QByteArray(failedBefore ? "a\nb\nc\n" : "a\nc\n"));
}

QTEST_MAIN(TestTimedSave)
#include "tst_timedsave.moc"
