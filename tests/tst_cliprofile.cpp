// lx40k profile save, apply and check against the simulated sensor on a pseudo-terminal: a setup
// carried from one sensor to another and checked, checks that fail, bad files refused before
// the line, an apply that stops, and the report.
#include "cliprocess.h"
#include "commissioning/profile.h"
#include "serial/framecodec.h"
#include "sim/simserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Sets the sensor's state as a command on its line would, without being one.
void setOnSensor(SimServer &sim, quint8 command, const char *payloadHex)
{
    // Hands a complete frame straight to the model, past the serial line, so the count in received
    // stays that of the program's own commands. The payload has the low byte first: "f401" is
    // 0x01F4, or 500.
    sim.model().receive(framecodec::commandFrame(command, QByteArray::fromHex(payloadHex)));
}

// A failed check in here returns from this helper alone: the row is marked as failed, but the
// calling test goes on. The file is closed, and so flushed, when the function ends, before lx40k
// is started to read it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// The JSON of the compact text: single quotes for double ones.
QByteArray json(const char *text)
{
    // Every single quote is replaced, so a text with an apostrophe in a value cannot be written
    // this way.
    return QByteArray(text).replace('\'', '"');
}

// Holds seven settings. PNP has no polarity and NPN is absent, which shows that what a profile
// leaves out is not sent. The baud rate equals the program's default, so later runs in the same
// test need no --baud.
const char appliedProfile[] =
    "{'format': 'lx40k-profile', 'version': 1, 'divider': 500, 'baudRate': 921600,"
    " 'outputs': {'4-20mA': {'on': true, 'polarity': 'inverse', 'min': 100, 'max': 2000},"
    "             'PNP': {'on': false, 'min': 150, 'max': 250}}}";

} // namespace

// Runs the real lx40k program against a simulated sensor that is new for each row, with a
// temporary folder for the files. A test prepares the sensor or the file, runs the program, then
// judges four things: exit status, printed output, error output and what the sensor received or
// now holds. State is set up through the model directly, so that received counts nothing but what
// came over the line.
class TestCliProfile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup by name around each row, so faults and settings given to the
    // sensor do not leak into the next one.
    void init();
    void cleanup();
    void saveApplyCheckOnAnotherSensor();
    void checkFails_data();
    void checkFails();
    void badFilesRefusedBeforeTheLine_data();
    void badFilesRefusedBeforeTheLine();
    void applyStops_data();
    void applyStops();
    void saveTellsWhatWasNotRead_data();
    void saveTellsWhatWasNotRead();
    void reportIsWritten();

private:
    // The words are split on spaces but the file is added as one element, so a path with a space
    // stays whole. The list ends with the port, and callers may append further options.
    QStringList args(const QString &words, const QString &file) const
    {
        return words.split(QLatin1Char(' ')) +
               QStringList{file, QStringLiteral("--port"), sim->portName()};
    }

    std::unique_ptr<SimServer> sim;
    // The frames reported by sim since init. A second sensor made inside a test is not connected
    // to it.
    QList<QByteArray> received;
    // Held by pointer so that a row can start with a new, empty folder; destroying it removes the
    // folder and its files.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestCliProfile::init()
{
    SimOptions options;
    options.rate = 2000; // readings stream on while the commands are answered
    sim = std::make_unique<SimServer>(options);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    // The test object lives through all the rows, so frames from the previous row would otherwise
    // be counted again.
    received.clear();
    // The connection belongs to this sim and goes away with it, so connecting again in the next
    // init does not record a frame twice.
    connect(sim.get(), &SimServer::commandReceived, this,
            [this](const QByteArray &frame) { received << frame; });
    dir = std::make_unique<QTemporaryDir>();
}

void TestCliProfile::cleanup()
{
    sim.reset();
    dir.reset();
}

// What one sensor holds is saved, applied to another and checked there.
void TestCliProfile::saveApplyCheckOnAnotherSensor()
{
    // These values differ from the ones a new sensor starts with, so finding them on the second
    // sensor proves that they came through the file.
    setOnSensor(*sim, 0x0B, "f401");     // divider 500
    setOnSensor(*sim, 0x42, "9600fa00"); // PNP window 150 250
    // The space in the name checks that the path survives as one argument and is printed as it is.
    const QString file = dir->filePath(QStringLiteral("line 4.json"));
    const CliRun save = runCli(args(QStringLiteral("profile save"), file));
    QCOMPARE(save.err, QString());
    QCOMPARE(save.exitCode, 0);
    QCOMPARE(save.out, QStringLiteral("Saved %1: divider 500, serial S00042, version 1.2, window "
                                      "ma 0 20500, window pnp 150 250, window npn 0 20500.\n"
                                      "On/off, polarity and baud rate cannot be read back from "
                                      "the sensor: they are not in the file.\n")
                           .arg(file));
    // The six reads: divider, serial, version and three windows. The two changes made above are
    // not among them.
    QCOMPARE(received.size(), 6);
    // Read back with the program's own loader, which also proves that a saved file is one that
    // apply and check will take.
    const profile::Loaded saved = profile::load(file);
    QVERIFY2(saved.profile, qPrintable(saved.error));
    QCOMPARE(saved.profile->port, sim->portName());
    QCOMPARE(saved.profile->setup.serialNumber, std::optional<int>(42));
    QCOMPARE(saved.profile->setup.outputs[ConfirmedSetup::PNP].max, std::optional<int>(250));
    // The sensor cannot tell on or off, so the loaded profile must not claim that the output is
    // on.
    QVERIFY(!saved.profile->setup.outputs[ConfirmedSetup::PNP].on);

    // Another sensor, as it comes.
    SimOptions options;
    // A different serial number, to show below that it is listed but does not fail the check.
    options.serialNumber = 7;
    SimServer target(options);
    QVERIFY2(target.start(), qPrintable(target.errorString()));
    // args() names the port of the first sensor, so the lists for the second one are built by
    // hand.
    const QStringList onTarget{QStringLiteral("--port"), target.portName()};
    const CliRun apply = runCli(QStringList{"profile", "apply", file} + onTarget);
    QCOMPARE(apply.err, QString());
    QCOMPARE(apply.exitCode, 0);
    // Four of the six saved values are applied. The serial number and version describe the sensor
    // that was saved and are not settings.
    QCOMPARE(apply.out,
             QStringLiteral("applied: divider 500\napplied: window ma 0 20500\n"
                            "applied: window pnp 150 250\napplied: window npn 0 20500\n"));
    // Looks into the model itself instead of trusting what the program printed.
    QCOMPARE(int(target.model().divider()), 500);
    QCOMPARE(int(target.model().output(SensorModel::Pnp).min), 150);

    const CliRun check = runCli(QStringList{"profile", "check", file} + onTarget);
    QCOMPARE(check.err, QString());
    QCOMPARE(check.exitCode, 0);
    // A value column is as wide as its longest entry plus two blanks: "0 - 20500" has nine
    // characters, so the next column starts after eleven. A longer value in the profile moves the
    // columns.
    QCOMPARE(check.out, QStringLiteral("%1 against %2: PASSED\n"
                                       "item              expected   read       verdict\n"
                                       "serial number     S00042     S00007     not judged\n"
                                       "software version  1.2        1.2        not judged\n"
                                       "divider           500        500        pass\n"
                                       "window 4-20mA     0 - 20500  0 - 20500  pass\n"
                                       "window PNP        150 - 250  150 - 250  pass\n"
                                       "window NPN        0 - 20500  0 - 20500  pass\n")
                            .arg(target.portName(), file));
}

// After an apply, a window changed on the sensor or a read left unanswered fails the check;
// on/off and polarity are never passed.
void TestCliProfile::checkFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("verdict");
    // Three blanks follow "150 - 250" here because the profile's other window, "100 - 2000", is
    // one character longer and widens the column.
    QTest::newRow("window changed") << "window"
                                    << "window PNP        150 - 250   150 - 260   FAIL"
                                    << "FAIL";
    QTest::newRow("read unanswered") << "silent"
                                     << "window PNP        150 - 250   -           no answer"
                                     << "no answer";
}

void TestCliProfile::checkFails()
{
    QFETCH(QString, fault);
    QFETCH(QString, row);
    QFETCH(QString, verdict);
    const QString file = dir->filePath(QStringLiteral("profile.json"));
    writeFile(file, json(appliedProfile));
    // The apply must succeed first, so that the fault added afterwards is the one difference
    // between sensor and file.
    QCOMPARE(runCli(args(QStringLiteral("profile apply"), file)).exitCode, 0);
    // Either the window itself is changed, with 9600 for 150 and 0401 for 260, or the sensor stops
    // answering 0x43, the read of that window. 0x42 is the command that sets it.
    if (fault == QLatin1String("window"))
        setOnSensor(*sim, 0x42, "96000401"); // 150 260
    else
        sim->model().setSilentTo({0x43});

    const CliRun check = runCli(args(QStringLiteral("profile check"), file));
    // A mismatch ends with 1, the same status as a missing answer; a file that cannot be used ends
    // with 2.
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(check.out.contains(QStringLiteral(": FAILED\n")), qPrintable(check.out));
    QVERIFY2(check.out.contains(row + QLatin1Char('\n')), qPrintable(check.out));
    // The output was switched on by the apply, yet the check says "not readable" because it has no
    // way to see it.
    QVERIFY2(check.out.contains(QStringLiteral("on/off 4-20mA     on          -           not "
                                               "readable\n")),
             qPrintable(check.out));
    // The table goes to the standard output and this one-line verdict to the error output, so both
    // can be used separately.
    QCOMPARE(check.err, QStringLiteral("lx40k: The sensor does not match %1.\n").arg(file));

    // The sensor keeps its fault, so the second run meets the same state and must reach the same
    // verdict in JSON.
    const CliRun asJson = runCli(args(QStringLiteral("profile check"), file) << "--json");
    QCOMPARE(asJson.exitCode, 1);
    const QJsonObject object = QJsonDocument::fromJson(asJson.out.toUtf8()).object();
    QCOMPARE(object.value(QStringLiteral("passed")), QJsonValue(false));
    QCOMPARE(object.value(QStringLiteral("profile")).toString(), file);
    QStringList verdicts;
    // Gathers the verdicts of all the rows for this window. Comparing with a list of one also
    // fails if the row is missing or appears twice.
    for (const QJsonValue &entry : object.value(QStringLiteral("rows")).toArray())
        if (entry[QStringLiteral("item")] == QStringLiteral("window PNP"))
            verdicts << entry[QStringLiteral("verdict")].toString();
    QCOMPARE(verdicts, QStringList{verdict});
}

// Refused with the file's reason and exit 2, and the sensor receives nothing.
void TestCliProfile::badFilesRefusedBeforeTheLine_data()
{
    QTest::addColumn<QString>("verb");
    // A null array and an empty one differ: null makes no file, while empty would make a file
    // without content.
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("error");      // %1: the file
    const auto row = [](const char *name, const char *verb, const QByteArray &content,
                        const char *error) {
        QTest::newRow(name) << QString::fromLatin1(verb) << content << QString::fromUtf8(error);
    };
    row("apply, not JSON", "apply", "divider=500",
        "%1: The file is not JSON: illegal value at character 1.");
    row("check, not a profile", "check", json("{'format': 'other', 'version': 1}"),
        "%1: The file is not a profile: \"format\" is \"other\", not \"lx40k-profile\".");
    row("apply, newer version", "apply", json("{'format': 'lx40k-profile', 'version': 2}"),
        "%1: \"version\" is 2: the profile is newer than this program, which reads version 1.");
    // Types are strict: the text "1" is not taken for the number 1.
    row("check, version as text", "check", json("{'format': 'lx40k-profile', 'version': '1'}"),
        "%1: \"version\" must be a whole number from 0, not \"1\".");
    row("apply, divider out of range", "apply",
        json("{'format': 'lx40k-profile', 'version': 1, 'divider': 100}"),
        "%1: \"divider\" is refused: Divider out of range, allowed: [ 199 - 49999 ]");
    row("apply, window with one end", "apply",
        json("{'format': 'lx40k-profile', 'version': 1, 'outputs': {'PNP': {'max': 5}}}"),
        "%1: \"outputs.PNP\" has \"max\" without \"min\": a window needs both ends.");
    // The divider in this file is fine, but one bad window is enough to refuse the file as a
    // whole, so the good part is not sent either.
    row("apply, window above the limit", "apply",
        json("{'format': 'lx40k-profile', 'version': 1, 'divider': 500, 'outputs': "
             "{'NPN': {'min': 0, 'max': 30000}}}"),
        "%1: \"outputs.NPN\" is refused: Value above the limit [ 20500 ]");
    // Check refuses an unknown name as apply does. Skipping it would let a misspelled output pass
    // unnoticed.
    row("check, unknown output", "check",
        json("{'format': 'lx40k-profile', 'version': 1, 'outputs': {'PNP2': {'on': true}}}"),
        "%1: \"outputs.PNP2\" is not an output; the outputs are 4-20mA, PNP, NPN.");
    row("apply, polarity as a number", "apply",
        json("{'format': 'lx40k-profile', 'version': 1, 'outputs': {'NPN': {'polarity': 1}}}"),
        "%1: \"outputs.NPN.polarity\" must be text, not 1.");
    row("apply, baud rate not offered", "apply",
        json("{'format': 'lx40k-profile', 'version': 1, 'baudRate': 57600}"),
        "%1: \"baudRate\" is refused: The sensor takes the baud rates 9600, 19200, 38400, "
        "115200, 230400, 256000, 460800, 921600, not 57600.");
    // Both %1 are filled by a single arg() call, which replaces each occurrence of the marker.
    row("apply, no file", "apply", QByteArray(), "%1: Cannot read %1: No such file or directory.");
}

void TestCliProfile::badFilesRefusedBeforeTheLine()
{
    QFETCH(QString, verb);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const QString file = dir->filePath(QStringLiteral("profile.json"));
    // Must test for null, not for empty, to keep the meaning given to the column.
    if (!content.isNull())
        writeFile(file, content);
    const CliRun run = runCli(args(QStringLiteral("profile ") + verb, file));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QStringLiteral("lx40k: ") + error.arg(file) + QLatin1Char('\n'));

    // A command that goes out after it is the first the sensor receives: nothing came before.
    QCOMPARE(runCli({"get", "divider", "--port", sim->portName()}).exitCode, 0);
    // A single frame after two runs means that the refused run sent none.
    QCOMPARE(received.size(), 1);
    // The byte at index 1 of a frame is its command, and 0x1B is the read of the divider. The cast
    // is needed because at() gives a char.
    QCOMPARE(received.at(0).at(1), char(0x1B));
}

// Apply stops at the first refusal or missing answer and says which, and what was applied; the
// baud rate goes last, with a word that the link changes.
void TestCliProfile::applyStops_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("sent");
    // The order of sending: divider, then for an output its on/off, polarity and window, and the
    // baud rate at the end although the file names it near the start.
    const QString allApplied = QStringLiteral(
        "applied: divider 500\napplied: output ma on\napplied: polarity ma inverse\n"
        "applied: window ma 100 2000\napplied: output pnp off\napplied: window pnp 150 250\n"
        "applied: baud 921600\n");
    // The note about the baud rate goes to the error output although the run succeeds with 0, so
    // text there does not by itself mean failure.
    QTest::newRow("all applied")
        << QString() << 0 << allApplied
        << "lx40k: The baud rate was set last: the sensor talks at 921600 bit/s now; give "
           "--baud 921600 from now on.\n"
        << 7;
    // Six commands are sent: five that were applied and the refused one. The baud rate is left
    // alone, so the sensor can still be reached at the old rate.
    QTest::newRow("refused")
        << "refuse" << 1
        << "applied: divider 500\napplied: output ma on\napplied: polarity ma inverse\n"
           "applied: window ma 100 2000\napplied: output pnp off\n"
        << "lx40k: The sensor refused 'window pnp 150 250': it answered FFFFFFFF, not 9600FA00.\n"
           "lx40k: Stopped there. Applied before: divider 500, output ma on, polarity ma "
           "inverse, window ma 100 2000, output pnp off. Not applied: baud 921600.\n"
        << 6;
    // The unanswered command was sent, which makes two. It appears in neither list of the message,
    // being neither known to be applied nor left unsent.
    QTest::newRow("no answer")
        << "silent" << 1 << "applied: divider 500\n"
        << "lx40k: The sensor did not answer 'output ma on' within a second.\n"
           "lx40k: Stopped there. Applied before: divider 500. Not applied: polarity ma "
           "inverse, window ma 100 2000, output pnp off, window pnp 150 250, baud 921600.\n"
        << 2;
}

void TestCliProfile::applyStops()
{
    QFETCH(QString, fault);
    QFETCH(int, sent);
    // 0x42 sets the PNP window, late in the order, and 0x30 switches the 4-20mA output, right
    // after the divider. With no fault named, the sensor behaves normally.
    if (fault == QLatin1String("refuse"))
        sim->model().setRefusedCommands({0x42});
    else if (fault == QLatin1String("silent"))
        sim->model().setSilentTo({0x30});
    const QString file = dir->filePath(QStringLiteral("profile.json"));
    writeFile(file, json(appliedProfile));
    const CliRun run = runCli(args(QStringLiteral("profile apply"), file));
    QTEST(run.exitCode, "exitCode");
    QTEST(run.out, "out");
    QTEST(run.err, "err");
    // An exact count, so a command sent again after a missing answer would fail here.
    QCOMPARE(received.size(), sent);
    // True for all three rows: what was applied before a stop stays on the sensor and is not
    // undone. A new sensor holds 999, so 500 can only have come from the apply.
    QCOMPARE(int(sim->model().divider()), 500);
}

// Save says which reads got no answer; with none answered it writes nothing and ends with 1.
void TestCliProfile::saveTellsWhatWasNotRead_data()
{
    QTest::addColumn<QVector<quint8>>("silentTo");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("written");
    // One missing answer is reported but does not spoil the save: the file is written and the
    // status is 0.
    QTest::newRow("version unanswered")
        << QVector<quint8>{0x16} << 0 << "lx40k: No answer to: version.\n"
        << true;
    // These are the commands of all six reads that a save makes.
    QTest::newRow("nothing answered")
        << QVector<quint8>{0x1B, 0x0D, 0x16, 0x33, 0x43, 0x53} << 1
        << "lx40k: No answer to: divider, serial, version, window ma, window pnp, window npn.\n"
           "lx40k: Nothing was read; %1 is not written.\n"
        << false;
}

void TestCliProfile::saveTellsWhatWasNotRead()
{
    QFETCH(QVector<quint8>, silentTo);
    QFETCH(QString, err);
    QFETCH(bool, written);
    sim->model().setSilentTo(silentTo);
    const QString file = dir->filePath(QStringLiteral("profile.json"));
    const CliRun run = runCli(args(QStringLiteral("profile save"), file));
    QTEST(run.exitCode, "exitCode");
    // The file's name is put in only where the text has a marker, since arg() on a text without
    // one prints a warning.
    QCOMPARE(run.err, err.contains(QLatin1String("%1")) ? err.arg(file) : err);
    QCOMPARE(QFile::exists(file), written);
    // With no file there is nothing to load, and the existence check above has already settled
    // this row.
    if (!written)
        return;
    const profile::Loaded saved = profile::load(file);
    QVERIFY2(saved.profile, qPrintable(saved.error));
    // An unanswered value is left out of the file; no placeholder is stored for it, while the
    // divider that did answer is kept.
    QVERIFY(!saved.profile->setup.version);
    QCOMPARE(saved.profile->setup.divider, std::optional<int>(999));
}

// --report writes a PDF, with or without a display platform named, with the chart of the
// readings received during the check; one that cannot be written is refused before the line.
void TestCliProfile::reportIsWritten()
{
    const QString file = dir->filePath(QStringLiteral("profile.json"));
    // 999 is what a new sensor holds, so this check passes without an apply.
    writeFile(file, json("{'format': 'lx40k-profile', 'version': 1, 'divider': 999}"));
    const QString pdf = dir->filePath(QStringLiteral("report.pdf"));
    QProcess process;
    // The variables that name a display or a Qt platform are taken out for the child process
    // alone. The test uses startCli and finishCli here because the environment has to be set
    // before the program starts.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    startCli(process, args(QStringLiteral("profile check"), file) << "--report" << pdf);
    const CliRun run = finishCli(process);
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral(": PASSED\n")), qPrintable(run.out));
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The signature with which a PDF file begins.
    QCOMPARE(written.read(5), QByteArray("%PDF-"));
    // The readings that streamed during the check: their statistics and their chart, an image
    // drawn without the window (two heading lines, then one line an image).
    const auto tool = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        // A tool that is missing, fails or takes over a minute gives a warning that names it. The
        // empty or partial text returned then fails the comparisons below.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            qWarning() << program << process.readAllStandardError();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QStringList images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One image is expected, the chart. If the tool printed nothing this gives -2, so a missing
    // tool cannot pass as a good report.
    QCOMPARE(images.size() - 2, 1);
    const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char *words :
         {"Statistics snapshot", "the readings received during the check", "Chart"})
        QVERIFY2(text.contains(QLatin1String(words)), words);
    // The search for "Chart" above is case-sensitive and says nothing about this text, which would
    // stand in the report in place of a drawing.
    QVERIFY2(!text.contains(QStringLiteral("No chart")), qPrintable(text));

    // The first check has already sent its reads, so the refused run is measured by the
    // difference.
    const int sentBefore = received.size();
    // The folder "gone" does not exist, so the report cannot be created there.
    const QString nowhere = dir->filePath(QStringLiteral("gone/report.pdf"));
    const CliRun refused =
        runCli(args(QStringLiteral("profile check"), file) << "--report" << nowhere);
    QCOMPARE(refused.exitCode, 2);
    // (Qt may warn of the platform first, on a machine without a user's session.)
    QVERIFY2(
        refused.err.contains(QStringLiteral("lx40k: --report: Cannot write %1: ").arg(nowhere)),
        qPrintable(refused.err));
    // The report's path is tried before the sensor is asked, so a check is not carried out whose
    // result could not be stored.
    QCOMPARE(received.size(), sentBefore);
}

// The test itself needs no display either; the chart is drawn in the lx40k process that it starts.
QTEST_GUILESS_MAIN(TestCliProfile)
#include "tst_cliprofile.moc"
