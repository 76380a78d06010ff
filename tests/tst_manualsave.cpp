/*
 * Drives the window's manual save through its own widgets: the file dialog is answered, the
 * history list filled and the save button clicked. Results are then read back from the file on
 * disk, the list, the path label, setting.ini and the caught message boxes. setting.ini and bare
 * file names are relative, so the tests depend on the temporary working folder that is entered
 * before the window is built. A name is chosen before saving in every test but the one for a
 * missing name. The failure test puts a fault in place between choosing and saving, then lifts it
 * and saves again.
 */
#include "filedialog.h"
#include "filesizelimit.h"
#include "results/historyview.h"
#include "testsupport.h"
#include "window/widget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {
// Each value needs a case in both switches of failedSaveKeepsTheHistory: one puts the fault in
// place, the other lifts it.
enum class Fault { FolderMissing, DiskFull, NameIsFolder, NameIsFifo };

const char pathKey[] = "globalSetting/manualFileSavePath";
// show() cuts these lines by position: the time is the 19 characters from index 1, and the reading
// starts at index 26, after the bracket and five spaces. Two lines share a second, so equal times
// must stay separate lines in order.
const QStringList threeLines = {"(2024-05-06 07:08:09)     1200", "(2024-05-06 07:08:09)     1201",
                                "(2024-05-06 07:08:10)     16777215"};
} // namespace

// Lets a Fault travel through the test table as a QVariant. The macro has to stand at global
// scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

// The manual save writes into real files in a temporary working folder; the operator picks the
// name in the window's file dialog and clicks the save button.
class TestManualSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choosingAFile();
    void savesUnderTheNamingRule_data();
    void savesUnderTheNamingRule();
    void writesTheHistoryExactly();
    void writesEveryReadingHeld();
    void savingTwice();
    void listFollowsAgainAfterSave();
    void emptyHistory();
    void noFileChosen();
    void failedSaveKeepsTheHistory_data();
    void failedSaveKeepsTheHistory();

private:
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(name); }
    // The dialog's answer: the name, or cancelled when it is empty.
    std::optional<FileDialogSeen> choose(const QString &name)
    {
        // An empty name must stay empty to mean cancelled; at() would turn it into the working
        // folder's path. A path that is already absolute passes through at() unchanged.
        return answerFileDialog(button("setManualFileBtn"), name.isEmpty() ? name : at(name));
    }
    void save() { QTest::mouseClick(button("saveBtn"), Qt::LeftButton); }
    // The dialog answers with whole paths.
    static QString at(const QString &name) { return QDir::current().absoluteFilePath(name); }
    // The readings of history lines, shown as the result panel's tick shows them.
    void show(const QStringList &lines)
    {
        ReadingBatch batch;
        for (const QString &line : lines) {
            const QDateTime time = QDateTime::fromString(line.mid(1, 19), "yyyy-MM-dd hh:mm:ss");
            // The half second checks that milliseconds are cut, not rounded: 07:08:09.500 must
            // still be written as 07:08:09.
            batch.append({time.toMSecsSinceEpoch() + 500, line.mid(26).toInt()});
        }
        history()->appendReadings(batch);
    }
    HistoryView *history() const { return window->findChild<HistoryView *>("resultHistory"); }
    QStringList historyLines() const
    {
        QStringList lines;
        for (int row = 0; row < history()->model()->rowCount(); ++row)
            lines << history()->model()->index(row, 0).data().toString();
        return lines;
    }
    QString label() const { return window->findChild<QLabel *>("manualFilePath")->text(); }
    static QString stored()
    {
        // The relative name resolves against the working folder of the moment. A key that was
        // never stored reads as an empty string.
        return QSettings("setting.ini", QSettings::IniFormat).value(pathKey).toString();
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll();
    }

    // The folder to go back to, so that the temporary one is no longer the working folder when it
    // is removed.
    QString startFolder;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<MessageBoxCatcher> boxes;
    std::unique_ptr<Widget> window;
};

void TestManualSave::init()
{
    startFolder = QDir::currentPath();
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    QVERIFY(QDir::setCurrent(work->path()));
    // The catcher comes before the window, so a box opened during construction would be caught
    // too.
    boxes = std::make_unique<MessageBoxCatcher>();
    window = std::make_unique<Widget>();
}

void TestManualSave::cleanup()
{
    // The window goes first, while its working folder and the catcher still exist.
    window.reset();
    boxes.reset();
    QDir::setCurrent(startFolder);
    work.reset();
}

void TestManualSave::choosingAFile()
{
    // With no name stored yet, the dialog opens in the working folder, and cancelling leaves label
    // and setting empty.
    std::optional<FileDialogSeen> seen = choose(QString()); // cancelled
    QVERIFY(seen);
    QCOMPARE(seen->title, QStringLiteral("保存文件名"));
    QCOMPARE(seen->directory, QDir::currentPath());
    QCOMPARE(label(), QString());
    QCOMPARE(stored(), QString());

    QVERIFY(QDir().mkdir(QStringLiteral("记录")));
    const QString name = work->filePath(QStringLiteral("记录/运行 记录.txt"));
    QVERIFY(choose(name));
    QCOMPARE(label(), name);
    QCOMPARE(stored(), name);
    // The dialog opens where the chosen name is.
    seen = choose(QString());
    QVERIFY(seen);
    QCOMPARE(seen->directory, work->filePath(QStringLiteral("记录")));
    QCOMPARE(label(), name);
    QCOMPARE(stored(), name);
    // Choosing only records the name; no file appears before a save.
    QVERIFY(!QFile::exists(name));
}

void TestManualSave::savesUnderTheNamingRule_data()
{
    // The rule these rows pin down: a name ending in the lower-case letters txt is kept, with or
    // without a dot, and any other name gets .txt added. So mytxt stays, while data.TXT becomes
    // data.TXT.txt.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("txt kept") << "data.txt"
                              << "data.txt";
    QTest::newRow("no suffix") << "data"
                               << "data.txt";
    QTest::newRow("upper case suffix") << "data.TXT"
                                       << "data.TXT.txt";
    QTest::newRow("txt without dot") << "mytxt"
                                     << "mytxt";
    QTest::newRow("spaces and non-ASCII")
        << QStringLiteral("测量 数据/第 1 次") << QStringLiteral("测量 数据/第 1 次.txt");
}

void TestManualSave::savesUnderTheNamingRule()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // The folder has to exist before the save. For a bare name the path is "." and nothing is
    // created.
    QVERIFY(QDir().mkpath(QFileInfo(chosen).path()));
    QVERIFY(choose(chosen));
    show(threeLines);
    save();
    QCOMPARE(boxes->boxes.size(), 0);
    QCOMPARE(contents(written), threeLines.join('\n').toLatin1() + '\n');
    if (chosen != written)
        QVERIFY(!QFile::exists(chosen));
    // After a save the label and the setting hold the name written, not the one chosen: data has
    // become data.txt.
    QCOMPARE(label(), at(written));
    QCOMPARE(stored(), at(written));
    QCOMPARE(historyLines(), QStringList());
}

void TestManualSave::writesTheHistoryExactly()
{
    QVERIFY(choose(work->filePath("golden.txt")));
    show(threeLines);
    save();
    // The bytes are spelled out here rather than built from threeLines, so spacing and line ends
    // are checked independently of the helpers.
    QCOMPARE(contents(work->filePath("golden.txt")),
             QByteArray("(2024-05-06 07:08:09)     1200\n"
                        "(2024-05-06 07:08:09)     1201\n"
                        "(2024-05-06 07:08:10)     16777215\n"));
}

// A full history, filled faster than any tick could have shown text lines: every reading it holds
// is written, the oldest first, and the history is empty afterwards.
void TestManualSave::writesEveryReadingHeld()
{
    const qint64 start = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)).toMSecsSinceEpoch();
    ReadingBatch batch;
    // The history holds 600000 readings, so of these 600100 the oldest 100 drop out, and line i of
    // the file is reading 100 + i.
    for (int n = 0; n < 600100; ++n)
        batch.append({start + n * 3, n});
    // Two batches make the overflow happen on a list already in use: 1000 readings, then 599100
    // more, which is 100 too many.
    history()->appendReadings(batch.mid(0, 1000));
    history()->appendReadings(batch.mid(1000));
    choose("full.txt");
    save();
    QCOMPARE(boxes->boxes.size(), 0);
    QCOMPARE(historyLines(), QStringList());

    const QList<QByteArray> lines = contents("full.txt").split('\n');
    // Splitting after the final newline yields one extra, empty element.
    QCOMPARE(lines.size(), 600000 + 1);
    QCOMPARE(lines.last(), QByteArray());
    // At 3 ms apart the readings span about 1800 seconds, so keeping one formatted prefix per
    // second avoids 600000 date conversions.
    QHash<qint64, QByteArray> prefixOfSecond;
    for (int i = 0; i < 600000; ++i) {
        const Reading &reading = batch.at(100 + i);
        QByteArray &prefix = prefixOfSecond[reading.arrivalMs / 1000];
        if (prefix.isEmpty())
            prefix = QDateTime::fromMSecsSinceEpoch(reading.arrivalMs)
                         .toString("(yyyy-MM-dd hh:mm:ss)     ")
                         .toLatin1();
        QCOMPARE(lines.at(i), prefix + QByteArray::number(reading.distance));
    }
}

void TestManualSave::savingTwice()
{
    // An existing longer file is replaced, not patched.
    QFile old(work->filePath("data.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // 500 bytes against the 62 of the two lines saved below: without truncation, some x would
    // remain at the end.
    old.write(QByteArray(500, 'x'));
    old.close();

    QVERIFY(choose("data"));
    show(threeLines.mid(0, 2));
    save();
    QCOMPARE(contents("data.txt"), threeLines.mid(0, 2).join('\n').toLatin1() + '\n');
    show(threeLines.mid(2));
    save();
    // The first save emptied the history, so only the third line is left to write, and it replaces
    // the earlier text instead of being appended.
    QCOMPARE(contents("data.txt"), threeLines.at(2).toLatin1() + '\n');
    QCOMPARE(label(), at("data.txt"));
    // The second save starts from the name that already carries the suffix and must not add
    // another.
    QVERIFY(!QFile::exists("data.txt.txt"));
    QCOMPARE(boxes->boxes.size(), 0);
}

// The save empties the history the list shows: a list the operator held by clicking a line
// follows the newest line again afterwards, as after 清空.
void TestManualSave::listFollowsAgainAfterSave()
{
    // The scroll bar has a range only once the list is shown and laid out.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto readings = [](int from) {
        ReadingBatch batch;
        for (int n = from; n < from + 300; ++n)
            batch.append({0, n});
        return batch;
    };
    HistoryView *list = history();
    list->appendReadings(readings(0));
    const QScrollBar *bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // The oldest line, at the top: the save leaves the list where it was held.
    list->scrollToTop();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The bar staying at 0 while 300 more lines arrive proves the click took hold; otherwise the
    // check after the save would show nothing.
    list->appendReadings(readings(300));
    QCOMPARE(bar->value(), 0);

    QVERIFY(choose("held.txt"));
    save();
    QCOMPARE(boxes->boxes.size(), 0);
    QCOMPARE(historyLines(), QStringList());
    // The next tick comes once the list has taken in the empty history.
    QTRY_COMPARE(bar->maximum(), 0);
    list->appendReadings(readings(600));
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestManualSave::emptyHistory()
{
    QVERIFY(choose("empty.txt"));
    save();
    // No lines still give a file, holding just the final newline.
    QCOMPARE(contents("empty.txt"), QByteArray("\n"));
    QCOMPARE(boxes->boxes.size(), 0);
}

void TestManualSave::noFileChosen()
{
    show(threeLines);
    save();
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(boxes->boxes[0].text, QStringLiteral("请先设置文件保存路径"));
    QCOMPARE(boxes->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(historyLines(), threeLines);
    QStringList files = QDir().entryList(QDir::Files);
    // The settings file does not count; any other file would come from the save.
    files.removeAll("setting.ini");
    QCOMPARE(files, QStringList());
}

void TestManualSave::failedSaveKeepsTheHistory_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("chosen");
    // This name lacks the suffix, so the row also shows that a failed save leaves label and
    // setting at gone/data, without .txt.
    QTest::newRow("folder missing") << Fault::FolderMissing << "gone/data";
    // The disk fills while the new text is written over an earlier save.
    QTest::newRow("disk full") << Fault::DiskFull << "full.txt";
    QTest::newRow("name is a folder") << Fault::NameIsFolder << "folder.txt";
    // Opening a FIFO for writing waits for a reader.
    QTest::newRow("name is a FIFO") << Fault::NameIsFifo << "pipe.txt";
}

void TestManualSave::failedSaveKeepsTheHistory()
{
    QFETCH(Fault, fault);
    QFETCH(QString, chosen);
    const QByteArray earlier = "(2024-05-06 07:00:00)     900\n";
    // Chosen first: the dialog itself turns down a name that is a folder, or asks before one
    // that exists is replaced. The fault comes afterwards.
    QVERIFY(choose(chosen));
    std::unique_ptr<FileSizeLimit> limit;
    switch (fault) {
    case Fault::FolderMissing:
        break;
    case Fault::DiskFull: {
        QFile old(chosen);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(earlier);
        old.close();
        // The earlier text is 30 bytes, so the limit is 40, while the three new lines need 97: the
        // save cannot fit.
        limit = std::make_unique<FileSizeLimit>(earlier.size() + 10);
        break;
    }
    case Fault::NameIsFolder:
        QVERIFY(QDir().mkdir(chosen));
        break;
    case Fault::NameIsFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        break;
    }
    // Listed with the fault already in place, so a difference afterwards comes from the save.
    // Without QDir::System the listing leaves a FIFO out, which is why that one is checked
    // separately.
    const QStringList filesBefore = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    show(threeLines);
    save();
    // Lifted before the checks, so that the second save below can write in full.
    limit.reset();
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(boxes->boxes[0].text, QStringLiteral("文件保存失败，请检查路径"));
    QCOMPARE(boxes->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(historyLines(), threeLines);
    QCOMPARE(label(), at(chosen));
    QCOMPARE(stored(), at(chosen));
    // The earlier save is untouched, and nothing is left beside it.
    if (fault == Fault::DiskFull)
        QCOMPARE(contents(chosen), earlier);
    // Still there but not a regular file: the save has not replaced the FIFO.
    if (fault == Fault::NameIsFifo)
        QVERIFY(QFileInfo(chosen).exists() && !QFileInfo(chosen).isFile());
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesBefore);

    // Once the fault is gone the same lines are saved.
    switch (fault) {
    case Fault::FolderMissing:
        QVERIFY(QDir().mkdir("gone"));
        break;
    // The limit was already lifted right after the failed save.
    case Fault::DiskFull:
        break;
    case Fault::NameIsFolder:
        // rmdir takes only an empty folder, so this also fails if the save left something inside.
        QVERIFY(QDir().rmdir(chosen));
        break;
    case Fault::NameIsFifo:
        QVERIFY(QFile::remove(chosen));
        break;
    }
    save();
    // The catcher was not cleared: a total of one means the second save opened no box.
    QCOMPARE(boxes->boxes.size(), 1);
    // Follows the naming rule; among these rows only gone/data gains the suffix.
    const QString written = chosen.endsWith("txt") ? chosen : chosen + ".txt";
    QCOMPARE(contents(written), threeLines.join('\n').toLatin1() + '\n');
    QCOMPARE(historyLines(), QStringList());
}

QTEST_MAIN(TestManualSave)
#include "tst_manualsave.moc"
