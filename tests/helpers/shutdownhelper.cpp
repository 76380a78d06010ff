// Runs the window as the program does, opens the link and then ends the way the first argument
// says:
//   close           closes the window once the link is open;
//   signal          reports "link open" on standard output and waits for SIGINT or SIGTERM;
//   load FOLDER     as signal, with the simulator program ($LX40K_SIM) streaming at the line's
//                   top rate and timed saving into FOLDER from the first reading on;
//   asked FOLDER    as load, with FOLDER not there: once the link has delivered some readings
//                   the window is closed, and the question about the lines not written opens.
//                   Each time it shows, "asked: " and its text go to standard output;
//   stalled FOLDER  timed saving into FOLDER, where a file system that never answers is mounted
//                   (a stalled network share), some readings on the link, then the window closed.
// Once the window has gone it prints "readings N": the readings the link delivered to the window.
// Exit code: the event loop's; 3 when the link did not open or the serial worker was not found,
// 4 when the serial port was still held after the window had gone, 5 when no stalled file system
// can be mounted here.
#include "program/quitonsignal.h"
#include "serial/framecodec.h"
#include "serial/serialmsg.h"
#include "sim/pty.h"
#include "stalledmount.h"
#include "window/widget.h"
#include "workercatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

constexpr int stalledReadings = 500;
// Readings on the link before the window is closed: lines the timed save cannot write.
constexpr int readingsBeforeClose = 5000;

// Reports each showing of the question about the lines the timed save could not write.
class QuestionWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show && box->text().contains("未能写入文件")) {
            std::printf("asked: %s\n", box->text().toUtf8().constData());
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray how = argc > 1 ? argv[1] : "";
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (how == "stalled" && (argc < 3 || !mountStalledFileSystem(argv[2])))
        return 5;

    QApplication app(argc, argv);
    quitOnTerminationSignals(app);
    QuestionWatch questions;
    app.installEventFilter(&questions);

    PtyMaster device;
    QProcess sim;
    QString portName;
    if (how == "load" || how == "asked") {
        sim.start(qEnvironmentVariable("LX40K_SIM"), {"--rate", "18432"});
        if (!sim.waitForStarted() || !sim.waitForReadyRead())
            return 3;
        portName = QString::fromLocal8Bit(sim.readLine()).trimmed();
    } else {
        if (!device.open())
            return 3;
        portName = device.slavePath();
    }
    qputenv("LX40K_EXTRA_PORTS", portName.toLocal8Bit());
    if (!folder.isEmpty())
        QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("globalSetting/autoSaveDir"), folder);

    int code = 0;
    std::atomic<qint64> delivered{0};
    {
        WorkerCatcher catcher;
        app.installEventFilter(&catcher);
        Widget window;
        app.removeEventFilter(&catcher);
        window.show();
        SerialMsg *worker = catcher.worker;
        if (!worker)
            return 3;
        QObject::connect(
            worker, &SerialMsg::getData_signal, worker,
            [&delivered](ReadingBatch batch) { delivered += batch.size(); }, Qt::DirectConnection);
        if (!folder.isEmpty())
            window.findChild<QCheckBox *>("TimingSaveBox")->setChecked(true);
        auto *ports = window.findChild<QComboBox *>("serialPortInfoListBox");
        ports->setCurrentIndex(ports->findText(portName));
        auto *baud = window.findChild<QComboBox *>("baudRateBox");
        baud->setCurrentIndex(baud->findText("921600"));
        window.findChild<QPushButton *>("openPortBtn")->click();

        QTimer poll;
        bool framesWritten = false;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            if (!window.findChild<QPushButton *>("closePortBtn")->isEnabled())
                return;
            if (how == "stalled") {
                if (!framesWritten) {
                    QByteArray frames;
                    for (int i = 0; i < stalledReadings; ++i)
                        frames += framecodec::dataFrame(quint32(1000 + i));
                    framesWritten = device.writeAll(frames);
                }
                if (delivered < stalledReadings)
                    return;
            }
            if (how == "asked" && delivered < readingsBeforeClose)
                return;
            poll.stop();
            if (how == "close" || how == "stalled" || how == "asked") {
                window.close();
            } else {
                std::fputs("link open\n", stdout);
                std::fflush(stdout);
            }
        });
        poll.start(10);
        QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
        code = app.exec();
    }
    std::printf("readings %lld\n", qint64(delivered));
    std::fflush(stdout);

    // Only a port the worker has closed can be opened again.
    QSerialPort check;
    check.setPortName(portName);
    if (!check.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "serial port still held: %s\n", qPrintable(check.errorString()));
        return 4;
    }
    return code;
}
