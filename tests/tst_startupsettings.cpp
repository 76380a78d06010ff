#include "widget.h"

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

    void emptyFolderGetsTheKeys()
    {
        {
            Widget window;
            QCOMPARE(window.findChild<QComboBox *>("baudRateBox")->currentText(),
                     QStringLiteral("9600"));
            QCOMPARE(window.findChild<QLabel *>("manualFilePath")->text(), QString());
            QCOMPARE(window.findChild<QLabel *>("saveHistPath")->text(), QString());
        }
        QSettings settings("setting.ini", QSettings::IniFormat);
        QCOMPARE(settings.allKeys().size(), 3);
        QCOMPARE(settings.value("globalSetting/baudRate"), QVariant(QStringLiteral("0")));
        QVERIFY(settings.contains("globalSetting/manualFileSavePath"));
        QCOMPARE(settings.value("globalSetting/manualFileSavePath").toString(), QString());
        QVERIFY(settings.contains("globalSetting/autoSaveDir"));
        QCOMPARE(settings.value("globalSetting/autoSaveDir").toString(), QString());
    }

    void storedValues_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("baudShown");
        QTest::addColumn<QString>("manualPath");
        QTest::addColumn<QString>("autoSaveDir");
        QTest::newRow("115200") << QByteArray("[globalSetting]\nbaudRate=3\n") << "115200"
                                << ""
                                << "";
        QTest::newRow("last rate") << QByteArray("[globalSetting]\nbaudRate=7\n") << "921600"
                                   << ""
                                   << "";
        QTest::newRow("non-numeric") << QByteArray("[globalSetting]\nbaudRate=fast\n") << "9600"
                                     << ""
                                     << "";
        QTest::newRow("negative") << QByteArray("[globalSetting]\nbaudRate=-2\n") << "9600"
                                  << ""
                                  << "";
        QTest::newRow("one past the end") << QByteArray("[globalSetting]\nbaudRate=8\n") << "9600"
                                          << ""
                                          << "";
        QTest::newRow("huge") << QByteArray("[globalSetting]\nbaudRate=4294967299\n") << "9600"
                              << ""
                              << "";
        QTest::newRow("empty value") << QByteArray("[globalSetting]\nbaudRate=\n") << "9600"
                                     << ""
                                     << "";
        QTest::newRow("locations restored")
            << QByteArray("[globalSetting]\nbaudRate=1\nmanualFileSavePath=/data/run "
                          "1/hist.txt\nautoSaveDir=/data/auto\n")
            << "19200"
            << "/data/run 1/hist.txt"
            << "/data/auto";
        QTest::newRow("stray keys and sections")
            << QByteArray("[other]\nbaudRate=5\n[globalSetting]\nnoise=1\nbaudRate=2\n") << "38400"
            << ""
            << "";
        QTest::newRow("not an INI file")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe=[[[", 23) << "9600"
            << ""
            << "";
    }
    void storedValues()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, baudShown);
        QFETCH(QString, manualPath);
        QFETCH(QString, autoSaveDir);
        QFile file("setting.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        Widget window;
        QCOMPARE(window.findChild<QComboBox *>("baudRateBox")->currentText(), baudShown);
        QCOMPARE(window.findChild<QLabel *>("manualFilePath")->text(), manualPath);
        QCOMPARE(window.findChild<QLabel *>("saveHistPath")->text(), autoSaveDir);
    }

    void presentKeysAreNotRewritten()
    {
        {
            QSettings settings("setting.ini", QSettings::IniFormat);
            settings.setValue("globalSetting/baudRate", "fast");
            settings.setValue("globalSetting/manualFileSavePath", "/data/hist.txt");
        }
        {
            Widget window;
        }
        QSettings settings("setting.ini", QSettings::IniFormat);
        QCOMPARE(settings.value("globalSetting/baudRate").toString(), QStringLiteral("fast"));
        QCOMPARE(settings.value("globalSetting/manualFileSavePath").toString(),
                 QStringLiteral("/data/hist.txt"));
        QCOMPARE(settings.value("globalSetting/autoSaveDir").toString(), QString());
    }

    void unreadableFileStartsWithDefaults()
    {
        // A folder in the file's place can be neither read nor written, root or not.
        QVERIFY(QDir().mkdir("setting.ini"));
        Widget window;
        QCOMPARE(window.findChild<QComboBox *>("baudRateBox")->currentText(),
                 QStringLiteral("9600"));
        QVERIFY(QFileInfo("setting.ini").isDir());
    }

private:
    QScopedPointer<QTemporaryDir> workDir;
};

QTEST_MAIN(TestStartupSettings)
#include "tst_startupsettings.moc"
