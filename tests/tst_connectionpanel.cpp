#include "filedialog.h"
#include "results/resultpanel.h"
#include "serial/framecodec.h"
#include "sim/pty.h"
#include "window/linkpanel.h"
#include "window/widget.h"
#include "windowrig.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {
const QString extraPortsVariable = QStringLiteral("LX40K_EXTRA_PORTS");
const QString openFailedTitle = QStringLiteral("告警");
const QString openFailedText = QStringLiteral("通信端口打开失败！");
const QString lostTitle = QStringLiteral("警告");
const QString lostText = QStringLiteral("串口连接已断开，请检查设备后重新连接");
} // namespace

// The connection panel against a real serial port: a pseudo-terminal named through the
// extra-ports variable, opened by the serial worker on its own thread.
class TestConnectionPanel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        rig = std::make_unique<WindowRig>();
        saveFolder = rig->path(QStringLiteral("saves"));
        QVERIFY2(device.open(), qPrintable(device.errorString()));
        qputenv(qPrintable(extraPortsVariable), device.slavePath().toLocal8Bit());
        rig->openWindow();
        window = rig->window.get();
        boxes = rig->boxes.get();
        QVERIFY(choosePort(device.slavePath()));
        QVERIFY(boxes->boxes.isEmpty());
        verifyClosed();
    }

    void cleanup()
    {
        rig.reset();
        window = nullptr;
        boxes = nullptr;
        device.close();
    }

    void openAndClose()
    {
        combo("baudRateBox")->setCurrentText("115200");
        // A line a pseudo-terminal takes (it keeps 8 data bits and no parity), with the parity and
        // the stop bits apart, so a swap in the hand-over shows.
        combo("dataBitsBox")->setCurrentText("8");
        combo("parityBox")->setCurrentText("None");
        combo("stopBitsBox")->setCurrentText("2");
        QSignalSpy requests(window, &Widget::connectSerial_signal);
        button("openPortBtn")->click();
        QCOMPARE(requests.count(), 1);
        // The worker's order: data bits, parity, stop bits.
        QCOMPARE(requests.at(0), (QList<QVariant>{device.slavePath(), 115200, 8, 0, 2, true}));
        QCOMPARE(storedBaudIndex(), QStringLiteral("3"));
        // Nothing changes before the worker answers.
        QVERIFY(button("openPortBtn")->isEnabled());
        QTRY_VERIFY(button("closePortBtn")->isEnabled());
        verifyOpen();

        // The port really is open: a command reaches the far end.
        emit window->sendSerial_signal(QStringLiteral("5A 1B 02 1B 1B "));
        QCOMPARE(device.readAtLeast(6, 3000), QByteArray::fromHex("5A1B021B1BAC"));

        startTimedSave();
        button("closePortBtn")->click();
        QCOMPARE(requests.count(), 2);
        QCOMPARE(requests.at(1).at(5).toBool(), false);
        QTRY_VERIFY(button("openPortBtn")->isEnabled());
        verifyClosed();
        QVERIFY(rig->saveClockStopped(saveFolder));
        QCOMPARE(storedBaudIndex(), QStringLiteral("3"));
        QVERIFY(boxes->boxes.isEmpty());
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no such port") << "missing";
        QTest::newRow("port in use") << "busy";
        QTest::newRow("empty port list") << "empty";
    }
    void openFails()
    {
        QFETCH(QString, situation);
        QSerialPort holder;
        if (situation == QLatin1String("missing")) {
            qputenv(qPrintable(extraPortsVariable), "/dev/lx40k-nowhere");
            button("portScanBtn")->click();
            QVERIFY(choosePort("/dev/lx40k-nowhere"));
        } else if (situation == QLatin1String("busy")) {
            holder.setPortName(device.slavePath());
            QVERIFY(holder.open(QIODevice::ReadWrite));
        } else {
            combo("serialPortInfoListBox")->clear();
        }
        combo("baudRateBox")->setCurrentIndex(5);
        button("openPortBtn")->click();
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->boxes.size(), 1);
        QCOMPARE(boxes->boxes.at(0).title, openFailedTitle);
        QCOMPARE(boxes->boxes.at(0).text, openFailedText);
        QCOMPARE(boxes->boxes.at(0).icon, QMessageBox::Critical);
        verifyClosed();
        QCOMPARE(storedBaudIndex(), QStringLiteral("5"));
    }

    void lineThePortCannotTakeFailsTheOpen_data()
    {
        QTest::addColumn<QString>("stopBitsText");
        QTest::addColumn<QString>("dataBitsText");
#ifdef Q_OS_UNIX
        QTest::newRow("1.5 stop bits (none in termios)") << "3"
                                                         << "8";
#endif
        QTest::newRow("7 data bits (a pseudo-terminal keeps 8)") << "1"
                                                                 << "7";
    }
    void lineThePortCannotTakeFailsTheOpen()
    {
        QFETCH(QString, stopBitsText);
        QFETCH(QString, dataBitsText);
        combo("stopBitsBox")->setCurrentText(stopBitsText);
        combo("dataBitsBox")->setCurrentText(dataBitsText);
        button("openPortBtn")->click();
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->boxes.at(0).title, openFailedTitle);
        QCOMPARE(boxes->boxes.at(0).text, openFailedText);
        QCOMPARE(boxes->boxes.at(0).icon, QMessageBox::Critical);
        verifyClosed();
        // The worker has let the port go.
        QSerialPort other;
        other.setPortName(device.slavePath());
        QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
        other.close();
        // A line it takes opens as usual.
        combo("stopBitsBox")->setCurrentText("1");
        combo("dataBitsBox")->setCurrentText("8");
        button("openPortBtn")->click();
        QTRY_VERIFY(button("closePortBtn")->isEnabled());
        verifyOpen();
        QCOMPARE(boxes->boxes.size(), 1);
    }

    void openTwiceBeforeTheAnswer()
    {
        button("openPortBtn")->click();
        button("openPortBtn")->click();
        QTRY_VERIFY(button("closePortBtn")->isEnabled());
        // The worker takes requests in order: once a command sent now is on the line, its
        // answers to both opens are on their way, and the window takes them in next.
        emit window->sendSerial_signal(QStringLiteral("5A 0B 02 E7 03"));
        QCOMPARE(device.readAtLeast(6, 3000), QByteArray::fromHex("5A0B02E70308"));
        QCoreApplication::processEvents();
        verifyOpen();
        QVERIFY(boxes->boxes.isEmpty());
    }

    void failedCloseKeepsControls()
    {
        button("openPortBtn")->click();
        QTRY_VERIFY(button("closePortBtn")->isEnabled());
        verifyOpen();
        // This worker reports every close as done: the panel is told of one that failed, as the
        // worker's report reaches it.
        window->findChild<LinkPanel *>()->handleLinkResult(QStringLiteral("close"), false);
        QCOMPARE(boxes->boxes.size(), 1);
        QCOMPARE(boxes->boxes.at(0).title, QStringLiteral("警告"));
        QCOMPARE(boxes->boxes.at(0).text, QStringLiteral("通信端口关闭失败！"));
        QCOMPARE(boxes->boxes.at(0).icon, QMessageBox::Critical);
        // The window no longer takes the link for open: a command asks for the device first.
        QTest::mouseClick(button("setPauseModeBtn"), Qt::LeftButton);
        QCOMPARE(boxes->boxes.size(), 2);
        QCOMPARE(boxes->boxes.at(1).text, QStringLiteral("设备未连接"));
        QVERIFY(button("closePortBtn")->isEnabled());
        QVERIFY(!button("openPortBtn")->isEnabled());
        // The operator can close again.
        button("closePortBtn")->click();
        QTRY_VERIFY(!button("closePortBtn")->isEnabled());
        verifyClosed();
    }

    void deviceVanishes()
    {
        button("openPortBtn")->click();
        QTRY_VERIFY(button("closePortBtn")->isEnabled());
        verifyOpen();
        startTimedSave();

        device.close();
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->boxes.at(0).title, lostTitle);
        QCOMPARE(boxes->boxes.at(0).text, lostText);
        QCOMPARE(boxes->boxes.at(0).icon, QMessageBox::Warning);
        verifyClosed();
        QVERIFY(rig->saveClockStopped(saveFolder));

        // Rescan and reopen on a new line; any second report of the loss would have come
        // back from the worker before this answer.
        QVERIFY(device.open());
        qputenv(qPrintable(extraPortsVariable), device.slavePath().toLocal8Bit());
        button("portScanBtn")->click();
        QVERIFY(choosePort(device.slavePath()));
        button("openPortBtn")->click();
        QTRY_VERIFY(button("closePortBtn")->isEnabled());
        verifyOpen();
        QCOMPARE(boxes->boxes.size(), 1);
        emit window->sendSerial_signal(QStringLiteral("5A 0B 02 E7 03"));
        QCOMPARE(device.readAtLeast(6, 3000).size(), 6);
    }

    void closeClickedAsTheDeviceVanishes()
    {
        button("openPortBtn")->click();
        QTRY_VERIFY(button("closePortBtn")->isEnabled());
        device.close();
        button("closePortBtn")->click();
        // Either the close request or the loss report wins; the panel ends closed either way
        // and the operator hears of the loss at most once.
        QTRY_VERIFY(!button("closePortBtn")->isEnabled());
        // A (wrong) second report would be in once the worker has nothing more on its way.
        rig->settleWorker();
        verifyClosed();
        QVERIFY(boxes->boxes.size() <= 1);
        for (const auto &box : qAsConst(boxes->boxes))
            QCOMPARE(box.text, lostText);
    }

private:
    QPushButton *button(const char *name)
    {
        return window->findChild<QPushButton *>(name);
    }
    QComboBox *combo(const char *name)
    {
        return window->findChild<QComboBox *>(name);
    }
    QLabel *label(const char *name)
    {
        return window->findChild<QLabel *>(name);
    }

    // Timed saving on with one second to a file: its clock makes a file at every tick.
    void startTimedSave()
    {
        QVERIFY(QDir().mkpath(saveFolder));
        QVERIFY(answerFileDialog(button("setSaveDirBtn"), saveFolder));
        window->findChild<QSpinBox *>("saveTimerSet")->setValue(1);
        QTest::keyClick(window->findChild<QCheckBox *>("TimingSaveBox"), Qt::Key_Space);
        QVERIFY(rig->saveClockTicks(saveFolder));
    }

    bool choosePort(const QString &name)
    {
        const int index = combo("serialPortInfoListBox")->findText(name);
        combo("serialPortInfoListBox")->setCurrentIndex(index);
        return index >= 0;
    }

    QString storedBaudIndex()
    {
        return QSettings("setting.ini", QSettings::IniFormat)
            .value("globalSetting/baudRate")
            .toString();
    }

    void verifyArrangement(bool open)
    {
        for (const char *name :
             {"serialPortInfoListBox", "baudRateBox", "dataBitsBox", "stopBitsBox", "parityBox"})
            QVERIFY2(combo(name)->isEnabled() == !open, name);
        QCOMPARE(button("openPortBtn")->isEnabled(), !open);
        QCOMPARE(button("closePortBtn")->isEnabled(), open);
        QVERIFY(button("portScanBtn")->isEnabled());
        if (!open) {
            // Display ticks that went on would show nothing, with no readings coming.
            QVERIFY(!window->findChild<ResultPanel *>()->isShowing());
            return;
        }
        // The display ticks: a reading from the device reaches the history box and the count.
        const qint64 counted = label("HistoryData")->text().toLongLong();
        const int reading = ++lastReading;
        QVERIFY(device.writeAll(framecodec::dataFrame(quint32(reading))));
        const QAbstractItemModel *history =
            window->findChild<QAbstractItemView *>("resultHistory")->model();
        const auto newestLine = [history] {
            const int rows = history->rowCount();
            return rows > 0 ? history->index(rows - 1, 0).data().toString() : QString();
        };
        QTRY_VERIFY(newestLine().endsWith(QString::number(reading)));
        QCOMPARE(label("HistoryData")->text().toLongLong(), counted + 1);
    }
    void verifyOpen()
    {
        verifyArrangement(true);
    }
    void verifyClosed()
    {
        verifyArrangement(false);
    }

    std::unique_ptr<WindowRig> rig;
    PtyMaster device;
    Widget *window = nullptr;
    MessageBoxCatcher *boxes = nullptr;
    QString saveFolder;
    int lastReading = 1000;
};

QTEST_MAIN(TestConnectionPanel)
#include "tst_connectionpanel.moc"
