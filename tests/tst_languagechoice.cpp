#include "window/translations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Which language the program starts in, from setting.ini and the command line, and what
// choosing Chinese does to Qt's own dialogs.
class TestLanguageChoice : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        workDir.reset(new QTemporaryDir);
        QVERIFY(workDir->isValid());
        QVERIFY(QDir::setCurrent(workDir->path()));
    }
    void cleanup()
    {
        QDir::setCurrent(QDir::tempPath());
        workDir.reset();
    }

    void choice_data()
    {
        QTest::addColumn<QString>("file");        // setting.ini as it is before the start
        QTest::addColumn<QString>("commandLine"); // --lang, empty when not given
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stored"); // globalSetting/language afterwards

        const QString keys = QStringLiteral("[globalSetting]\nbaudRate=3\n");
        const auto with = [&keys](const char *value) {
            return keys + QStringLiteral("language=%1\n").arg(QLatin1String(value));
        };
        const auto row = [](const char *name, const QString &file, const char *commandLine,
                            const char *language, const char *stored) {
            QTest::newRow(name) << file << QString::fromLatin1(commandLine)
                                << QString::fromLatin1(language) << QString::fromLatin1(stored);
        };
        row("no file", QString(), "", "zh", "zh");
        row("key missing", keys, "", "zh", "zh");
        row("zh", with("zh"), "", "zh", "zh");
        row("en", with("en"), "", "en", "en");
        row("EN, any case", with(" EN"), "", "en", "EN");
        // Left as the operator wrote it: only a missing key is written.
        row("unknown", with("fr"), "", "zh", "fr");
        row("empty value", with(""), "", "zh", "");
        row("command line en over zh", with("zh"), "en", "en", "zh");
        row("command line zh over en", with("en"), "zh", "zh", "en");
        row("command line, key missing", keys, "en", "en", "zh");
        row("unknown command line", with("en"), "de", "en", "en");
    }

    void choice()
    {
        QFETCH(QString, file);
        QFETCH(QString, commandLine);
        QFETCH(QString, language);
        QFETCH(QString, stored);
        if (!file.isNull()) {
            QFile ini(QStringLiteral("setting.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(file.toUtf8());
        }
        QCOMPARE(translations::chosenLanguage(commandLine), language);
        const QSettings after(QStringLiteral("setting.ini"), QSettings::IniFormat);
        QCOMPARE(after.value(QStringLiteral("globalSetting/language")).toString(), stored);
        // The other keys stay as they were.
        if (!file.isNull())
            QCOMPARE(after.value(QStringLiteral("globalSetting/baudRate")).toString(),
                     QStringLiteral("3"));
    }

    // Last: the translators stay installed for the rest of the process.
    void chineseTranslatesQtsOwnDialogs()
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), QStringLiteral("设备未连接"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
        QVERIFY(translations::installTranslations(*qApp, translations::chinese));
        QMessageBox translated(QMessageBox::Warning, QStringLiteral("警告"),
                               QStringLiteral("设备未连接"), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(translated.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        // Our own texts are Chinese already and stay as written.
        QCOMPARE(QCoreApplication::translate("Widget", "连接"), QStringLiteral("连接"));
    }

private:
    QScopedPointer<QTemporaryDir> workDir;
};

QTEST_MAIN(TestLanguageChoice)
#include "tst_languagechoice.moc"
