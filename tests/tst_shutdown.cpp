#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The program ends in order with the link open: closed window, SIGTERM or SIGINT alike.
class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void endsInOrder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signal");
        QTest::newRow("window closed") << "close" << 0;
        QTest::newRow("SIGTERM") << "signal" << int(SIGTERM);
        QTest::newRow("SIGINT") << "signal" << int(SIGINT);
    }
    void endsInOrder()
    {
        QFETCH(QString, how);
        QFETCH(int, signal);
        QTemporaryDir workDir;
        QVERIFY(workDir.isValid());
        QProcess program;
        program.setWorkingDirectory(workDir.path());
        program.start(QCoreApplication::applicationDirPath() + "/lx40k-shutdownhelper", {how});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        if (signal) {
            QByteArray out;
            while (!out.contains("link open") && program.waitForReadyRead(10000))
                out += program.readAllStandardOutput();
            QVERIFY2(out.contains("link open"), out.constData());
            ::kill(pid_t(program.processId()), signal);
        }
        QVERIFY(program.waitForFinished(20000));
        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, errors.constData());
        QVERIFY2(!errors.contains("QThread"), errors.constData());
        QVERIFY(QFile::exists(workDir.filePath("setting.ini")));
    }
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
