#include "program/quitonsignal.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcSignals, "lx40k.app")

// A signal handler may only write to a descriptor; the event loop reads the other end.
int signalSockets[2] = {-1, -1};
bool signalled = false;

void onTerminationSignal(int)
{
    const char byte = 1;
    if (::write(signalSockets[1], &byte, 1) < 0) {
        // The pipe is full: a quit is pending already.
    }
}
} // namespace

void quitOnTerminationSignals(QCoreApplication &app)
{
    if (signalSockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        qCWarning(lcSignals) << "<quitOnTerminationSignals> no socket pair, signals end the "
                                "process directly";
        return;
    }
    ::fcntl(signalSockets[1], F_SETFL, ::fcntl(signalSockets[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(signalSockets[0], F_SETFL, ::fcntl(signalSockets[0], F_GETFL) | O_NONBLOCK);

    auto *notifier = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        while (::read(signalSockets[0], bytes, sizeof bytes) > 0) {
        }
        signalled = true;
        QCoreApplication::quit();
    });

    // Caught only once the event loop runs, which is the first to take a queued call. Until
    // then a signal ends the process as it does by default: nothing is recorded yet, and a
    // start held up in a file system (setting.ini on a share whose server has gone) waits
    // where a caught signal does not reach it.
    QMetaObject::invokeMethod(
        &app,
        [] {
            struct sigaction action = {};
            action.sa_handler = onTerminationSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(SIGINT, &action, nullptr);
            ::sigaction(SIGTERM, &action, nullptr);
        },
        Qt::QueuedConnection);
}

bool quittingOnSignal()
{
    return signalled;
}

#else

void quitOnTerminationSignals(QCoreApplication &app)
{
    Q_UNUSED(app)
}

bool quittingOnSignal()
{
    return false;
}

#endif
