// lx40k get and set against the simulated sensor on a pseudo-terminal: the bytes on the line,
// what is printed, the exit status, and the inputs and ports refused (by record too); and the
// list of ports.
#include "cliprocess.h"
#include "expectedcommands.h"
#include "sim/simserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

class TestCliDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exchanges_data();
    void exchanges();
    void json_data();
    void json();
    void sensorFails_data();
    void sensorFails();
    void refusedBeforeTheLine_data();
    void refusedBeforeTheLine();
    void portsThatCannotBeOpened_data();
    void portsThatCannotBeOpened();
    void portsListed();

private:
    QStringList args(const QString &words) const
    {
        // port is read at the time of the call, so a list built before the simulator is restarted
        // would name the old terminal. 'get divider' becomes get, divider, --port and the name.
        return words.split(QLatin1Char(' ')) + QStringList{QStringLiteral("--port"), port};
    }

    // Destroying the simulator also ends its connections, so init() has to connect the recorder
    // again each time.
    std::unique_ptr<SimServer> sim;
    QString port;
    // The frames reported since the last init(), in order of arrival.
    QList<QByteArray> received;
};

void TestCliDevice::init()
{
    SimOptions options;
    options.rate = 2000; // readings stream on while the commands are answered
    sim = std::make_unique<SimServer>(options);
    // The port name is taken only after start() has succeeded. When Qt Test's own call of init()
    // fails here, the test itself is not run.
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    port = sim->portName();
    received.clear();
    // Connected before lx40k is run, so that its first command is recorded too.
    connect(sim.get(), &SimServer::commandReceived, this,
            [this](const QByteArray &frame) { received << frame; });
}

void TestCliDevice::cleanup()
{
    // Resetting an empty pointer does nothing, so this may be called more than once in a row.
    sim.reset();
}

// Every item: its command on the line byte for byte (the window's table of bytes, with the same
// entries), one answer awaited, and the English line printed.
void TestCliDevice::exchanges_data()
{
    // The values read are those of a simulator just started, because init() makes a new one per
    // row: the windows are 0 to 20500 whatever an earlier row has set.
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("printed");
    const auto row = [](const char *words, const char *control, const char *printed) {
        QTest::newRow(words) << QString::fromUtf8(words) << QString::fromUtf8(control)
                             << QString::fromUtf8(printed);
    };
    row("get divider", "frequenceGetBtn", "999");
    row("get serial", "readSerialNumberBtn", "S00042");
    row("get version", "versionReadBtn", "1.2");
    row("get window ma", "mAZoomReadBtn", "0 20500");
    row("get window pnp", "PNPZoomReadBtn", "0 20500");
    row("get window npn", "NPNZoomReadBtn", "0 20500");
    row("set baud 9600", "setBaudRateBtn", "Baud rate set");
    row("set divider 999", "frequenceSetBtn", "Divider set");
    row("set mode standby", "setPauseModeBtn", "Standby mode set");
    row("set mode work", "setDataStreamModeBtn", "Measuring mode set");
    row("set red on", "redLaserOpenBtn", "Red light on");
    row("set red off", "redLaserCloseBtn", "Red light off");
    row("set red auto", "redLaserOpenAndDelayBtn", "Red light on (turns off by itself)");
    row("set output ma on", "mASetOpenBtn", "4-20mA switched on");
    row("set output ma off", "mASetCloseBtn", "4-20mA switched off");
    row("set polarity ma same", "mAZoomPostiveBtn", "4-20mA set to normal");
    row("set polarity ma inverse", "mAZoomInverBtn", "4-20mA set to inverted");
    row("set window ma 100 10000", "mAZoomSetBtn", "4-20mA window set: [ 100 ] - [ 10000 ] cm");
    row("set output pnp on", "PNPSetOpenBtn", "PNP switched on");
    row("set output pnp off", "PNPSetCloseBtn", "PNP switched off");
    row("set polarity pnp same", "PNPZoomPostiveBtn", "PNP set to normal");
    row("set polarity pnp inverse", "PNPZoomInverBtn", "PNP set to inverted");
    row("set window pnp 100 10000", "PNPZoomSetBtn", "PNP window set: [ 100 ] - [ 10000 ] cm");
    row("set output npn on", "NPNSetOpenBtn", "NPN switched on");
    row("set output npn off", "NPNSetCloseBtn", "NPN switched off");
    row("set polarity npn same", "NPNZoomPostiveBtn", "NPN set to normal");
    row("set polarity npn inverse", "NPNZoomInverBtn", "NPN set to inverted");
    row("set window npn 100 10000", "NPNZoomSetBtn", "NPN window set: [ 100 ] - [ 10000 ] cm");
}

void TestCliDevice::exchanges()
{
    QFETCH(QString, words);
    QFETCH(QString, control);
    QFETCH(QString, printed);
    const CliRun run = runCli(args(words));
    QVERIFY2(!run.crashed, qPrintable(run.err));
    // Checked before the exit status, so that a failed run shows its own message in the report.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, printed + QLatin1Char('\n'));
    // One run sends one command, with no repeat. This also guards the index below, since QCOMPARE
    // leaves the slot on a mismatch.
    QCOMPARE(received.size(), 1);
    // The table's frame has to be written as capital hex digits without separators, as toHex and
    // toUpper give them.
    QCOMPARE(QString::fromLatin1(received.at(0).toHex().toUpper()),
             QString::fromLatin1(expectedcommands::find(control)->frame));
}

void TestCliDevice::json_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("json");
    // The answer 00001450 holds min 0x0000 and max 0x5014, which is 20500. The neighbouring raw
    // strings join into one line.
    QTest::newRow("read") << "get window pnp --json"
                          << R"({"answer":"00001450","get":"window pnp","max":20500,)"
                             R"("message":"PNP window read: [ 0 ] - [ 20500 ] cm","min":0,)"
                             R"("ok":true,"output":"pnp"})";
    // 500 is 0x01F4, which goes low byte first as F401.
    QTest::newRow("set") << "set divider 500 --json"
                         << R"({"answer":"F401","message":"Divider set","ok":true,)"
                            R"("set":"divider 500"})";
}

void TestCliDevice::json()
{
    QFETCH(QString, words);
    QFETCH(QString, json);
    const CliRun run = runCli(args(words));
    QCOMPARE(run.exitCode, 0);
    // Compared as text and not parsed, so the key order, the spacing and the single line end count
    // too.
    QCOMPARE(run.out, json + QLatin1Char('\n'));
}

// A refusal and a silent sensor end with 1, a link lost on the way with 3; with --json the
// object says so too.
void TestCliDevice::sensorFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("set refused") << "refuse"
                                 << "set divider 500" << 1
                                 << "lx40k: The sensor refused 'divider 500': it answered FFFF, "
                                    "not F401.\n";
    QTest::newRow("state refused") << "refuse"
                                   << "set output pnp on" << 1
                                   << "lx40k: The sensor refused 'output pnp on': it answered "
                                      "FFFF, not 0100.\n";
    QTest::newRow("no answer") << "silent"
                               << "get serial" << 1
                               << "lx40k: The sensor did not answer 'serial' within a second.\n";
    // %1 is the port, unknown until a simulator runs; sensorFails() fills it in.
    QTest::newRow("link lost") << "vanish"
                               << "get divider" << 3
                               << QString("lx40k: The link to %1 was lost.\n");
}

void TestCliDevice::sensorFails()
{
    QFETCH(QString, fault);
    QFETCH(QString, words);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    // Each run meets a fresh sensor with the fault: a vanished one's terminal may be taken by
    // another program before the second run.
    for (const bool json : {false, true}) {
        // The first pass also discards the simulator that Qt Test's own init() started. Calling
        // cleanup() first means that the old one is gone before the new one is made.
        cleanup();
        init();
        // Refusing acts on sets, so those rows use set commands. The other two faults drop the
        // answers; for 'vanish' this keeps an answer from completing the command before the link
        // goes.
        if (fault == QLatin1String("refuse"))
            sim->model().setRefusingSets(true);
        else
            sim->setDropAnswersEvery(1);
        // Queued, so that vanish() runs from the event loop after the signal has been delivered
        // and not in the middle of it.
        if (fault == QLatin1String("vanish"))
            connect(sim.get(), &SimServer::commandReceived, sim.get(), &SimServer::vanish,
                    Qt::QueuedConnection);
        const CliRun run = runCli(json ? args(words) << QStringLiteral("--json") : args(words));
        QCOMPARE(run.exitCode, exitCode);
        // The command did arrive, and it was not sent again when the answer was bad or missing.
        QCOMPARE(received.size(), 1);
        if (!json) {
            QCOMPARE(run.out, QString());
            // The port is filled in here and not in the table because each pass has a new
            // simulator.
            QCOMPARE(run.err, error.contains(QLatin1String("%1")) ? error.arg(port) : error);
            continue;
        }
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // A missing ok would be an undefined value, which does not equal false, so output that is
        // not JSON fails here as well.
        QCOMPARE(object.value(QStringLiteral("ok")), QJsonValue(false));
        QVERIFY(!object.value(QStringLiteral("error")).toString().isEmpty());
    }
}

// Inputs the window refuses are refused here with its reason in English, before anything is
// sent; so are words that name nothing.
void TestCliDevice::refusedBeforeTheLine_data()
{
    // error is the bare reason. The plain run prints it after 'lx40k: ', while the JSON object
    // carries it without that prefix.
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("error");
    QTest::newRow("divider") << "set divider 50000"
                             << "Divider out of range, allowed: [ 199 - 49999 ]";
    QTest::newRow("window limit") << "set window ma 0 20501"
                                  << "Value above the limit [ 20500 ]";
    QTest::newRow("window order") << "set window pnp 900 100"
                                  << "Max is less than the current min";
    QTest::newRow("baud") << "set baud 57600"
                          << "The sensor takes the baud rates 9600, 19200, 38400, 115200, "
                             "230400, 256000, 460800, 921600, not 57600.";
    QTest::newRow("no item") << "get speed"
                             << "'get speed' is not an item. get takes: divider, serial, "
                                "version, window ma, window pnp, window npn.";
}

void TestCliDevice::refusedBeforeTheLine()
{
    QFETCH(QString, words);
    QFETCH(QString, error);
    const CliRun run = runCli(args(words));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, QStringLiteral("lx40k: ") + error + QLatin1Char('\n'));
    QCOMPARE(run.out, QString());

    // The same input again: the status stays 2, but the reason now comes on standard output inside
    // the object.
    const CliRun json = runCli(args(words) << QStringLiteral("--json"));
    QCOMPARE(json.exitCode, 2);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(object.value(QStringLiteral("ok")), QJsonValue(false));
    QCOMPARE(object.value(QStringLiteral("error")).toString(), error);

    // A command that goes out after them is the first the sensor receives: nothing came before.
    QCOMPARE(runCli(args(QStringLiteral("get divider"))).exitCode, 0);
    QCOMPARE(received.size(), 1);
    QCOMPARE(QString::fromLatin1(received.at(0).toHex().toUpper()),
             QString::fromLatin1(expectedcommands::find(QStringLiteral("frequenceGetBtn"))->frame));
}

// Ports that cannot be the sensor's, for get, set and record: a clear message and 3, and a FIFO
// is not even opened (its open would wait for a writer). Record writes no file; for a name that
// is seen not to be a port without an open it does not even make its folder.
void TestCliDevice::portsThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("seenWithoutOpen");
    QTest::newRow("no such port") << "missing"
                                  << "No such file or directory" << false;
    QTest::newRow("busy") << "busy"
                          << "locking the device" << false;
    QTest::newRow("FIFO") << "fifo"
                          << "a FIFO, not a serial port" << true;
    QTest::newRow("plain file") << "file"
                                << "a plain file, not a serial port" << true;
    QTest::newRow("folder") << "folder"
                            << "a folder, not a serial port" << true;
}

void TestCliDevice::portsThatCannotBeOpened()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(bool, seenWithoutOpen);
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("port"));
    QSerialPort holder;
    if (kind == QLatin1String("busy")) {
        name = port;
        holder.setPortName(port);
        QVERIFY(holder.open(QIODevice::ReadWrite));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == QLatin1String("file")) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(name));
    }
    const QString out = dir.filePath(QStringLiteral("records"));
    const QList<QStringList> commands{
        {QStringLiteral("get"), QStringLiteral("divider")},
        {QStringLiteral("set"), QStringLiteral("red"), QStringLiteral("on")},
        {QStringLiteral("record"), QStringLiteral("--out"), out}};
    for (const QStringList &command : commands) {
        const CliRun run = runCli(command + QStringList{QStringLiteral("--port"), name});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.startsWith(QStringLiteral("lx40k: Cannot open %1: ").arg(name)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    }
    QVERIFY(received.isEmpty());
    const QStringList left =
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    if (seenWithoutOpen)
        QVERIFY2(!QFileInfo::exists(out), "record made its folder for a name that is no port");
}

// lx40k ports: the system's ports, then those of LX40K_EXTRA_PORTS in their order, one a line
// (a tab and the description after a port that has one), each name once.
void TestCliDevice::portsListed()
{
    const QString extra = QStringLiteral("/dev/lx40k-extra");
    const QByteArray saved = qgetenv("LX40K_EXTRA_PORTS");
    const bool wasSet = qEnvironmentVariableIsSet("LX40K_EXTRA_PORTS");
    // An empty entry and a name given twice, as a hand-written variable may have them.
    qputenv("LX40K_EXTRA_PORTS",
            QStringList{port, QString(), extra, port}.join(QDir::listSeparator()).toLocal8Bit());
    const CliRun run = runCli({QStringLiteral("ports")});
    if (wasSet)
        qputenv("LX40K_EXTRA_PORTS", saved);
    else
        qunsetenv("LX40K_EXTRA_PORTS");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.endsWith(QLatin1Char('\n')), qPrintable(run.out));
    QStringList names;
    for (const QString &line : run.out.chopped(1).split(QLatin1Char('\n'))) {
        const QString name = line.section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(!name.isEmpty(), qPrintable(run.out));
        names << name;
    }
    QCOMPARE(names.removeDuplicates(), 0);
    // Neither is a port the system lists: they come last, as given.
    QCOMPARE(names.mid(names.size() - 2), (QStringList{port, extra}));
}

// A QCoreApplication is enough: it handles the events that the queued vanish() needs, without a
// display.
QTEST_GUILESS_MAIN(TestCliDevice)
#include "tst_clidevice.moc"
