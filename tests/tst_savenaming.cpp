/*
 * Checks the names given to recording files, the tick at which the timed save moves to its next
 * file, and the bounded backlog that holds readings for their files. Most checks are tables: a
 * function ending in _data fills the rows, and its partner fetches the columns by name and runs
 * once per row, so column names and types must agree between the two. The two series tests instead
 * create empty files in a temporary folder and list them. Names carry meaning here, because the
 * record format is read back from the file name.
 */
#include "format/recordformat.h"
#include "recording/linebacklog.h"
#include "recording/savenaming.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using IntList = QVector<int>;
using lineformat::RecordFormat;

// Needed for RecordFormat to be a test column: addColumn and QFETCH pass values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(RecordFormat)

class TestSaveNaming : public QObject
{
    Q_OBJECT

private slots:
    void manualName_data();
    void manualName();
    void autoSaveName_data();
    void autoSaveName();
    void rotation_data();
    void rotation();
    void backlog_data();
    void backlog();
    void seriesInNumberOrder();
    void formatNames_data();
    void formatNames();
    void namesInEachFormat_data();
    void namesInEachFormat();
    void seriesOfBothFormats();
};

// The text rule looks at the last three characters only: a name ending in lower case "txt" stays
// as it is, any other gets ".txt" appended and loses nothing.
void TestSaveNaming::manualName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("txt kept") << "data.txt"
                              << "data.txt";
    QTest::newRow("no suffix") << "data"
                               << "data.txt";
    // The comparison is case-sensitive, so "TXT" does not count and a second suffix follows.
    QTest::newRow("upper case suffix") << "data.TXT"
                                       << "data.TXT.txt";
    // No dot is asked for: "mytxt" ends in "txt" and is kept. The CSV rule in
    // namesInEachFormat_data differs on this point.
    QTest::newRow("txt without dot") << "mytxt"
                                     << "mytxt";
    QTest::newRow("other suffix") << "data.csv"
                                  << "data.csv.txt";
    QTest::newRow("mixed case") << "data.Txt"
                                << "data.Txt.txt";
    // A name too short to hold "txt" must still get its suffix.
    QTest::newRow("shorter than three") << "tx"
                                        << "tx.txt";
    QTest::newRow("folder with spaces") << "/tmp/my logs/run 1"
                                        << "/tmp/my logs/run 1.txt";
    QTest::newRow("non-ASCII") << QStringLiteral("/tmp/数据/记录")
                               << QStringLiteral("/tmp/数据/记录.txt");
}

// Uses the one-argument call, which has to follow the text rule; namesInEachFormat passes the
// format explicitly.
void TestSaveNaming::manualName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(savenaming::manualSaveFileName(chosen), written);
}

void TestSaveNaming::autoSaveName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << "/data/log" << 0 << "/data/log/AutoSave0.txt";
    QTest::newRow("no leading zeros") << "/data/log" << 3 << "/data/log/AutoSave3.txt";
    QTest::newRow("two digits") << "/data/log" << 10 << "/data/log/AutoSave10.txt";
    QTest::newRow("spaces and non-ASCII")
        << QStringLiteral("/tmp/自动 保存") << 7 << QStringLiteral("/tmp/自动 保存/AutoSave7.txt");
}

void TestSaveNaming::autoSaveName()
{
    QFETCH(QString, folder);
    QFETCH(int, index);
    QFETCH(QString, name);
    QCOMPARE(savenaming::autoSaveFileName(folder, index), name);
}

// The number of ticks a file lasts is fixed when the file begins. With 3, ticks 1 to 3 write file
// 0, ticks 4 to 6 file 1, and tick 7 opens file 2.
void TestSaveNaming::rotation_data()
{
    // The box is ticked with the first value (index 0, countdown N); then one tick per entry,
    // with the spin box value at that tick; the file index each tick writes to.
    QTest::addColumn<IntList>("secondsPerFile");
    QTest::addColumn<IntList>("fileIndex");
    QTest::newRow("one second: a file per tick")
        << IntList{1, 1, 1, 1, 1} << IntList{0, 1, 2, 3, 4};
    // Parentheses matter: IntList(12, 10) is twelve ticks with the value 10, while braces would
    // make a list of the two numbers.
    QTest::newRow("ten seconds") << IntList(12, 10) << IntList{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    // Seven ticks are just enough to see two changes of file, after ticks 3 and 6.
    QTest::newRow("three seconds") << IntList(7, 3) << IntList{0, 0, 0, 1, 1, 1, 2};
    // File 0 began with 3, so the 1 read at ticks 2 and 3 does not shorten it. Ticks 4 and 5 each
    // open a file that lasts one tick; tick 6 opens file 3 and reads 5, so tick 7 stays in it.
    QTest::newRow("change takes effect with the next file")
        << IntList{3, 1, 1, 1, 1, 5, 5} << IntList{0, 0, 0, 1, 2, 3, 3};
    // Tick 3 opens file 1 and reads 4 at that moment, so the file lasts through tick 6 and tick 7
    // opens file 2.
    QTest::newRow("longer value read at the change")
        << IntList{2, 2, 4, 4, 4, 4, 4} << IntList{0, 0, 1, 1, 1, 1, 2};
}

// Plays the ticks of one row. Index and countdown live here and are updated by each
// advanceAutoSave call, so they must carry over from tick to tick.
void TestSaveNaming::rotation()
{
    QFETCH(IntList, secondsPerFile);
    QFETCH(IntList, fileIndex);
    int index = 0;
    // The countdown starts at the first value, as when the box is ticked; a row therefore needs at
    // least one entry.
    int countdown = secondsPerFile.first();
    IntList written;
    for (int seconds : secondsPerFile) {
        savenaming::advanceAutoSave(index, countdown, seconds);
        // Recorded after the call, since the call settles which file this same tick writes to. The
        // first tick must still give 0, even with one second per file.
        written << index;
    }
    QCOMPARE(written, fileIndex);
}

void TestSaveNaming::backlog_data()
{
    // Readings held one batch after the other by a backlog of 5 lines; each batch begins with the
    // file its lines are meant for, then the readings' distances. Kept: "file:distance", in the
    // backlog's order.
    QTest::addColumn<QList<QStringList>>("batches");
    // One number per batch: how many lines that batch pushed out, not a running total.
    QTest::addColumn<IntList>("dropped");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("within the bound") << QList<QStringList>{{"A", "1", "2"}, {"A", "3"}}
                                      << IntList{0, 0} << QStringList{"A:1", "A:2", "A:3"};
    // 3 + 2 lines make exactly 5, which still fits without loss.
    QTest::newRow("exactly full") << QList<QStringList>{{"A", "1", "2", "3"}, {"B", "4", "5"}}
                                  << IntList{0, 0}
                                  << QStringList{"A:1", "A:2", "A:3", "B:4", "B:5"};
    // 3 + 4 lines are 2 over the bound, so A:1 and A:2 go, although the new lines belong to
    // another file.
    QTest::newRow("oldest give way")
        << QList<QStringList>{{"A", "1", "2", "3"}, {"B", "4", "5", "6", "7"}} << IntList{0, 2}
        << QStringList{"A:3", "B:4", "B:5", "B:6", "B:7"};
    // 1 + 7 lines are 3 over: A:0 goes first, then the new batch loses its own oldest lines, B:1
    // and B:2.
    QTest::newRow("one batch beyond the bound")
        << QList<QStringList>{{"A", "0"}, {"B", "1", "2", "3", "4", "5", "6", "7"}} << IntList{0, 3}
        << QStringList{"B:3", "B:4", "B:5", "B:6", "B:7"};
    // The second batch for A joins the lines already waiting for A, so A:3 comes before B:2
    // although it was held later.
    QTest::newRow("lines join their file") << QList<QStringList>{{"A", "1"}, {"B", "2"}, {"A", "3"}}
                                           << IntList{0, 0, 0} << QStringList{"A:1", "A:3", "B:2"};
    QTest::newRow("empty batch") << QList<QStringList>{{"A"}, {"B", "1"}} << IntList{0, 0}
                                 << QStringList{"B:1"};
}

void TestSaveNaming::backlog()
{
    QFETCH(QList<QStringList>, batches);
    QFETCH(IntList, dropped);
    QFETCH(QStringList, kept);
    // Each reading arrived at a time of its own, which it keeps while it waits.
    const auto arrivalOf = [](int distance) {
        // Makes the time a function of the distance, so the check below can tell whether a reading
        // still has its own time after lines were joined or dropped. Distance 3 gives
        // 1714979289750.
        return 1714979289000 + 250 * distance;
    };
    LineBacklog backlog(5);
    IntList droppedNow;
    for (const QStringList &batch : batches) {
        ReadingBatch readings;
        // mid(1) skips the file name at the front; the batch {"A"} thus gives no readings at all.
        for (const QString &distance : batch.mid(1))
            readings.append({arrivalOf(distance.toInt()), distance.toInt()});
        droppedNow << backlog.hold(batch.first(), readings);
    }
    QCOMPARE(droppedNow, dropped);
    QStringList keptNow;
    for (const LineBacklog::Batch &batch : backlog.batches())
        for (const Reading &reading : batch.readings) {
            QCOMPARE(reading.arrivalMs, arrivalOf(reading.distance));
            keptNow << batch.path + ':' + QString::number(reading.distance);
        }
    QCOMPARE(keptNow, kept);
    // The size counts lines, not batches: A:1, A:3 and B:2 count as 3.
    QCOMPARE(backlog.size(), kept.size());
    backlog.clear();
    QVERIFY(backlog.isEmpty());
}

void TestSaveNaming::seriesInNumberOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Created out of order, with 10 beside 2 because sorting by text would put 10 first. The last
    // four names must be left out: no number, something after the suffix, another name, and lower
    // case.
    for (const char *name : {"AutoSave10.txt", "AutoSave2.txt", "AutoSave0.txt", "AutoSave.txt",
                             "AutoSave3.txt.bak", "notes.txt", "autosave1.txt"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString folder = dir.path();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(savenaming::autoSaveSeries(folder),
             (QStringList{folder + "/AutoSave0.txt", folder + "/AutoSave2.txt",
                          folder + "/AutoSave10.txt"}));
    // A folder that does not exist gives an empty list, the same as one without a series.
    QCOMPARE(savenaming::autoSaveSeries(folder + "/missing"), QStringList{});
}

void TestSaveNaming::formatNames_data()
{
    // The setting's value, as stored and as typed into the file by hand.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<RecordFormat>("format");
    QTest::newRow("text") << "text" << true << RecordFormat::Text;
    QTest::newRow("csv") << "csv" << true << RecordFormat::Csv;
    // Names must match exactly, in case and without blanks. The format in these rows is only a
    // filler, as formatNames compares it for known names alone.
    for (const char *unknown : {"CSV", "Text", "txt", " csv", "", "garbage"})
        QTest::addRow("unknown '%s'", unknown) << unknown << false << RecordFormat::Text;
}

void TestSaveNaming::formatNames()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(RecordFormat, format);
    const std::optional<RecordFormat> read = lineformat::recordFormatFromName(name);
    QCOMPARE(read.has_value(), known);
    // The optional may be read only when it holds a value. Known names must also survive the way
    // back from format to name.
    if (known) {
        QCOMPARE(*read, format);
        QCOMPARE(lineformat::recordFormatName(format), name);
    }
}

// The CSV rule wants the whole suffix with its dot and accepts upper case: "data.CSV" is kept, but
// "mycsv" becomes "mycsv.csv".
void TestSaveNaming::namesInEachFormat_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<RecordFormat>("format");
    QTest::addColumn<QString>("written");
    const auto csv = [](const char *chosen, const char *written) {
        QTest::addRow("csv: %s", chosen) << chosen << RecordFormat::Csv << written;
    };
    csv("data.csv", "data.csv");
    csv("data", "data.csv");
    csv("data.CSV", "data.CSV");
    csv("mycsv", "mycsv.csv");
    csv("data.txt", "data.txt.csv");
    csv("/tmp/my logs/run 1", "/tmp/my logs/run 1.csv");
    // The text rule, whose names must never read as CSV.
    QTest::newRow("text: data.csv") << "data.csv" << RecordFormat::Text << "data.csv.txt";
    QTest::newRow("text: mytxt") << "mytxt" << RecordFormat::Text << "mytxt";
}

// The name the manual save writes, and the timed save's names: each tells the writer the format
// it was made for.
void TestSaveNaming::namesInEachFormat()
{
    QFETCH(QString, chosen);
    QFETCH(RecordFormat, format);
    QFETCH(QString, written);
    QCOMPARE(savenaming::manualSaveFileName(chosen, format), written);
    // Reads the format from the finished name, so "data.CSV" has to count as CSV and the
    // suffixless "mytxt" as text.
    QCOMPARE(lineformat::recordFormatOfFile(written), format);
    const QString series = savenaming::autoSaveFileName(QStringLiteral("/data/log"), 12, format);
    // fileSuffix comes without the dot, which is written here: index 12 in CSV gives
    // "/data/log/AutoSave12.csv".
    QCOMPARE(series, "/data/log/AutoSave12." + lineformat::fileSuffix(format));
    QCOMPARE(lineformat::recordFormatOfFile(series), format);
}

void TestSaveNaming::seriesOfBothFormats()
{
    // A series whose format changed on the way, in a folder that holds other files too.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Number 1 exists in both formats. "AutoSave3.CSV" must be left out: upper case passes in a
    // manually chosen name but not in a series.
    for (const char *name : {"AutoSave2.csv", "AutoSave0.txt", "AutoSave1.txt", "AutoSave1.csv",
                             "AutoSave3.CSV", "AutoSave4.csv.bak", "AutoSave.csv", "data.csv"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString folder = dir.path();
    // Sorted by number first; where a number occurs twice, the text file comes before the CSV
    // file.
    QCOMPARE(savenaming::autoSaveSeries(folder),
             (QStringList{folder + "/AutoSave0.txt", folder + "/AutoSave1.txt",
                          folder + "/AutoSave1.csv", folder + "/AutoSave2.csv"}));
}

// Runs without an application object, which suffices as no test here needs an event loop.
QTEST_APPLESS_MAIN(TestSaveNaming)
#include "tst_savenaming.moc"
