#include "filedialog.h"
#include "recording/savenaming.h"
#include "windowrig.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <numeric>

namespace {
// Reads the files given, in order, as one record with Python's own CSV reader, and prints the
// distances one a line. Fails (with the reason on standard error) on a line end other than CRLF,
// bytes that are not UTF-8, a header other than time,distance_cm, a row of other than two fields,
// a time not ISO 8601 local time with milliseconds, or a time earlier than the one before.
const char csvReader[] = R"(
import csv, datetime, re, sys
shape = re.compile(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}')
last = None
for name in sys.argv[1:]:
    raw = open(name, 'rb').read()
    assert raw.count(b'\n') == raw.count(b'\r\n'), name + ': a line end without CR'
    raw.decode('utf-8')
    with open(name, newline='', encoding='utf-8') as f:
        rows = csv.reader(f, strict=True)
        assert next(rows) == ['time', 'distance_cm'], name + ': header'
        for row in rows:
            assert len(row) == 2, name + ': ' + repr(row)
            assert shape.fullmatch(row[0]), name + ': ' + row[0]
            time = datetime.datetime.fromisoformat(row[0])
            assert last is None or time >= last, name + ': ' + row[0] + ' after ' + str(last)
            last = time
            print(int(row[1]))
)";
} // namespace

// The record formats as the operator uses them: CSV chosen in the window, the simulated sensor
// at the line rate, the timed save and the manual save, and every file read back by a real CSV
// reader (python3's csv module).
class TestRecordFormat : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { rig.reset(); }
    void csvRecordsAtTheLineRate();

private:
    // The operator opens 记录格式 with a click and clicks the item.
    void chooseFormat(const QString &item);
    // The distances of the files, read by the CSV reader; a failed read fails the test.
    QVector<int> readCsv(const QStringList &files);

    std::unique_ptr<WindowRig> rig;
};

void TestRecordFormat::init()
{
    rig = std::make_unique<WindowRig>();
    rig->startSimulator();
    rig->openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(rig->window.get()));
}

void TestRecordFormat::chooseFormat(const QString &item)
{
    auto *box = rig->find<QComboBox>("recordFormatBox");
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex row = list->model()->index(box->findText(item), 0);
    QVERIFY(row.isValid());
    // The list ignores a release that comes too soon after it opened (a click that opened it is
    // not a choice): clicked until it takes one.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (list->isVisible()) {
                // The row's width may exceed the list's: its middle, within the list.
                const QPoint at(list->viewport()->width() / 2, list->visualRect(row).center().y());
                QTest::mouseMove(list->viewport(), at);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            }
            return !list->isVisible();
        }(),
        10000);
    QCOMPARE(box->currentText(), item);
}

QVector<int> TestRecordFormat::readCsv(const QStringList &files)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{"-c", csvReader} + files);
    if (!python.waitForStarted(30000)) {
        qWarning("python3 is needed for this test (tools/install-deps.sh installs it)");
        return {-1};
    }
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {-1};
    }
    QVector<int> distances;
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines)
        if (!line.isEmpty())
            distances << line.toInt();
    return distances;
}

// Three seconds of readings at 18,432 a second, each its frame number, into the timed save's
// series (a file a second) and then the manual save: every reading in each, in order, once.
void TestRecordFormat::csvRecordsAtTheLineRate()
{
    const QString folder = rig->path(QStringLiteral("记录 CSV"));
    QVERIFY(QDir().mkdir(folder));
    chooseFormat(QStringLiteral("CSV"));
    QVERIFY(answerFileDialog(rig->button("setSaveDirBtn"), folder));
    // The manual save's dialog proposes a CSV file; a name without suffix is saved as .csv.
    const std::optional<FileDialogSeen> seen =
        answerFileDialog(rig->button("setManualFileBtn"), rig->path("manual"));
    QVERIFY(seen);
    QCOMPARE(seen->nameFilters, QStringList{"CSV (*.csv)"});
    QCOMPARE(seen->selectedFiles, QStringList{rig->path(QStringLiteral("未命名.csv"))});

    rig->openLink();
    rig->startTimedSave(1);
    QVector<int> frames(3 * 18432);
    std::iota(frames.begin(), frames.end(), 0);
    rig->stream(frames, 18432);
    QTRY_COMPARE_WITH_TIMEOUT(rig->counted(), qint64(frames.size()), 30000);
    rig->closeLink();
    QTest::mouseClick(rig->button("saveBtn"), Qt::LeftButton);
    rig->settleWriter();
    QCOMPARE(rig->boxes->boxes.size(), 0);

    const QStringList series = savenaming::autoSaveSeries(folder);
    QVERIFY2(series.size() >= 2, qPrintable(series.join(' ')));
    for (const QString &path : series)
        QVERIFY2(path.endsWith(".csv"), qPrintable(path));
    COMPARE_READINGS(readCsv(series), frames);
    QCOMPARE(rig->find<QLabel>("manualFilePath")->text(), rig->path("manual.csv"));
    COMPARE_READINGS(readCsv({rig->path("manual.csv")}), frames);
}

QTEST_MAIN(TestRecordFormat)
#include "tst_recordformat.moc"
