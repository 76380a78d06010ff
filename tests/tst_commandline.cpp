/*
 * Runs commandline::parse over three tables, one for each kind of outcome: options to start with,
 * a text to print with exit code 0, and a refusal with exit code 2. Arguments and expected texts
 * go through the same placeholder substitution, because the temporary folder's path is known only
 * at run time. The folder and its one file are made before the first test and shared by all of
 * them; no test changes their contents.
 */
#include "program/commandline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// QVariant holds the table's values, so the enum must be a known metatype before it can be a
// column in printsAndEnds_data().
Q_DECLARE_METATYPE(CommandLine::Action)

// The program's arguments turned into start options, a text to print, or a refusal. In the
// tables "@dir" stands for an existing folder, "@file" for a file in it and "@missing" for a
// path that does not exist.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Makes the file that "@file" stands for. Nothing makes "gone", the name behind "@missing",
    // and the folder-missing row depends on that.
    void initTestCase()
    {
        QVERIFY(work.isValid());
        QFile file(work.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void startOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("autosaveDir");
        QTest::addColumn<QString>("language");
        // An option that is not given leaves its field at the value seen here: rate 0 and no
        // connect.
        QTest::newRow("none: today's start") << QStringList() << "" << 0 << false << ""
                                             << "";
        QTest::newRow("port only")
            << QStringList{"--port", "ttyUSB0"} << "ttyUSB0" << 0 << false << ""
            << "";
        QTest::newRow("port, rate, connect")
            << QStringList{"--port", "COM3", "--baud", "921600", "--connect"} << "COM3" << 921600
            << true << ""
            << "";
        QTest::newRow("value after =") << QStringList{"--port=/dev/pts/3", "--baud=9600"}
                                       << "/dev/pts/3" << 9600 << false << ""
                                       << "";
        QTest::newRow("rate without port: chosen, nothing opened")
            << QStringList{"--baud", "256000"} << "" << 256000 << false << ""
            << "";
        QTest::newRow("timed save folder")
            << QStringList{"--autosave", "@dir"} << "" << 0 << false << "@dir"
            << "";
        // "." is resolved against the current directory, which startOptions() sets to the work
        // folder; the expected value is therefore that folder's full path.
        QTest::newRow("relative folder: made absolute")
            << QStringList{"--autosave", "."} << "" << 0 << false << "@dir"
            << "";
        QTest::newRow("english") << QStringList{"--lang", "en"} << "" << 0 << false << ""
                                 << "en";
        QTest::newRow("chinese, upper case")
            << QStringList{"--lang", "ZH"} << "" << 0 << false << ""
            << "zh";
        QTest::newRow("all of them")
            << QStringList{"--lang", "en",   "--autosave", "@dir",  "--connect",
                           "--port", "COM7", "--baud",     "115200"}
            << "COM7" << 115200 << true << "@dir"
            << "en";
    }
    void startOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, autosaveDir);
        // Has to come before parse(), or the "." row would name the directory the test was started
        // in.
        QVERIFY(QDir::setCurrent(work.path()));
        const CommandLine line = parse(arguments);
        QCOMPARE(line.action, CommandLine::Start);
        QCOMPARE(line.text, QString());
        QTEST(line.options.port, "port");
        QTEST(line.options.baud, "baud");
        QTEST(line.options.connect, "connect");
        // Compared by hand because the column holds a placeholder; QTEST would compare the parsed
        // path with the literal "@dir".
        QCOMPARE(line.options.autosaveDir, substituted(autosaveDir));
        QTEST(line.options.language, "language");
    }

    void printsAndEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("textPart");
        QTest::newRow("--help") << QStringList{"--help"} << CommandLine::ShowHelp << "--autosave";
        QTest::newRow("-h") << QStringList{"-h"} << CommandLine::ShowHelp << "--connect";
        // A rate of 5 alone would be refused. Help must win even when it stands after the bad
        // value. The text searched for is a rate, so this row also checks that the help names the
        // accepted ones.
        QTest::newRow("help over a bad value")
            << QStringList{"--baud", "5", "--help"} << CommandLine::ShowHelp << "921600";
        QTest::newRow("--version")
            << QStringList{"--version"} << CommandLine::ShowVersion << "lx40k-d ";
    }
    void printsAndEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, textPart);
        const CommandLine line = parse(arguments);
        QTEST(line.action, "action");
        QVERIFY2(line.text.contains(textPart), qPrintable(line.text));
        QVERIFY(line.text.endsWith(QLatin1Char('\n')));
        QCOMPARE(line.exitCode(), 0);
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option")
            << QStringList{"--prot", "COM3"} << "Unknown option 'prot'.";
        QTest::newRow("missing value") << QStringList{"--port"} << "Missing value after '--port'.";
        QTest::newRow("positional argument")
            << QStringList{"COM3"} << "Unexpected argument 'COM3'.";
        // This row spells out the whole message with its list of rates. The next two give only its
        // beginning, which is enough because refused() compares with startsWith.
        QTest::newRow("rate the form lacks") << QStringList{"--baud", "57600"}
                                             << "--baud takes one of 9600, 19200, 38400, 115200, "
                                                "230400, 256000, 460800, 921600, not '57600'.";
        QTest::newRow("rate not a number")
            << QStringList{"--baud", "fast"} << "--baud takes one of";
        QTest::newRow("rate with decimals")
            << QStringList{"--baud", "9600.0"} << "--baud takes one of";
        QTest::newRow("connect without port")
            << QStringList{"--connect", "--baud", "9600"} << "--connect needs --port";
        // A name of one blank is refused like a missing one. With --connect also present, the
        // complaint must be about the name and not that --connect lacks a port.
        QTest::newRow("empty port name")
            << QStringList{"--port", " ", "--connect"} << "--port needs a port name.";
        QTest::newRow("folder missing")
            << QStringList{"--autosave", "@missing"} << "--autosave: no folder '@missing'.";
        QTest::newRow("folder empty")
            << QStringList{"--autosave", ""} << "--autosave: no folder ''.";
        QTest::newRow("folder is a file")
            << QStringList{"--autosave", "@file"} << "--autosave: '@file' is not a folder.";
        QTest::newRow("language unknown")
            << QStringList{"--lang", "fr"} << "--lang takes en or zh, not 'fr'.";
        // The region is not cut off to give "en"; only the letter case is forgiving, as the "ZH"
        // row of startOptions_data() shows.
        QTest::newRow("language with region")
            << QStringList{"--lang", "en_US"} << "--lang takes en or zh";
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CommandLine line = parse(arguments);
        QCOMPARE(line.action, CommandLine::Refuse);
        QVERIFY2(line.text.startsWith(substituted(message)), qPrintable(line.text));
        QCOMPARE(line.exitCode(), 2);
    }

private:
    // Takes the text by value because replace() edits in place. Text without a placeholder comes
    // back unchanged, so it can be applied to every argument and message. "no folder '@missing'"
    // becomes "no folder '<work folder>/gone'". The path is cleaned so that it is in normal form
    // when compared with the parsed one.
    QString substituted(QString text) const
    {
        const QString dir = QDir::cleanPath(work.path());
        return text.replace(QStringLiteral("@missing"), dir + QStringLiteral("/gone"))
            .replace(QStringLiteral("@file"), dir + QStringLiteral("/notes.txt"))
            .replace(QStringLiteral("@dir"), dir);
    }
    // Puts the program name first, as argv has it, so the tables list only what a user would type
    // after it.
    CommandLine parse(QStringList arguments) const
    {
        for (QString &argument : arguments)
            argument = substituted(argument);
        return commandline::parse(QStringList{QStringLiteral("lx40k-d")} + arguments);
    }

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir work;
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
