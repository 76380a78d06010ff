#include "computerdata.h"
#include "statistics.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <numeric>

using Readings = QVector<int>;

// The statistics worker: one line and the count per reading, then mean and sample deviation of
// the most recent 1000 readings.
class TestComputerData : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void signalsPerReading();
    void historyLineCarriesTheHandlingTime();
    void windowRollsOver();
    void clearRestarts();
    void clearOnItsThreadWhileReadingsStream();
};

void TestComputerData::readings_data()
{
    QTest::addColumn<Readings>("sequence");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<float>("mean");
    QTest::addColumn<float>("deviation");

    QTest::newRow("single reading") << Readings{4711} << 1LL << 0.0f << 0.0f;
    QTest::newRow("two readings") << Readings{100, 104} << 2LL << 102.0f << 2.828427f;
    QTest::newRow("all equal") << Readings(37, 250) << 37LL << 250.0f << 0.0f;
    QTest::newRow("zeros") << Readings(5, 0) << 5LL << 0.0f << 0.0f;
    QTest::newRow("both ends of the range")
        << Readings{0, 16777215} << 2LL << 8388607.5f << 11863283.0f;
    // The mean 16777214.67 rounds to the float 16777215; against it the deviations are 0, 1, 0
    // (against the exact mean the result would be 0.57735).
    QTest::newRow("deviations against the float mean")
        << Readings{16777215, 16777214, 16777215} << 3LL << 16777215.0f << 0.70710677f;
    QTest::newRow("all largest") << Readings(1000, 16777215) << 1000LL << 16777215.0f << 0.0f;
}

void TestComputerData::readings()
{
    QFETCH(Readings, sequence);
    QFETCH(qint64, count);
    QFETCH(float, mean);
    QFETCH(float, deviation);

    ComputerData worker;
    QSignalSpy lines(&worker, &ComputerData::showResultMsg_signal);
    QSignalSpy results(&worker, &ComputerData::dealedData_signal);
    for (int reading : sequence)
        worker.getDataSlot(reading);

    QCOMPARE(lines.size(), sequence.size());
    QCOMPARE(results.size(), sequence.size());
    const QList<QVariant> lastLine = lines.last();
    QCOMPARE(lastLine.at(1).toLongLong(), count);
    const QStringList lineList = lastLine.at(0).toStringList();
    QCOMPARE(lineList.size(), 1);
    QVERIFY(lineList.first().endsWith(")     " + QString::number(sequence.last())));

    const QList<QVariant> last = results.last();
    QCOMPARE(last.at(0).toInt(), sequence.last());
    const float gotMean = last.at(1).toFloat();
    const float gotDeviation = last.at(2).toFloat();
    QVERIFY(!qIsNaN(gotMean) && !qIsNaN(gotDeviation));
    // Exact: these are the float results of the stated rounding rules.
    QCOMPARE(gotMean, mean);
    if (deviation == 0.0f)
        QVERIFY2(gotDeviation == 0.0f, qPrintable(QString::number(double(gotDeviation))));
    else
        QCOMPARE(gotDeviation, deviation);
}

void TestComputerData::signalsPerReading()
{
    ComputerData worker;
    QStringList order;
    connect(&worker, &ComputerData::showResultMsg_signal, this,
            [&](QStringList, qint64 count) { order << "line " + QString::number(count); });
    connect(&worker, &ComputerData::dealedData_signal, this,
            [&](int reading, float, float) { order << "stats " + QString::number(reading); });

    worker.getDataSlot(7);
    worker.getDataSlot(9);
    QCOMPARE(order, QStringList({"line 1", "stats 7", "line 2", "stats 9"}));
}

void TestComputerData::historyLineCarriesTheHandlingTime()
{
    ComputerData worker;
    QSignalSpy lines(&worker, &ComputerData::showResultMsg_signal);
    const QDateTime before = QDateTime::currentDateTime();
    worker.getDataSlot(1234);
    const QDateTime after = QDateTime::currentDateTime();

    const QString line = lines.first().at(0).toStringList().first();
    QCOMPARE(line.size(), 30);
    const QRegularExpressionMatch match =
        QRegularExpression(R"(^\((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\)     1234$)").match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    const QDateTime stamped = QDateTime::fromString(match.captured(1), "yyyy-MM-dd hh:mm:ss");
    QVERIFY(stamped >= before.addMSecs(-before.time().msec()));
    QVERIFY(stamped <= after);
}

void TestComputerData::windowRollsOver()
{
    ComputerData worker;
    QSignalSpy results(&worker, &ComputerData::dealedData_signal);
    for (int reading = 1; reading <= 1000; ++reading)
        worker.getDataSlot(reading);
    QCOMPARE(results.last().at(1).toFloat(), 500.5f);

    worker.getDataSlot(1001);
    // The window now holds 2 ... 1001.
    QCOMPARE(results.last().at(1).toFloat(), 501.5f);
    Readings window(1000);
    std::iota(window.begin(), window.end(), 2);
    QCOMPARE(results.last().at(2).toFloat(), statistics::meanAndStd(window.constData(), 1000).std);
    QCOMPARE(results.last().at(2).toFloat(), 288.81943f);

    // A much later reading still sees only the most recent 1000.
    for (int i = 0; i < 2500; ++i)
        worker.getDataSlot(i % 2 ? 10 : 20);
    QCOMPARE(results.last().at(1).toFloat(), 15.0f);
    QCOMPARE(results.last().at(2).toFloat(), float(std::sqrt(25.0 * 1000 / 999)));
}

void TestComputerData::clearRestarts()
{
    ComputerData worker;
    QSignalSpy lines(&worker, &ComputerData::showResultMsg_signal);
    QSignalSpy results(&worker, &ComputerData::dealedData_signal);
    for (int reading : {500, 600, 700})
        worker.getDataSlot(reading);
    worker.clearDataSlot();
    worker.clearDataSlot();
    worker.getDataSlot(900);
    QCOMPARE(lines.last().at(1).toLongLong(), 1LL);
    QCOMPARE(results.last().at(1).toFloat(), 0.0f);
    worker.getDataSlot(904);
    QCOMPARE(lines.last().at(1).toLongLong(), 2LL);
    QCOMPARE(results.last().at(1).toFloat(), 902.0f);
    QCOMPARE(results.last().at(2).toFloat(), 2.828427f);
}

// The clear is a queued call between readings that arrive queued from another thread.
void TestComputerData::clearOnItsThreadWhileReadingsStream()
{
    QThread thread;
    auto *worker = new ComputerData;
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();

    QList<qint64> counts;
    QList<float> means;
    connect(worker, &ComputerData::showResultMsg_signal, this,
            [&](QStringList, qint64 count) { counts << count; });
    connect(worker, &ComputerData::dealedData_signal, this,
            [&](int, float mean, float) { means << mean; });

    for (int i = 0; i < 200; ++i)
        QMetaObject::invokeMethod(worker, "getDataSlot", Qt::QueuedConnection, Q_ARG(int, 10 + i));
    QMetaObject::invokeMethod(worker, &ComputerData::clearDataSlot, Qt::QueuedConnection);
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(worker, "getDataSlot", Qt::QueuedConnection, Q_ARG(int, 5));

    QTRY_COMPARE(counts.size(), 203);
    QTRY_COMPARE(means.size(), 203);
    QCOMPARE(counts.at(199), 200LL);
    QCOMPARE(counts.mid(200), QList<qint64>({1, 2, 3}));
    QCOMPARE(means.at(200), 0.0f);
    QCOMPARE(means.at(202), 5.0f);

    thread.quit();
    thread.wait();
}

QTEST_MAIN(TestComputerData)
#include "tst_computerdata.moc"
