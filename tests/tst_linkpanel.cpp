/*
 * Drives LinkPanel with neither a worker nor a serial device. The tests play both of its
 * neighbours: they set the widgets and call the request methods as the operator would, and hand in
 * the worker's answers through handleLinkResult and handleLinkLost. What the panel sends out is
 * recorded in two places, requestSpy for linkRequested and events for its other connected signals,
 * and is compared together with the widgets' state. The panel's outside inputs, setting.ini in the
 * working folder and the extra-ports variable, belong to the whole process, so a test puts them in
 * place before it calls applySettings or scanPorts.
 */
#include "window/linkpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

// QCOMPARE calls this to print two LinkSettings that differ. It is found through the argument's
// type, so it has to stay outside the unnamed namespace below; inside it the lookup would miss it
// and a failure would show no values. The caller frees the returned array.
char *toString(const LinkSettings &line)
{
    return QTest::toString(QStringLiteral("port \"%1\", %2 baud, data %3, parity %4, stop %5")
                               .arg(line.portName)
                               .arg(line.baudRate)
                               .arg(line.dataBits)
                               .arg(line.parity)
                               .arg(line.stopBits));
}

namespace {

// The full path of the key, for reading through a QSettings on which no group has been opened.
const QString baudRateKey = QStringLiteral("globalSetting/baudRate");
// A plain char array because qputenv and qunsetenv take the name as a C string.
const char extraPortsVariable[] = "LX40K_EXTRA_PORTS";

// The index is set after the items because filling an empty box selects its first item by itself.
// With no items, -1 leaves nothing selected. The parent owns the box.
QComboBox *comboBox(QWidget *parent, const QStringList &items, int current)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

// Real widgets standing in for the connection panel of the main form, children of parent: the
// form's items and first selections, an empty port list. Everything starts enabled.
LinkPanel::Controls createLinkControls(QWidget *parent)
{
    LinkPanel::Controls controls;
    controls.serialPortInfoListBox = comboBox(parent, {}, -1);
    // The position in this list is what setting.ini holds, not the rate: 0 is 9600, 3 is 115200
    // and 7, the last, is 921600. Reordering the items changes what the expected values below
    // mean.
    controls.baudRateBox = comboBox(
        parent, {"9600", "19200", "38400", "115200", "230400", "256000", "460800", "921600"}, 0);
    // The texts equal the numeric values of QSerialPort::DataBits, 5 to 8; item 3 is "8".
    controls.dataBitsBox = comboBox(parent, {"5", "6", "7", "8"}, 3);
    // The texts are the numeric values of QSerialPort::StopBits, where 3 is one and a half and 2
    // is two, so neither the order nor the "3" can be read as a count of bits.
    controls.stopBitsBox = comboBox(parent, {"1", "3", "2"}, 0);
    // Positions and QSerialPort::Parity values part after the first item: Even is item 1 but has
    // the value 2, and Mark is item 4 with the value 5. A position cast straight to the enum would
    // be wrong.
    controls.parityBox = comboBox(parent, {"None", "Even", "Odd", "Space", "Mark"}, 0);
    controls.openPortBtn = new QPushButton(QStringLiteral("连接"), parent);
    controls.closePortBtn = new QPushButton(QStringLiteral("断开"), parent);
    controls.autoReconnectBox = new QCheckBox(QStringLiteral("自动重连"), parent);
    controls.reconnectStatus = new QLabel(parent);
    return controls;
}

// Builds an expected value for the tables; the parameters are typed enums, so swapping parity and
// stop bits does not compile.
LinkSettings line(const QString &port, qint32 baud, QSerialPort::DataBits dataBits,
                  QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    LinkSettings settings;
    settings.portName = port;
    settings.baudRate = baud;
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    return settings;
}

// Keeps the order of the list, so a comparison with the result also checks the order of the ports.
QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Every key of setting.ini's section of the program as "key=value", sorted.
QStringList storedKeys()
{
    // The relative name is resolved against the working folder, which init has moved into the
    // temporary one.
    QSettings settings(QStringLiteral("setting.ini"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("globalSetting"));
    QStringList keys;
    // With the group open, the keys come without the "globalSetting/" prefix, and those of other
    // sections are left out.
    for (const QString &key : settings.allKeys())
        keys << key + QLatin1Char('=') + settings.value(key).toString();
    // Expected lists must be written in this order, by case-sensitive comparison: autoReconnect,
    // autoSaveDir, baudRate, manualFileSavePath, noise.
    keys.sort();
    return keys;
}

} // namespace

// The connection panel on real widgets shaped like the form's, in a fresh working folder: what
// it takes from setting.ini, the port list, the requests it sends, and how it follows the
// worker's answers.
class TestLinkPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each data row, not once per test function, so one
    // row cannot leave a file or an open link to the next.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row. The names and types given to QFETCH there must match the columns added here.
    void settingsAtStart_data();
    void settingsAtStart();
    void settingsFileKinds_data();
    void settingsFileKinds();
    void scan_data();
    void scan();
    void scanWhileOpen();
    void requests_data();
    void requests();
    void answers_data();
    void answers();
    void retries_data();
    void retries();

private:
    // The controls as the panel arranges them for a closed or an open link.
    void verifyArrangement(bool open);

    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<QWidget> form;
    // Plain pointers to children of form: they dangle from the moment cleanup resets the form
    // until the next init.
    LinkPanel::Controls controls;
    std::unique_ptr<LinkPanel> panel;
    // One entry per linkRequested: argument 0 is the LinkSettings, argument 1 is true for an open
    // and false for a close.
    std::unique_ptr<QSignalSpy> requestSpy;
    // What the panel told the other parts, in order.
    QStringList events;
};

// The order matters: the working folder and environment come first, then the form, the panel on
// its controls, and last the recorders on the panel. A failed check here returns at once and the
// test function is not run, but cleanup still is, so cleanup has to cope with empty pointers.
void TestLinkPanel::init()
{
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    QVERIFY(QDir::setCurrent(workDir->path()));
    // A value inherited from the shell that started the test would otherwise add ports to the
    // scans.
    qunsetenv(extraPortsVariable);

    form = std::make_unique<QWidget>();
    controls = createLinkControls(form.get());
    panel = std::make_unique<LinkPanel>(controls);
    requestSpy = std::make_unique<QSignalSpy>(panel.get(), &LinkPanel::linkRequested);
    // The test object lives through all rows, so the list still holds the events of the row
    // before.
    events.clear();
    // Makes a slot that adds one fixed text. The inner lambda copies the text, because the
    // reference it is given ends with the call to record, long before a signal arrives.
    const auto record = [this](const QString &event) {
        return [this, event] {
            events << event;
        };
    };
    connect(panel.get(), &LinkPanel::opened, this, record(QStringLiteral("opened")));
    connect(panel.get(), &LinkPanel::closed, this, record(QStringLiteral("closed")));
    connect(panel.get(), &LinkPanel::lost, this, record(QStringLiteral("lost")));
    // The state goes into the text, so a row's expected list shows both that the signal came and
    // which value it carried.
    connect(panel.get(), &LinkPanel::openChanged, this, [this](bool open) {
        events << (open ? QStringLiteral("open=true") : QStringLiteral("open=false"));
    });
    // Kind, title and text are joined by spaces into one entry, which the tables have to match to
    // the character.
    connect(panel.get(), &LinkPanel::criticalDue, this,
            [this](const QString &title, const QString &text) {
                events << QStringLiteral("critical %1 %2").arg(title, text);
            });
    connect(panel.get(), &LinkPanel::warningDue, this,
            [this](const QString &title, const QString &text) {
                events << QStringLiteral("warning %1 %2").arg(title, text);
            });
}

void TestLinkPanel::cleanup()
{
    // The panel works on widgets that the form owns, so it goes first.
    panel.reset();
    form.reset();
    // The process leaves the temporary folder before it is removed, since some platforms refuse to
    // delete the current directory.
    QDir::setCurrent(QDir::tempPath());
    workDir.reset();
    qunsetenv(extraPortsVariable);
}

// The five boxes and 连接 are enabled together, and 断开 is their opposite. A failed check returns
// from this helper only: the test is marked as failed, but its caller carries on.
void TestLinkPanel::verifyArrangement(bool open)
{
    for (QComboBox *box : {controls.serialPortInfoListBox, controls.baudRateBox,
                           controls.dataBitsBox, controls.stopBitsBox, controls.parityBox})
        QCOMPARE(box->isEnabled(), !open);
    QCOMPARE(controls.openPortBtn->isEnabled(), !open);
    QCOMPARE(controls.closePortBtn->isEnabled(), open);
}

void TestLinkPanel::settingsAtStart_data()
{
    // Null and empty differ here: only a null array means that no file is created.
    QTest::addColumn<QByteArray>("contents"); // null: no file
    QTest::addColumn<QString>("baudShown");
    QTest::addColumn<QStringList>("stored"); // afterwards

    // Expected wherever the file lacks the key: applySettings writes the default into it.
    const QString noReconnect = QStringLiteral("autoReconnect=false");
    const auto baud = [](const char *value) {
        return QStringLiteral("baudRate=") + QLatin1String(value);
    };
    // The panel writes its own keys; the saving locations are the recording side's, and stay in
    // the file as they are.
    QTest::newRow("no file: the panel's keys written")
        << QByteArray() << "9600" << QStringList{noReconnect, baud("0")};
    // The stored 3 is a position: counted from 0 it is the fourth rate, 115200.
    QTest::newRow("115200") << QByteArray("[globalSetting]\nbaudRate=3\n") << "115200"
                            << QStringList{noReconnect, baud("3")};
    QTest::newRow("last rate") << QByteArray("[globalSetting]\nbaudRate=7\n") << "921600"
                               << QStringList{noReconnect, baud("7")};
    // A stored value is kept even when it cannot be used.
    QTest::newRow("non-numeric") << QByteArray("[globalSetting]\nbaudRate=fast\n") << "9600"
                                 << QStringList{noReconnect, baud("fast")};
    QTest::newRow("negative") << QByteArray("[globalSetting]\nbaudRate=-2\n") << "9600"
                              << QStringList{noReconnect, baud("-2")};
    // The eight rates have positions 0 to 7, so 8 is the first one that selects nothing, and the
    // first rate is shown instead.
    QTest::newRow("one past the end") << QByteArray("[globalSetting]\nbaudRate=8\n") << "9600"
                                      << QStringList{noReconnect, baud("8")};
    // 4294967299 is 2 to the power of 32 plus 3. Cut down to 32 bits it would become 3 and show
    // 115200, so the expected 9600 proves that the number is rejected and not shortened.
    QTest::newRow("huge") << QByteArray("[globalSetting]\nbaudRate=4294967299\n") << "9600"
                          << QStringList{noReconnect, baud("4294967299")};
    // A key with an empty value counts as present: it stays empty, while a missing key is written
    // as 0.
    QTest::newRow("empty value") << QByteArray("[globalSetting]\nbaudRate=\n") << "9600"
                                 << QStringList{noReconnect, baud("")};
    // The two string literals join to "/data/run 1/hist.txt"; the space in the path has to survive
    // the panel's own writing to the file.
    QTest::newRow("locations left alone")
        << QByteArray("[globalSetting]\nbaudRate=1\nmanualFileSavePath=/data/run "
                      "1/hist.txt\nautoSaveDir=/data/auto\n")
        << "19200"
        << QStringList{noReconnect, "autoSaveDir=/data/auto", baud("1"),
                       "manualFileSavePath=/data/run 1/hist.txt"};
    QTest::newRow("one location, no rate")
        << QByteArray("[globalSetting]\nmanualFileSavePath=/data/hist.txt\n") << "9600"
        << QStringList{noReconnect, baud("0"), "manualFileSavePath=/data/hist.txt"};
    // The keys are filled in one by one: the missing baudRate is written while the stored
    // autoReconnect stays true.
    QTest::newRow("自动重连 ticked") << QByteArray("[globalSetting]\nautoReconnect=true\n")
                                     << "9600" << QStringList{"autoReconnect=true", baud("0")};
    // The 5 under [other] would show 256000. The expected 38400 is position 2, from the program's
    // own section.
    QTest::newRow("stray keys and sections")
        << QByteArray("[other]\nbaudRate=5\n[globalSetting]\nnoise=1\nbaudRate=2\n") << "38400"
        << QStringList{noReconnect, baud("2"), "noise=1"};
    // The length is passed because the data contains null bytes, at which a QByteArray made from
    // the bare literal would stop.
    QTest::newRow("not an INI file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe=[[[", 23)
                                     << "9600" << QStringList{noReconnect, baud("0")};
}

void TestLinkPanel::settingsAtStart()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, baudShown);
    QFETCH(QStringList, stored);
    if (!contents.isNull()) {
        // The block closes the file at its end, which puts the contents on disk before the panel
        // reads them.
        QFile file(QStringLiteral("setting.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    panel->applySettings();
    QCOMPARE(controls.baudRateBox->currentText(), baudShown);
    // The tick is checked against the list of stored keys, so the box and the file have to agree.
    QCOMPARE(controls.autoReconnectBox->isChecked(), stored.contains("autoReconnect=true"));
    QCOMPARE(storedKeys(), stored);
}

void TestLinkPanel::settingsFileKinds_data()
{
    // setting.ini is a folder, or a symbolic link to one or to a regular file.
    QTest::addColumn<bool>("folder");
    // With link set, setting.ini is a symbolic link and the folder or file lies beside it under
    // another name.
    QTest::addColumn<bool>("link");
    QTest::newRow("folder") << true << false;
    QTest::newRow("link to a folder") << true << true;
    QTest::newRow("link to a regular file") << false << true;
}

void TestLinkPanel::settingsFileKinds()
{
    QFETCH(bool, folder);
    QFETCH(bool, link);
    // The thing itself is created under this name; without a link that is setting.ini directly.
    const QString target = link ? QStringLiteral("elsewhere") : QStringLiteral("setting.ini");
    if (folder) {
        QVERIFY(QDir().mkdir(target));
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[globalSetting]\nbaudRate=3\nautoReconnect=true\n");
    }
    if (link)
        QVERIFY(QFile::link(target, QStringLiteral("setting.ini")));
    // Position 5 is neither the default 0 nor the stored 3, so the check below shows that
    // applySettings has set the box in both cases.
    controls.baudRateBox->setCurrentIndex(5);

    // A regular file behind a link is read and written there; anything else gives the
    // defaults and is left alone, also by a click that stores.
    panel->applySettings();
    QCOMPARE(controls.baudRateBox->currentIndex(), folder ? 0 : 3);
    QCOMPARE(controls.autoReconnectBox->isChecked(), !folder);
    // A third value, so that what the open stores can be told from what was in the file before.
    controls.baudRateBox->setCurrentIndex(6);
    panel->requestOpen();
    // The request goes out even where the rate cannot be stored: a folder in place of the file
    // does not keep the operator from connecting.
    QCOMPARE(requestSpy->count(), 1);
    const QFileInfo after(QStringLiteral("setting.ini"));
    // Storing must write through the link; replacing it with a regular file would leave the target
    // with the old values.
    QCOMPARE(after.isSymLink(), link);
    QCOMPARE(after.isDir(), folder);
    // The folder has to stay empty, so not even a temporary or lock file may remain in it.
    if (folder)
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    else
        QCOMPARE(storedKeys(), (QStringList{"autoReconnect=true", "baudRate=6"}));
}

void TestLinkPanel::scan_data()
{
    // Entries of the extra-ports variable, joined with the platform's separator; "<system>"
    // stands for the first port the system lists.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("appended");
    QTest::newRow("unset") << QStringList() << QStringList();
    // The second name sorts before the first, so a scan that sorted the extra ports would fail
    // here.
    QTest::newRow("in order") << QStringList{"/dev/lx40k-b", "/dev/lx40k-a"}
                              << QStringList{"/dev/lx40k-b", "/dev/lx40k-a"};
    QTest::newRow("empty entries and doubles dropped")
        << QStringList{"", "/dev/lx40k-a", "", "/dev/lx40k-b", "/dev/lx40k-a", ""}
        << QStringList{"/dev/lx40k-a", "/dev/lx40k-b"};
    // The system's port is already in the list, so its repetition in the variable adds nothing and
    // only the other name is appended.
    QTest::newRow("a port the system lists")
        << QStringList{"<system>", "/dev/lx40k-a"} << QStringList{"/dev/lx40k-a"};
}

void TestLinkPanel::scan()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, appended);
    QStringList systemPorts;
    // The expected list starts with what this machine really has, so the test holds with or
    // without ports. It assumes that none is plugged in or removed before the panel scans.
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        systemPorts << port.portName();
    if (entries.contains(QStringLiteral("<system>"))) {
        if (systemPorts.isEmpty())
            QSKIP("the system lists no serial port here");
        entries.replaceInStrings(QStringLiteral("<system>"), systemPorts.first());
    }
    // For the row without entries the variable stays unset, which is not the same as set to an
    // empty text.
    if (!entries.isEmpty())
        qputenv(extraPortsVariable, entries.join(QDir::listSeparator()).toLocal8Bit());
    // Two names that no scan finds, the second one selected: a scan that only appended, or kept
    // the selection, would show.
    controls.serialPortInfoListBox->addItems({"/dev/lx40k-stale", "/dev/lx40k-chosen"});
    controls.serialPortInfoListBox->setCurrentIndex(1);

    panel->scanPorts();
    // The selection before the scan is not kept.
    QCOMPARE(itemsOf(*controls.serialPortInfoListBox), systemPorts + appended);
    // The first port is selected if there is one; an empty list has the index -1.
    QCOMPARE(controls.serialPortInfoListBox->currentIndex(),
             systemPorts.isEmpty() && appended.isEmpty() ? -1 : 0);
    QCOMPARE(requestSpy->count(), 0);
    QCOMPARE(events, QStringList());
}

void TestLinkPanel::scanWhileOpen()
{
    qputenv(extraPortsVariable, "/dev/lx40k-open");
    panel->scanPorts();
    controls.serialPortInfoListBox->setCurrentText(QStringLiteral("/dev/lx40k-open"));
    // The worker's answer alone makes the panel open; no request has to come before it.
    panel->handleLinkResult(QStringLiteral("open"), true);
    // Drops the "opened" and "open=true" of the setup, so that anything left at the end comes from
    // the scan.
    events.clear();

    // The disabled list is refilled; the open link is left alone.
    qputenv(extraPortsVariable, "/dev/lx40k-other");
    panel->scanPorts();
    // Looks for single names because the machine's own ports may be in the list too.
    QVERIFY(itemsOf(*controls.serialPortInfoListBox).contains("/dev/lx40k-other"));
    QVERIFY(!itemsOf(*controls.serialPortInfoListBox).contains("/dev/lx40k-open"));
    verifyArrangement(true);
    QVERIFY(panel->isOpen());
    QCOMPARE(requestSpy->count(), 0);
    QCOMPARE(events, QStringList());

    // After the close the list shows the first port of that scan.
    panel->handleLinkResult(QStringLiteral("close"), true);
    verifyArrangement(false);
    QCOMPARE(controls.serialPortInfoListBox->currentIndex(), 0);
}

void TestLinkPanel::requests_data()
{
    QTest::addColumn<QString>("port"); // empty: the scan found none
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<LinkSettings>("settings");
    QTest::addColumn<QString>("storedIndex");
    // The stored index is a text because values read from an INI file come back as strings.
    QTest::newRow("the form's first items") << "/dev/lx40k-a"
                                            << "9600"
                                            << "8"
                                            << "1"
                                            << "None"
                                            << line("/dev/lx40k-a", 9600, QSerialPort::Data8,
                                                    QSerialPort::NoParity, QSerialPort::OneStop)
                                            << "0";
    // Item "2" of the stop bits box is at position 2 and means TwoStop, while "Even" is at
    // position 1 and has the enum value 2.
    QTest::newRow("even, two stop bits, 7 bits")
        << "/dev/lx40k-a"
        << "115200"
        << "7"
        << "2"
        << "Even"
        << line("/dev/lx40k-a", 115200, QSerialPort::Data7, QSerialPort::EvenParity,
                QSerialPort::TwoStop)
        << "3";
    QTest::newRow("odd, item 3 is one and a half stop bits")
        << "/dev/lx40k-b"
        << "19200"
        << "8"
        << "3"
        << "Odd"
        << line("/dev/lx40k-b", 19200, QSerialPort::Data8, QSerialPort::OddParity,
                QSerialPort::OneAndHalfStop)
        << "1";
    QTest::newRow("space, 6 bits") << "/dev/lx40k-a"
                                   << "38400"
                                   << "6"
                                   << "1"
                                   << "Space"
                                   << line("/dev/lx40k-a", 38400, QSerialPort::Data6,
                                           QSerialPort::SpaceParity, QSerialPort::OneStop)
                                   << "2";
    QTest::newRow("mark, 5 bits, the last rate")
        << "/dev/lx40k-a"
        << "921600"
        << "5"
        << "2"
        << "Mark"
        << line("/dev/lx40k-a", 921600, QSerialPort::Data5, QSerialPort::MarkParity,
                QSerialPort::TwoStop)
        << "7";
    // Without a port the request is still sent, with an empty name: the panel leaves the refusal
    // to the one who opens the port.
    QTest::newRow("no port listed")
        << ""
        << "256000"
        << "8"
        << "1"
        << "None"
        << line("", 256000, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop) << "5";
}

void TestLinkPanel::requests()
{
    QFETCH(QString, port);
    QFETCH(QString, baud);
    QFETCH(QString, dataBits);
    QFETCH(QString, stopBits);
    QFETCH(QString, parity);
    QFETCH(LinkSettings, settings);
    QFETCH(QString, storedIndex);
    // The wanted port is the second item, so the request has to follow the selection and not just
    // the head of the list.
    if (!port.isEmpty())
        controls.serialPortInfoListBox->addItems({QStringLiteral("/dev/lx40k-first"), port});
    // For the row without a port the list is empty, so this selects nothing and the current text
    // stays empty.
    controls.serialPortInfoListBox->setCurrentText(port);
    controls.baudRateBox->setCurrentText(baud);
    controls.dataBitsBox->setCurrentText(dataBits);
    controls.stopBitsBox->setCurrentText(stopBits);
    controls.parityBox->setCurrentText(parity);

    // A close carries the same parameters and stores nothing.
    panel->requestClose();
    QCOMPARE(requestSpy->count(), 1);
    QCOMPARE(requestSpy->at(0).at(0).value<LinkSettings>(), settings);
    QCOMPARE(requestSpy->at(0).at(1).toBool(), false);
    // applySettings does not run in this test, so this also shows that building the panel and
    // changing its boxes write no file.
    QVERIFY(!QFile::exists(QStringLiteral("setting.ini")));

    panel->requestOpen();
    QCOMPARE(requestSpy->count(), 2);
    QCOMPARE(requestSpy->at(1).at(0).value<LinkSettings>(), settings);
    QCOMPARE(requestSpy->at(1).at(1).toBool(), true);
    QCOMPARE(QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat).value(baudRateKey),
             QVariant(storedIndex));

    // Nothing changes before the worker answers.
    verifyArrangement(false);
    QVERIFY(!panel->isOpen());
    QCOMPARE(events, QStringList());
}

void TestLinkPanel::answers_data()
{
    // The worker's answers in order: "<str>+" succeeded, "<str>-" failed, "lost" the port
    // vanished.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("told");
    // The controls and isOpen are separate columns because they part after a failed close: 断开
    // stays usable while isOpen is already false.
    QTest::addColumn<bool>("controlsOpen");
    QTest::addColumn<bool>("open");

    // The title here is 告警, that of the other two messages 警告; the entries are compared exactly.
    const QString openFailed = QStringLiteral("critical 告警 通信端口打开失败！");
    const QString closeFailed = QStringLiteral("critical 警告 通信端口关闭失败！");
    const QString lostBox = QStringLiteral("warning 警告 串口连接已断开，请检查设备后重新连接");
    QTest::newRow("nothing yet") << "" << QStringList() << false << false;
    QTest::newRow("opened") << "open+" << QStringList{"opened", "open=true"} << true << true;
    QTest::newRow("opened and closed")
        << "open+ close+" << QStringList{"opened", "open=true", "closed", "open=false"} << false
        << false;
    // "closed" is told for each successful close, but openChanged only when the state changes, so
    // no "open=false" follows here.
    QTest::newRow("close never opened") << "close+" << QStringList{"closed"} << false << false;
    QTest::newRow("open fails") << "open-" << QStringList{openFailed} << false << false;
    // The controls stay open, so the operator can close again; commands see a closed link.
    QTest::newRow("close fails") << "open+ close-"
                                 << QStringList{"opened", "open=true", closeFailed, "open=false"}
                                 << true << false;
    // The failed close has already brought "open=false", so the later success adds only "closed"
    // and releases the controls.
    QTest::newRow("closed after a failed close")
        << "open+ close- close+"
        << QStringList{"opened", "open=true", closeFailed, "open=false", "closed"} << false
        << false;
    // The other parts learn of the loss and of the closed state before the message is asked for.
    QTest::newRow("lost") << "open+ lost"
                          << QStringList{"opened", "open=true", "lost", "open=false", lostBox}
                          << false << false;
    QTest::newRow("reopened after the loss")
        << "open+ lost open+"
        << QStringList{"opened", "open=true", "lost", "open=false", lostBox, "opened", "open=true"}
        << true << true;
    // "opened" comes again for the second answer, but "open=true" does not, since the state was
    // true already.
    QTest::newRow("second open answered")
        << "open+ open+" << QStringList{"opened", "open=true", "opened"} << true << true;
    // A failed open clears the open state even after a successful one, while the controls stay
    // arranged for an open link.
    QTest::newRow("second open fails")
        << "open+ open-" << QStringList{"opened", "open=true", openFailed, "open=false"} << true
        << false;
    // The comparison is case-sensitive, and any text other than "open" is taken as the answer to a
    // close: "OPEN+" therefore closes the link.
    QTest::newRow("only \"open\" answers an open")
        << "open+ OPEN+" << QStringList{"opened", "open=true", "closed", "open=false"} << false
        << false;
}

void TestLinkPanel::answers()
{
    QFETCH(QString, script);
    QFETCH(QStringList, told);
    QFETCH(bool, controlsOpen);
    QFETCH(bool, open);
    // An empty script has no steps. "open-" is split into the text "open" and the flag false,
    // since the last character is not a plus.
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("lost"))
            panel->handleLinkLost();
        else
            panel->handleLinkResult(step.chopped(1), step.endsWith(QLatin1Char('+')));
    }
    QCOMPARE(events, told);
    verifyArrangement(controlsOpen);
    QCOMPARE(panel->isOpen(), open);
    // 自动重连 is not ticked in these rows, so even a loss asks for no new link.
    QCOMPARE(requestSpy->count(), 0);
}

void TestLinkPanel::retries_data()
{
    // As in answers, and: "tick"/"untick" click 自动重连, "retry" waits for the next request the
    // panel makes on its own, "close" is the operator's 断开.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("told"); // after the first opened, open=true
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("status"); // "back": the reconnection's marker

    const QString lostBox = QStringLiteral("warning 警告 串口连接已断开，请检查设备后重新连接");
    // A loss tells the same three things whether or not retries follow; the tests differ in what
    // comes after them.
    const QStringList lostTold = {"lost", "open=false", lostBox};
    const QStringList backTold = {"opened", "open=true"};
    QTest::newRow("not ticked: no retry") << "open+ lost" << lostTold << false << QString();
    // The two failures bring no message, unlike an open the operator asked for, and the third
    // answer tells a normal opening.
    QTest::newRow("failed retries tell nothing")
        << "tick open+ lost retry open- retry open- retry open+" << lostTold + backTold << true
        << "back";
    // The loss has already told "open=false", so the answer to the close adds only "closed".
    QTest::newRow("断开 stops them") << "tick open+ lost retry open- close close+"
                                     << lostTold + QStringList{"closed"} << false << QString();
    // The close is requested while the retry is still unanswered. The "open+" that then arrives
    // belongs to the overtaken retry and must not report an open link; only "close+" tells
    // something.
    QTest::newRow("a retry overtaken by 断开 is ignored")
        << "tick open+ lost retry close open+ close+" << lostTold + QStringList{"closed"} << false
        << QString();
    QTest::newRow("unticking stops them")
        << "tick open+ lost retry open- untick" << lostTold << false << QString();
    // Unticking stops further retries but does not withdraw the one under way: its success opens
    // the link and sets the marker.
    QTest::newRow("a retry that opens after the untick counts")
        << "tick open+ lost retry untick open+" << lostTold + backTold << true << "back";
    QTest::newRow("lost again after the reconnection")
        << "tick open+ lost retry open+ lost retry open+"
        << lostTold + backTold + lostTold + backTold << true << "back";
    // The second loss comes with the box unticked, so no retry text takes the marker's place and
    // the label ends up empty.
    QTest::newRow("the marker goes with the next loss")
        << "tick open+ lost retry open+ untick lost" << lostTold + backTold + lostTold << false
        << QString();
}

// Retries ask for the port and line that were opened, by name: a rescan may since have chosen
// another port in the list. When the retries end, none follows.
void TestLinkPanel::retries()
{
    QFETCH(QString, script);
    QFETCH(QStringList, told);
    QFETCH(bool, open);
    QFETCH(QString, status);
    controls.serialPortInfoListBox->addItems({"/dev/lx40k-a", "/dev/lx40k-b"});
    controls.serialPortInfoListBox->setCurrentIndex(0);
    controls.baudRateBox->setCurrentText(QStringLiteral("115200"));
    controls.parityBox->setCurrentText(QStringLiteral("Even"));
    panel->requestOpen();
    // Copied out of the spy as the reference for each later retry: /dev/lx40k-a at 115200 with
    // even parity.
    const LinkSettings opened = requestSpy->at(0).at(0).value<LinkSettings>();
    // Moves the selection to /dev/lx40k-b after the request, so a retry that read the list again
    // would ask for the wrong port.
    controls.serialPortInfoListBox->setCurrentIndex(1);

    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("lost")) {
            panel->handleLinkLost();
        } else if (step == QLatin1String("tick") || step == QLatin1String("untick")) {
            // click() acts as the operator does, flipping the box and sending clicked, which
            // setChecked would not send. As it only flips, the check after it catches a script
            // that ticks twice.
            controls.autoReconnectBox->click();
            QCOMPARE(controls.autoReconnectBox->isChecked(), step == QLatin1String("tick"));
        } else if (step == QLatin1String("close")) {
            panel->requestClose();
        } else if (step == QLatin1String("retry")) {
            // The controls wait as for an open link, so that 断开 can stop the retries.
            verifyArrangement(true);
            QCOMPARE(controls.reconnectStatus->text(), QStringLiteral("正在重连…"));
            // The wait runs the event loop, which timers need in order to fire, and allows 500 ms
            // beyond the interval for a busy machine.
            QVERIFY(requestSpy->wait(ReconnectPolicy::retryIntervalMs + 500));
            QCOMPARE(requestSpy->last().at(0).value<LinkSettings>(), opened);
            QCOMPARE(requestSpy->last().at(1).toBool(), true);
        } else {
            panel->handleLinkResult(step.chopped(1), step.endsWith(QLatin1Char('+')));
        }
    }
    // The first two entries are the "opened" and "open=true" of the first "open+", which the table
    // leaves out.
    QCOMPARE(events.mid(2), told);
    verifyArrangement(open);
    QCOMPARE(panel->isOpen(), open);
    // The time and the length of the outage differ from run to run, so only their form is checked.
    if (status == QLatin1String("back"))
        QVERIFY2(QRegularExpression(QStringLiteral("^已重连 \\d\\d:\\d\\d:\\d\\d（中断 \\d+ 秒）$"))
                     .match(controls.reconnectStatus->text())
                     .hasMatch(),
                 qPrintable(controls.reconnectStatus->text()));
    else
        QCOMPARE(controls.reconnectStatus->text(), status);
    // No retry comes to be waited for: the retry clock's interval passes, and none is asked.
    const int requests = requestSpy->count();
    // The extra 200 ms let a retry that falls due right at the end of the interval still arrive
    // and be counted.
    QTest::qWait(ReconnectPolicy::retryIntervalMs + 200);
    QCOMPARE(requestSpy->count(), requests);
}

// Creates a QApplication, which the widgets need; the guiless variant would not do here.
QTEST_MAIN(TestLinkPanel)
#include "tst_linkpanel.moc"
