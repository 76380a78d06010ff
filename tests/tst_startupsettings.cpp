#include "widget.h"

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

    // The window applies the file at start; what the panel makes of each content is tested
    // in its own suite.
    void windowAppliesTheFile()
    {
        QFile file("setting.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[globalSetting]\nbaudRate=3\nmanualFileSavePath=/data/run 1/hist.txt\n");
        file.close();
        {
            Widget window;
            QCOMPARE(window.findChild<QComboBox *>("baudRateBox")->currentText(),
                     QStringLiteral("115200"));
            QCOMPARE(window.findChild<QLabel *>("manualFilePath")->text(),
                     QStringLiteral("/data/run 1/hist.txt"));
            QCOMPARE(window.findChild<QLabel *>("saveHistPath")->text(), QString());
        }
        QSettings settings("setting.ini", QSettings::IniFormat);
        QCOMPARE(settings.allKeys().size(), 4);
        QCOMPARE(settings.value("globalSetting/baudRate"), QVariant(QStringLiteral("3")));
        QVERIFY(settings.contains("globalSetting/autoSaveDir"));
        QCOMPARE(settings.value("globalSetting/autoReconnect").toString(), QStringLiteral("false"));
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

private:
    QScopedPointer<QTemporaryDir> workDir;
};

QTEST_MAIN(TestStartupSettings)
#include "tst_startupsettings.moc"
