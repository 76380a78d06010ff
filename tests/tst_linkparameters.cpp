/*
 * Checks the linkparameters functions that turn text and stored values into serial link settings
 * and port name lists. The tests come in pairs: Qt Test runs a _data slot to build a table, then
 * calls the slot of the same base name once per row, which fetches its columns and compares a
 * single result. The tests pass in every value themselves and open no window or port, and no row
 * depends on another.
 */
#include "serial/linkparameters.h"

#include <QTest>

class TestLinkParameters : public QObject
{
    Q_OBJECT

private slots:
    void parityCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        // The codes are those of QSerialPort::Parity, which has no value 1, so a position in the
        // list would not do: Even is second but must give 2.
        QTest::newRow("None is 0, not 1") << "None" << 0;
        QTest::newRow("Even") << "Even" << 2;
        QTest::newRow("Odd") << "Odd" << 3;
        QTest::newRow("Space") << "Space" << 4;
        QTest::newRow("Mark") << "Mark" << 5;
        // Only the exact spelling matches. Text that does not match gives -1, because 0 already
        // means None.
        QTest::newRow("case matters") << "none" << -1;
        QTest::newRow("upper case") << "EVEN" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("padded") << " Odd" << -1;
    }
    void parityCode()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QCOMPARE(linkparameters::parityCode(text), code);
    }

    void storedBaudIndex_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << QVariant(QStringLiteral("0")) << 0;
        QTest::newRow("115200") << QVariant(QStringLiteral("3")) << 3;
        QTest::newRow("last") << QVariant(QStringLiteral("7")) << 7;
        // With a count of 8 the valid indexes are 0 to 7, so 8 is the first one refused and falls
        // back to 0.
        QTest::newRow("one past the end") << QVariant(QStringLiteral("8")) << 0;
        QTest::newRow("negative") << QVariant(QStringLiteral("-1")) << 0;
        QTest::newRow("huge") << QVariant(QStringLiteral("2147483647")) << 0;
        QTest::newRow("beyond int") << QVariant(QStringLiteral("99999999999")) << 0;
        QTest::newRow("non-numeric") << QVariant(QStringLiteral("fast")) << 0;
        // A fraction is refused whole: the result is 0, not a truncated 2.
        QTest::newRow("fraction") << QVariant(QStringLiteral("2.5")) << 0;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("list") << QVariant(QStringList{"1", "2"}) << 0;
        // The value may be held as a number as well as text.
        QTest::newRow("integer") << QVariant(5) << 5;
    }
    void storedBaudIndex()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, index);
        QCOMPARE(linkparameters::storedBaudIndex(stored, 8), index);
    }

    void extraPortNames_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("unset") << QString() << QChar(':') << QStringList();
        QTest::newRow("one") << "/dev/pts/3" << QChar(':') << QStringList{"/dev/pts/3"};
        QTest::newRow("in order") << "/dev/pts/4:/tmp/ttyV0" << QChar(':')
                                  << QStringList{"/dev/pts/4", "/tmp/ttyV0"};
        // Splitting at each colon gives five pieces, three of them empty; the two names keep their
        // order.
        QTest::newRow("empty entries dropped")
            << ":/dev/pts/4::/tmp/ttyV0:" << QChar(':') << QStringList{"/dev/pts/4", "/tmp/ttyV0"};
        QTest::newRow("windows separator keeps drive colons")
            << "COM7;;\\\\.\\CNCA0" << QChar(';') << QStringList{"COM7", "\\\\.\\CNCA0"};
    }
    void extraPortNames()
    {
        QFETCH(QString, value);
        QFETCH(QChar, separator);
        QFETCH(QStringList, names);
        QCOMPARE(linkparameters::extraPortNames(value, separator), names);
    }

    void mergePortNames_data()
    {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("merged");
        QTest::newRow("nothing") << QStringList() << QStringList() << QStringList();
        QTest::newRow("extras only")
            << QStringList() << QStringList{"/dev/pts/2"} << QStringList{"/dev/pts/2"};
        QTest::newRow("extras after the system's")
            << QStringList{"ttyS0", "ttyUSB0"} << QStringList{"/dev/pts/2", "/dev/pts/5"}
            << QStringList{"ttyS0", "ttyUSB0", "/dev/pts/2", "/dev/pts/5"};
        // ttyUSB0 keeps its place among the system's ports and is not added again at the end.
        QTest::newRow("extra already listed by the system")
            << QStringList{"ttyS0", "ttyUSB0"} << QStringList{"ttyUSB0", "/dev/pts/2"}
            << QStringList{"ttyS0", "ttyUSB0", "/dev/pts/2"};
        QTest::newRow("extra named twice")
            << QStringList{"ttyS0"} << QStringList{"/dev/pts/2", "/dev/pts/2"}
            << QStringList{"ttyS0", "/dev/pts/2"};
        // Only extras are checked for duplicates; removing them from the finished list would break
        // this row.
        QTest::newRow("system doubles kept")
            << QStringList{"ttyS0", "ttyS0"} << QStringList() << QStringList{"ttyS0", "ttyS0"};
    }
    void mergePortNames()
    {
        QFETCH(QStringList, system);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, merged);
        QCOMPARE(linkparameters::mergePortNames(system, extra), merged);
    }
};

// Runs under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLinkParameters)
#include "tst_linkparameters.moc"
