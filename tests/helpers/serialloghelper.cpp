// Runs the serial worker on its own thread against a pseudo-terminal, as the program does and
// under the logging rules of its environment: opens the link, takes a burst of readings (one
// with a wrong checksum), sends a command and takes its answer, then ends. What it logs is the
// output. Exit code 0, or 3 when the link did not open or the answer did not come.
#include "serial/framecodec.h"
#include "serial/serialmsg.h"
#include "sim/pty.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    PtyMaster device;
    if (!device.open())
        return 3;

    auto *worker = new SerialMsg;
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();

    QObject::connect(worker, &SerialMsg::sendLinkRes_signal, &app, [&](QString, bool ok) {
        if (!ok) {
            QCoreApplication::exit(3);
            return;
        }
        QByteArray readings;
        for (int i = 0; i < 100; ++i)
            readings += framecodec::dataFrame(quint32(i));
        readings[4] = char(readings[4] ^ 0x01);
        device.writeAll(readings);
        QMetaObject::invokeMethod(worker, [worker] {
            worker->setDataModeSlot(false);
            worker->sendSerialSlot(QStringLiteral("5A 1B 02 1B 1B "));
        });
        device.readAtLeast(6, 3000);
        device.writeAll(QByteArray::fromHex("5A9B02E70378"));
    });
    QObject::connect(worker, &SerialMsg::ackMainMsg_signal, &app,
                     [] { QCoreApplication::exit(0); });
    QMetaObject::invokeMethod(
        worker, [&] { worker->connectSerialSlot(device.slavePath(), 115200, 8, 0, 1, true); });
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
    const int code = app.exec();
    thread.quit();
    thread.wait();
    return code;
}
