// Profile files: what is refused and why, what a good file holds, saving whole files into real
// folders, the order of the set commands that apply a profile, the reads of a check and the check
// table with its verdicts.
#include "commissioning/profile.h"
#include "program/englishcatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A profile's JSON from a compact text: single quotes for double ones.
QByteArray json(const char *text)
{
    // The replacement covers each single quote in the text, so a fixture cannot hold an apostrophe
    // in a value. Text that already uses double quotes passes through unchanged.
    return QByteArray(text).replace('\'', '"');
}

// Loads a fixture that has to be good and keeps only its setup; the port and the save time are
// dropped. A refusal ends the whole test program through qFatal, because QVERIFY's bare return
// does not fit a function that returns a value.
ConfirmedSetup setupOf(const char *text)
{
    const profile::Loaded loaded = profile::fromJson(json(text));
    if (!loaded.profile)
        qFatal("fixture refused: %s", qPrintable(loaded.error));
    return loaded.profile->setup;
}

// Flattens the steps into one string, so that a single comparison covers their number, their order
// and their values. No steps give an empty string, which is what rows expecting no command compare
// with.
QString itemsOf(const QVector<deviceitems::Request> &steps)
{
    QStringList items;
    for (const deviceitems::Request &step : steps)
        items << (step.verb == deviceitems::Verb::Set ? QStringLiteral("set ")
                                                      : QStringLiteral("get ")) +
                     step.item;
    return items.join(QStringLiteral(" | "));
}

// Writes a row as item/expected/read/verdict. A value that was not read leaves two slashes
// together, as in "divider/999//no answer". The item "on/off PNP" holds a slash of its own, so the
// text is good for comparing but not for splitting again.
QString rowsText(const QVector<profile::CheckRow> &rows)
{
    QStringList lines;
    for (const profile::CheckRow &row : rows)
        lines << QStringList{row.item, row.expected,
                             row.read + (row.setInThisLink ? QStringLiteral(" (set)") : QString()),
                             profile::verdictText(row.verdict)}
                     .join(QLatin1Char('/'));
    return lines.join(QStringLiteral("; "));
}

// Shared by the save, apply and check tests, whose expected texts repeat its numbers: a change
// here has to be made there too. NPN has a window but neither "on" nor "polarity", which covers an
// output that is only partly described.
const char fullProfile[] =
    "{'format': 'lx40k-profile', 'version': 1, 'savedAt': '2026-12-18T14:02:11',"
    " 'port': '/dev/ttyUSB0', 'serialNumber': 42, 'softwareVersion': '1.2',"
    " 'baudRate': 921600, 'divider': 999,"
    " 'outputs': {'4-20mA': {'on': true, 'polarity': 'same', 'min': 100, 'max': 2000},"
    "             'PNP': {'on': false, 'polarity': 'inverse', 'min': 0, 'max': 20500},"
    "             'NPN': {'min': 300, 'max': 400}}}";

} // namespace

// Qt Test runs initTestCase first and then the other private slots as tests. A slot with a partner
// ending in _data runs once for each row that partner adds, and the names given to QFETCH and
// QTEST must match the column names there.
class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedFiles_data();
    void refusedFiles();
    void goodFiles_data();
    void goodFiles();
    void savedFileReadsBack();
    void saveIntoAMissingFolderSaysWhy();
    void applySteps_data();
    void applySteps();
    void everyApplyStepPassesTheInputChecks();
    void readSteps();
    void checkRows_data();
    void checkRows();
};

void TestProfile::initTestCase()
{
    // The window's reasons for refusing a value, as the command line prints them.
    QVERIFY(installEnglishCatalogue(*QCoreApplication::instance()));
}

// Each row pins the complete error text, so rewording a message in the profile code or in the
// catalogue means changing it here as well.
void TestProfile::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    const auto row = [](const char *name, const char *file, const char *error) {
        QTest::newRow(name) << json(file) << QString::fromUtf8(error);
    };
    // Puts the keys behind a valid format and version, so that only the keys under test can cause
    // the refusal: 'divider': 198 becomes {'format': 'lx40k-profile', 'version': 1, 'divider':
    // 198}. The keys must not be empty, or the comma before them would be left hanging.
    const auto withKeys = [](const char *keys) {
        return QByteArray("{'format': 'lx40k-profile', 'version': 1, ") + keys + '}';
    };
    const auto keyed = [&withKeys](const char *name, const char *keys, const char *error) {
        QTest::newRow(name) << json(withKeys(keys)) << QString::fromUtf8(error);
    };
    // "illegal value" is the wording of Qt's JSON parser, and the position is the parser's too.
    // This row and the empty file below therefore also depend on how Qt reports a syntax error.
    row("not JSON", "format = lx40k-profile",
        "The file is not JSON: illegal value at character 1.");
    row("empty", "", "The file is not JSON: illegal value at character 0.");
    // Valid JSON whose top level is an array gets its own message, apart from the syntax errors
    // above.
    row("array", "[1, 2]", "The file is not a profile: it holds no JSON object.");
    row("no format", "{'version': 1}",
        "The file is not a profile: \"format\" is missing, not \"lx40k-profile\".");
    row("other format", "{'format': 'lx40k-settings', 'version': 1}",
        "The file is not a profile: \"format\" is \"lx40k-settings\", not \"lx40k-profile\".");
    row("no version", "{'format': 'lx40k-profile'}",
        "\"version\" is missing: a profile says which version of the format it is.");
    // A newer version is refused outright, not read as far as it is understood. When the program
    // learns version 2, this row needs a higher number to keep its meaning.
    row("newer version", "{'format': 'lx40k-profile', 'version': 2}",
        "\"version\" is 2: the profile is newer than this program, which reads version 1.");
    row("version as text", "{'format': 'lx40k-profile', 'version': '1'}",
        "\"version\" must be a whole number from 0, not \"1\".");
    // Wholeness is judged by value, not by spelling: 1.5 is refused here, while goodFiles accepts
    // 1.0 as version 1.
    row("version with a fraction", "{'format': 'lx40k-profile', 'version': 1.5}",
        "\"version\" must be a whole number from 0, not 1.5.");
    // Zero passes the "whole number from 0" check and is stopped by a second one, hence the
    // different message.
    row("version 0", "{'format': 'lx40k-profile', 'version': 0}",
        "\"version\" is 0: versions start at 1.");
    // An unknown key is an error and is not skipped. Otherwise a misspelt "dividr" would load
    // without complaint and the divider would never be set.
    keyed("unknown key", "'dividr': 999",
          "\"dividr\" is not a key of a profile here; the keys are format, version, savedAt, "
          "port, serialNumber, softwareVersion, baudRate, divider, outputs.");
    keyed("divider as text", "'divider': '999'",
          "\"divider\" must be a whole number from 0, not \"999\".");
    // One below the lowest divider; goodFiles loads 199 itself, so the two rows fix the lower end
    // from both sides.
    keyed("divider below range", "'divider': 198",
          "\"divider\" is refused: Divider out of range, allowed: [ 199 - 49999 ]");
    keyed("divider above range", "'divider': 50000",
          "\"divider\" is refused: Divider out of range, allowed: [ 199 - 49999 ]");
    // The sign is caught by the whole number check, before the range check that answers 198 and
    // 50000.
    keyed("negative divider", "'divider': -999",
          "\"divider\" must be a whole number from 0, not -999.");
    keyed("baud rate not offered", "'baudRate': 57600",
          "\"baudRate\" is refused: The sensor takes the baud rates 9600, 19200, 38400, 115200, "
          "230400, 256000, 460800, 921600, not 57600.");
    // 65535 is the largest value 16 bits hold, so 65536 is the first one too large.
    keyed("serial number too large", "'serialNumber': 65536",
          "\"serialNumber\" must be from 0 to 65535, not 65536.");
    keyed("version as a number", "'softwareVersion': 1.2",
          "\"softwareVersion\" must be text, not 1.2.");
    keyed("port as a number", "'port': 3", "\"port\" must be text, not 3.");
    keyed("outputs as a list", "'outputs': []", "\"outputs\" must be an object, not [].");
    // Output names are matched with their case: "4-20ma" is not "4-20mA". For a key inside an
    // output the message gives the path with dots, so the reader can find the place.
    keyed("unknown output", "'outputs': {'4-20ma': {'on': true}}",
          "\"outputs.4-20ma\" is not an output; the outputs are 4-20mA, PNP, NPN.");
    keyed("output as a word", "'outputs': {'PNP': 'on'}",
          "\"outputs.PNP\" must be an object, not \"on\".");
    keyed("on as a word", "'outputs': {'NPN': {'on': 'yes'}}",
          "\"outputs.NPN.on\" must be true or false, not \"yes\".");
    // Numbers do not stand in for booleans, not even 1 for true.
    keyed("on as a number", "'outputs': {'NPN': {'on': 1}}",
          "\"outputs.NPN.on\" must be true or false, not 1.");
    keyed("unknown polarity", "'outputs': {'PNP': {'polarity': 'inverted'}}",
          "\"outputs.PNP.polarity\" must be \"same\" or \"inverse\", not \"inverted\".");
    keyed("unknown output key", "'outputs': {'PNP': {'minimum': 5}}",
          "\"outputs.PNP.minimum\" is not a key of a profile here; the keys are on, polarity, "
          "min, max.");
    // Half a window is refused at loading, since the set command for a window carries both ends.
    keyed("min alone", "'outputs': {'4-20mA': {'min': 100}}",
          "\"outputs.4-20mA\" has \"min\" without \"max\": a window needs both ends.");
    keyed("max alone", "'outputs': {'NPN': {'max': 100}}",
          "\"outputs.NPN\" has \"max\" without \"min\": a window needs both ends.");
    // One above the limit; 20500 itself loads in goodFiles.
    keyed("window above the limit", "'outputs': {'PNP': {'min': 0, 'max': 20501}}",
          "\"outputs.PNP\" is refused: Value above the limit [ 20500 ]");
    // Equal ends, 300 and 300, are already refused for 4-20mA. The NPN row below uses 301 and 300
    // and expects a different text, so the reason depends on the output.
    keyed("4-20mA window reversed", "'outputs': {'4-20mA': {'min': 300, 'max': 300}}",
          "\"outputs.4-20mA\" is refused: Min is greater than the current max");
    keyed("NPN window reversed", "'outputs': {'NPN': {'min': 301, 'max': 300}}",
          "\"outputs.NPN\" is refused: Max is less than the current min");
    keyed("negative window end", "'outputs': {'NPN': {'min': -5, 'max': 300}}",
          "\"outputs.NPN.min\" must be a whole number from 0, not -5.");
    keyed("window end as text", "'outputs': {'NPN': {'min': 5, 'max': '300'}}",
          "\"outputs.NPN.max\" must be a whole number from 0, not \"300\".");
}

void TestProfile::refusedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    const profile::Loaded loaded = profile::fromJson(file);
    // A refused file yields no profile at all, not the part that was read before the error.
    QVERIFY(!loaded.profile);
    QCOMPARE(loaded.error, error);

    // Read from a real file, the same.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.json"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing flushes the buffered bytes. Without it load, which opens the file by its path, could
    // find it still empty.
    out.close();
    // The text is the same as from memory: load does not add the path to it.
    QCOMPARE(profile::load(path).error, error);
}

// A key left out is a value not in the profile; what is there is taken as written.
void TestProfile::goodFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    // What a file holds is checked through the commands it leads to, in the form itemsOf prints.
    QTest::addColumn<QString>("steps");
    QTest::newRow("nothing but the format")
        << json("{'format': 'lx40k-profile', 'version': 1}") << QString();
    QTest::newRow("a divider") << json("{'format': 'lx40k-profile', 'version': 1, 'divider': 199}")
                               << "set divider 199";
    QTest::newRow("window at the limits")
        << json("{'format': 'lx40k-profile', 'version': 1, 'outputs': {'NPN': "
                "{'min': 0, 'max': 20500}}}")
        << "set window npn 0 20500";
    // An output without keys is allowed and leads to no command, unlike an output that is not an
    // object.
    QTest::newRow("empty output") << json("{'format': 'lx40k-profile', 'version': 1, 'outputs': "
                                          "{'PNP': {}}}")
                                  << QString();
    QTest::newRow("version as 1.0")
        << json("{'format': 'lx40k-profile', 'version': 1.0, 'baudRate': 9600}") << "set baud 9600";
}

void TestProfile::goodFiles()
{
    QFETCH(QByteArray, file);
    const profile::Loaded loaded = profile::fromJson(file);
    // Has to come before the profile is dereferenced below, and prints the reason if the file was
    // refused.
    QVERIFY2(loaded.profile, qPrintable(loaded.error));
    QCOMPARE(loaded.error, QString());
    QTEST(itemsOf(profile::applySteps(loaded.profile->setup)), "steps");
}

void TestProfile::savedFileReadsBack()
{
    QTemporaryDir dir;
    // The space in the name is part of the test: save and load must both cope with it.
    const QString path = dir.filePath(QStringLiteral("line 4.json"));
    const profile::Loaded original = profile::fromJson(json(fullProfile));
    QVERIFY2(original.profile, qPrintable(original.error));
    // save returns the reason for a failure, so an empty text means the file was written.
    QCOMPARE(profile::save(path, *original.profile), QString());
    const profile::Loaded again = profile::load(path);
    QVERIFY2(again.profile, qPrintable(again.error));
    // Port and save time lie outside the setup, so this comparison does not cover them and they
    // follow on their own.
    QVERIFY(again.profile->setup == original.profile->setup);
    QCOMPARE(again.profile->port, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(again.profile->savedAt, QStringLiteral("2026-12-18T14:02:11"));
    // The file says nothing about NPN's "on", and that must not turn into false: applySteps would
    // then send "set output npn off", as it does for PNP.
    QVERIFY(!original.profile->setup.outputs[ConfirmedSetup::NPN].on);
    QCOMPARE(*original.profile->setup.outputs[ConfirmedSetup::PNP].inverse, true);

    // Human-readable: the format and its version first, one value or output a line.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, including the last line break. A QJsonObject keeps its keys sorted
    // by name and would put baudRate first, so writing the file through one would break this
    // order.
    QCOMPARE(file.readAll(),
             QByteArray("{\n"
                        "    \"format\": \"lx40k-profile\",\n"
                        "    \"version\": 1,\n"
                        "    \"savedAt\": \"2026-12-18T14:02:11\",\n"
                        "    \"port\": \"/dev/ttyUSB0\",\n"
                        "    \"serialNumber\": 42,\n"
                        "    \"softwareVersion\": \"1.2\",\n"
                        "    \"baudRate\": 921600,\n"
                        "    \"divider\": 999,\n"
                        "    \"outputs\": {\n"
                        "        \"4-20mA\": {\"on\": true, \"polarity\": \"same\", \"min\": 100, "
                        "\"max\": 2000},\n"
                        "        \"PNP\": {\"on\": false, \"polarity\": \"inverse\", \"min\": 0, "
                        "\"max\": 20500},\n"
                        "        \"NPN\": {\"min\": 300, \"max\": 400}\n"
                        "    }\n"
                        "}\n"));
    // A value never confirmed is left out, not written empty.
    QVERIFY(!profile::toJson({}).contains("divider"));
    // With no value for any output the whole "outputs" object goes, not just its entries.
    QVERIFY(!profile::toJson({}).contains("outputs"));
}

// The folder "gone" is never created, and save is expected to fail without making it.
void TestProfile::saveIntoAMissingFolderSaysWhy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/profile.json"));
    const QString error = profile::save(path, {});
    // Only the start is compared, because the reason after the colon can differ between systems.
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write %1: ").arg(path)), qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

void TestProfile::applySteps_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("steps");
    // The order is the divider, then on/off, polarity and window for each output in turn, then the
    // baud rate. NPN gives a window step only, as the profile holds nothing else for it.
    QTest::newRow("everything")
        << json(fullProfile)
        << "set divider 999 | set output ma on | set polarity ma same | set window ma 100 2000 | "
           "set output pnp off | set polarity pnp inverse | set window pnp 0 20500 | "
           "set window npn 300 400 | set baud 921600";
    // Key order in the file has no influence: baudRate stands first here and is sent last, the
    // divider stands last and is sent first.
    QTest::newRow("baud rate last")
        << json("{'format': 'lx40k-profile', 'version': 1, 'baudRate': 115200, 'outputs': "
                "{'NPN': {'polarity': 'same'}}, 'divider': 500}")
        << "set divider 500 | set polarity npn same | set baud 115200";
    QTest::newRow("read-only values set nothing")
        << json("{'format': 'lx40k-profile', 'version': 1, 'serialNumber': 42, "
                "'softwareVersion': '1.2', 'port': 'COM3'}")
        << QString();
}

void TestProfile::applySteps()
{
    QFETCH(QByteArray, file);
    const profile::Loaded loaded = profile::fromJson(file);
    QVERIFY2(loaded.profile, qPrintable(loaded.error));
    QTEST(itemsOf(profile::applySteps(loaded.profile->setup)), "steps");
}

// A file that loads makes no step the input checks refuse: nothing fails before the line.
void TestProfile::everyApplyStepPassesTheInputChecks()
{
    // prepare gives its objection as text, empty when it accepts the step. The first step refused
    // ends the test and is named in the failure.
    for (const deviceitems::Request &step : profile::applySteps(setupOf(fullProfile)))
        QVERIFY2(deviceitems::prepare(step).refusal.isEmpty(), qPrintable(step.item));
}

// The reads take no profile, so they are the same six for any check. On/off, polarity and baud
// rate are not among them, which is why checkRows_data expects "not readable" for those.
void TestProfile::readSteps()
{
    QCOMPARE(itemsOf(profile::readSteps()),
             QStringLiteral("get divider | get serial | get version | get window ma | "
                            "get window pnp | get window npn"));
}

// Expected: the full profile. Read: what the reads confirmed; set: what the link's own sets
// confirmed (profile files stand in for both).
void TestProfile::checkRows_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("passed");
    // A valid file without values, not an empty text: setupOf would end the program on a file that
    // is refused.
    const QByteArray nothingSet = json("{'format': 'lx40k-profile', 'version': 1}");
    // The serial number is shown as S and five digits, so 42 becomes S00042.
    const QString head = QStringLiteral("serial number/S00042/S00042/not judged; "
                                        "software version/1.2/1.2/not judged; ");
    // The three places take the window rows, which differ between the cases. NPN has no on/off or
    // polarity row because the profile expects nothing there. The empty read column means that no
    // set in this link supplied a value.
    const QString settings =
        QStringLiteral("on/off 4-20mA/on//not readable; polarity 4-20mA/same//not readable; "
                       "%1; on/off PNP/off//not readable; polarity PNP/inverse//not readable; "
                       "%2; %3; baud rate/921600//not readable");
    QTest::newRow("all as expected")
        << json("{'format': 'lx40k-profile', 'version': 1, 'serialNumber': 42, "
                "'softwareVersion': '1.2', 'divider': 999, 'outputs': {"
                "'4-20mA': {'min': 100, 'max': 2000}, 'PNP': {'min': 0, 'max': 20500}, "
                "'NPN': {'min': 300, 'max': 400}}}")
        << nothingSet
        << head + QStringLiteral("divider/999/999/pass; ") +
               settings.arg(QStringLiteral("window 4-20mA/100 - 2000/100 - 2000/pass"),
                            QStringLiteral("window PNP/0 - 20500/0 - 20500/pass"),
                            QStringLiteral("window NPN/300 - 400/300 - 400/pass"))
        << true;
    // Shown as set, also where it differs from the profile, and never passed nor failed; a
    // window set in this link is not taken for one read back.
    QTest::newRow("set in this link")
        << json("{'format': 'lx40k-profile', 'version': 1, 'serialNumber': 42, "
                "'softwareVersion': '1.2', 'divider': 999, 'outputs': {"
                "'4-20mA': {'min': 100, 'max': 2000}, 'PNP': {'min': 0, 'max': 20500}, "
                "'NPN': {'min': 300, 'max': 400}}}")
        << json("{'format': 'lx40k-profile', 'version': 1, 'baudRate': 115200, 'outputs': {"
                "'4-20mA': {'on': true, 'polarity': 'same'}, 'PNP': {'polarity': 'same'}, "
                "'NPN': {'on': false, 'min': 1, 'max': 2}}}")
        << head + QStringLiteral(
                      "divider/999/999/pass; on/off 4-20mA/on/on (set)/not readable; "
                      "polarity 4-20mA/same/same (set)/not readable; "
                      "window 4-20mA/100 - 2000/100 - 2000/pass; on/off PNP/off//not readable; "
                      "polarity PNP/inverse/same (set)/not readable; "
                      "window PNP/0 - 20500/0 - 20500/pass; window NPN/300 - 400/300 - 400/pass; "
                      "baud rate/921600/115200 (set)/not readable")
        << true;
    // Only the upper end of the NPN window differs, 401 for 400. That one FAIL is enough to fail
    // the whole check.
    QTest::newRow("a window changed")
        << json("{'format': 'lx40k-profile', 'version': 1, 'serialNumber': 42, "
                "'softwareVersion': '1.2', 'divider': 999, 'outputs': {"
                "'4-20mA': {'min': 100, 'max': 2000}, 'PNP': {'min': 0, 'max': 20500}, "
                "'NPN': {'min': 300, 'max': 401}}}")
        << nothingSet
        << head + QStringLiteral("divider/999/999/pass; ") +
               settings.arg(QStringLiteral("window 4-20mA/100 - 2000/100 - 2000/pass"),
                            QStringLiteral("window PNP/0 - 20500/0 - 20500/pass"),
                            QStringLiteral("window NPN/300 - 400/300 - 401/FAIL"))
        << false;
    // The serial number differs too, S00007 for S00042, but is not judged. The check fails because
    // the divider and the NPN window got no answer: silence does not count as a pass.
    QTest::newRow("reads unanswered")
        << json("{'format': 'lx40k-profile', 'version': 1, 'serialNumber': 7, "
                "'outputs': {'4-20mA': {'min': 100, 'max': 2000}, "
                "'PNP': {'min': 0, 'max': 20500}}}")
        << nothingSet
        << QStringLiteral("serial number/S00042/S00007/not judged; software version/1.2//not "
                          "judged; divider/999//no answer; ") +
               settings.arg(QStringLiteral("window 4-20mA/100 - 2000/100 - 2000/pass"),
                            QStringLiteral("window PNP/0 - 20500/0 - 20500/pass"),
                            QStringLiteral("window NPN/300 - 400//no answer"))
        << false;
}

void TestProfile::checkRows()
{
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, set);
    // The order is expected, read, set. The rows went through json() already, and setupOf doing it
    // again changes nothing, as no single quotes are left.
    const QVector<profile::CheckRow> rows = profile::checkRows(
        setupOf(fullProfile), setupOf(read.constData()), setupOf(set.constData()));
    QTEST(rowsText(rows), "rows");
    // The overall result comes from the same rows: "not judged" and "not readable" leave a check
    // passed, while "FAIL" and "no answer" do not.
    QTEST(profile::checkPassed(rows), "passed");
}

// Creates a QCoreApplication without any window system. initTestCase dereferences that instance,
// so a main without an application object would not do.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
