#include "window/widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// What the window takes from setting.ini at start, and what it leaves in it.
class TestStartupSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        workDir.reset(new QTemporaryDir);
        QVERIFY(workDir->isValid());
        QVERIFY(QDir::setCurrent(workDir->path()));
        qunsetenv("LX40K_EXTRA_PORTS");
    }
    void cleanup()
    {
        QDir::setCurrent(QDir::tempPath());
        workDir.reset();
    }

    // The window applies the file at start: the connection panel its keys, the recording side
    // the saving locations. What the panel makes of each content is tested in its own suite.
    void windowAppliesTheFile_data()
    {
        QTest::addColumn<QByteArray>("contents"); // null: no file
        QTest::addColumn<QString>("baudShown");
        QTest::addColumn<QString>("manualPath");
        QTest::addColumn<QString>("autoSaveDir");
        QTest::addColumn<QStringList>("stored"); // afterwards, sorted

        const QString noReconnect = QStringLiteral("autoReconnect=false");
        // The chart's, between the saving locations and the record format.
        const QStringList chart{"plotBandMA=true", "plotBandNPN=true", "plotBandPNP=true",
                                "plotPoints=500",  "plotYAuto=true",   "plotYMax=1000",
                                "plotYMin=0"};
        // 发布's, between the chart's and the record format; 由数据设定's after the record format.
        const QString text = QStringLiteral("recordFormat=text");
        const QStringList afterChart =
            QStringList{"publish=false",     "publishCaFile=",   "publishHost=localhost",
                        "publishPassword=",  "publishPort=1883", "publishReadingsQos=0",
                        "publishTopicRoot=", "publishUser=",     text,
                        "teachCount=1000",   "teachMargin=10",   "teachSource=evaluation"};
        QTest::newRow("no file: every key written")
            << QByteArray() << "9600" << QString() << QString()
            << QStringList{noReconnect, "autoSaveDir=", "baudRate=0", "manualFileSavePath="} +
                   chart + afterChart;
        QTest::newRow("rate and manual file")
            << QByteArray("[globalSetting]\nbaudRate=3\nmanualFileSavePath=/data/run 1/hist.txt\n")
            << "115200"
            << "/data/run 1/hist.txt" << QString()
            << QStringList{noReconnect, "autoSaveDir=", "baudRate=3",
                           "manualFileSavePath=/data/run 1/hist.txt"} +
                   chart + afterChart;
        QTest::newRow("locations restored")
            << QByteArray("[globalSetting]\nbaudRate=1\nmanualFileSavePath=/data/run "
                          "1/hist.txt\nautoSaveDir=/data/auto\n")
            << "19200"
            << "/data/run 1/hist.txt"
            << "/data/auto"
            << QStringList{noReconnect, "autoSaveDir=/data/auto", "baudRate=1",
                           "manualFileSavePath=/data/run 1/hist.txt"} +
                   chart + afterChart;
        QTest::newRow("timed save folder only")
            << QByteArray("[globalSetting]\nautoSaveDir=/data/auto\n") << "9600" << QString()
            << "/data/auto"
            << QStringList{noReconnect, "autoSaveDir=/data/auto", "baudRate=0",
                           "manualFileSavePath="} +
                   chart + afterChart;
    }
    void windowAppliesTheFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, baudShown);
        QFETCH(QString, manualPath);
        QFETCH(QString, autoSaveDir);
        QFETCH(QStringList, stored);
        if (!contents.isNull()) {
            QFile file("setting.ini");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        {
            Widget window;
            QCOMPARE(window.findChild<QComboBox *>("baudRateBox")->currentText(), baudShown);
            QCOMPARE(window.findChild<QLabel *>("manualFilePath")->text(), manualPath);
            QCOMPARE(window.findChild<QLabel *>("saveHistPath")->text(), autoSaveDir);
        }
        QSettings settings("setting.ini", QSettings::IniFormat);
        settings.beginGroup("globalSetting");
        QStringList keys;
        for (const QString &key : settings.allKeys())
            keys << key + '=' + settings.value(key).toString();
        keys.sort();
        QCOMPARE(keys, stored);
        QCOMPARE(settings.childGroups(), QStringList());
        settings.endGroup();
        QCOMPARE(settings.allKeys().size(), stored.size());
    }

    // Only what a click stores, "true" or "false", is read as such; any other value is the
    // default, unticked, and stays in the file as the operator wrote it. A missing key is written.
    void reconnectValueRead_data()
    {
        QTest::addColumn<QByteArray>("value"); // null: no key
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("stored"); // afterwards

        const auto row = [](const char *value, bool ticked, const char *stored) {
            QTest::newRow(value) << QByteArray(value) << ticked << QString::fromLatin1(stored);
        };
        row("true", true, "true");
        row("false", false, "false");
        QTest::newRow("missing") << QByteArray() << false << QStringLiteral("false");
        row("no", false, "no");
        row("off", false, "off");
        row("yes", false, "yes");
        row("garbage", false, "garbage");
        row("1", false, "1");
        row("TRUE", false, "TRUE");
        QTest::newRow("empty") << QByteArray("") << false << QString();
    }
    void reconnectValueRead()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, ticked);
        QFETCH(QString, stored);
        QFile file("setting.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[globalSetting]\nbaudRate=3\n");
        if (!value.isNull())
            file.write("autoReconnect=" + value + "\n");
        file.close();
        {
            Widget window;
            window.show();
            QCOMPARE(window.findChild<QCheckBox *>("autoReconnectBox")->isChecked(), ticked);
        }
        QSettings settings("setting.ini", QSettings::IniFormat);
        QCOMPARE(settings.value("globalSetting/autoReconnect").toString(), stored);
        QCOMPARE(settings.value("globalSetting/baudRate").toString(), QStringLiteral("3"));
    }

    // 自动重连 is written when the operator clicks it and is ticked again at the next start.
    void reconnectChoiceKept()
    {
        const auto stored = [] {
            return QSettings("setting.ini", QSettings::IniFormat)
                .value("globalSetting/autoReconnect")
                .toString();
        };
        for (const bool ticked : {true, false}) {
            Widget window;
            window.show();
            auto *box = window.findChild<QCheckBox *>("autoReconnectBox");
            QVERIFY(box);
            QCOMPARE(box->isChecked(), !ticked);
            QTest::mouseClick(box, Qt::LeftButton, {},
                              QPoint(box->height() / 2, box->height() / 2));
            QCOMPARE(box->isChecked(), ticked);
            QCOMPARE(stored(), QVariant(ticked).toString());
        }
        Widget window;
        QVERIFY(!window.findChild<QCheckBox *>("autoReconnectBox")->isChecked());
    }

    // 记录格式 shows what the file says when it says exactly "text" or "csv", else 文本, and
    // leaves the value as it is; a missing key is written. The operator's choice is stored, and
    // shown at the next start.
    void recordFormatKept_data()
    {
        QTest::addColumn<QByteArray>("value"); // null: no key
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored"); // afterwards
        QTest::addColumn<QString>("other");  // the other item, and its name in the file

        QTest::newRow("missing") << QByteArray() << "文本"
                                 << "text"
                                 << "CSV|csv";
        QTest::newRow("text") << QByteArray("text") << "文本"
                              << "text"
                              << "CSV|csv";
        QTest::newRow("csv") << QByteArray("csv") << "CSV"
                             << "csv"
                             << "文本|text";
        QTest::newRow("CSV") << QByteArray("CSV") << "文本"
                             << "CSV"
                             << "CSV|csv";
        QTest::newRow("garbage") << QByteArray("garbage") << "文本"
                                 << "garbage"
                                 << "CSV|csv";
    }
    void recordFormatKept()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, other);
        const auto inFile = [] {
            return QSettings("setting.ini", QSettings::IniFormat)
                .value("globalSetting/recordFormat")
                .toString();
        };
        QFile file("setting.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[globalSetting]\nbaudRate=3\n");
        if (!value.isNull())
            file.write("recordFormat=" + value + "\n");
        file.close();
        {
            Widget window;
            window.show();
            auto *box = window.findChild<QComboBox *>("recordFormatBox");
            QCOMPARE(box->currentText(), shown);
            QCOMPARE(inFile(), stored);
            // The operator picks the other item with the keyboard.
            box->setFocus();
            QTest::keyClick(box, shown == box->itemText(0) ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(box->currentText(), other.section('|', 0, 0));
            QCOMPARE(inFile(), other.section('|', 1));
        }
        Widget window;
        QCOMPARE(window.findChild<QComboBox *>("recordFormatBox")->currentText(),
                 other.section('|', 0, 0));
    }

private:
    QScopedPointer<QTemporaryDir> workDir;
};

QTEST_MAIN(TestStartupSettings)
#include "tst_startupsettings.moc"
