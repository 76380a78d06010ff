// Runs the window as the program does, opens the link to a pseudo-terminal and then ends the
// way the first argument says: "close" closes the window; "signal" reports "link open" on
// standard output and waits for SIGINT or SIGTERM. Exit code: the event loop's, 3 when the link
// did not open, 4 when the serial port was still held after the window had gone.
#include "pty.h"
#include "quitonsignal.h"
#include "widget.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quitOnTerminationSignals(app);
    const bool closeWindow = argc > 1 && qstrcmp(argv[1], "close") == 0;

    PtyMaster device;
    if (!device.open())
        return 3;
    qputenv("LX40K_EXTRA_PORTS", device.slavePath().toLocal8Bit());

    int code = 0;
    {
        Widget window;
        window.show();
        auto *ports = window.findChild<QComboBox *>("serialPortInfoListBox");
        ports->setCurrentIndex(ports->findText(device.slavePath()));
        window.findChild<QPushButton *>("openPortBtn")->click();

        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            if (!window.findChild<QPushButton *>("closePortBtn")->isEnabled())
                return;
            poll.stop();
            if (closeWindow) {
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

    // Only a port the worker has closed can be opened again.
    QSerialPort check;
    check.setPortName(device.slavePath());
    if (!check.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "serial port still held: %s\n", qPrintable(check.errorString()));
        return 4;
    }
    return code;
}
