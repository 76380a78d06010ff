#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtGlobal>

#include <unistd.h>

// Shared by the benchmarks that run the window or measure memory.
namespace benchsupport {

// Resident memory of this process in bytes (0 where /proc is not there).
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The offscreen platform where there is no display (Qt would abort), and the serial worker's
// per-chunk debug log off: printing it is not what the benchmarks measure. Call before
// QApplication exists.
inline void quietOffscreenDefaults()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "lx40k.*.debug=false");
}

// Runs the event loop until done() holds or timeoutMs passes. The thread sleeps until an event
// comes, as the program's own loop does (a loop that looked every millisecond would cost the
// process more than some of what the benchmarks measure); what this thread's events change is
// seen at once, what other threads change within 20 ms.
template <typename Done> bool waitFor(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer lookAgain;
    lookAgain.start(20);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace benchsupport
