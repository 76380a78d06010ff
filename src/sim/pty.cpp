#include "sim/pty.h"

#include <QElapsedTimer>

#ifdef Q_OS_UNIX

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PtyMaster::~PtyMaster()
{
    close();
}

bool PtyMaster::open()
{
    close();
    masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave cannot be opened until it has been granted and unlocked. The error text is taken
    // before close(), which could overwrite errno.
    if (masterFd < 0 || ::grantpt(masterFd) != 0 || ::unlockpt(masterFd) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    char name[256] = {};
    if (::ptsname_r(masterFd, name, sizeof name) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    slaveName = QString::fromLocal8Bit(name);
    slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd >= 0) {
        // Raw mode keeps the terminal layer from echoing, translating line ends or holding bytes
        // back until a newline, which would spoil binary frames.
        termios tio{};
        if (::tcgetattr(slaveFd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slaveFd, TCSANOW, &tio);
        }
    }
    // readAvailable() reads until nothing is left, so a blocking master would hang there.
    const int flags = ::fcntl(masterFd, F_GETFL);
    ::fcntl(masterFd, F_SETFL, flags | O_NONBLOCK);
    return true;
}

void PtyMaster::close()
{
    if (slaveFd >= 0)
        ::close(slaveFd);
    if (masterFd >= 0)
        ::close(masterFd);
    // Setting both to -1 makes a second close() harmless; open() and the destructor call it in any
    // state.
    slaveFd = masterFd = -1;
}

qint64 PtyMaster::write(const char *data, qint64 size)
{
    if (masterFd < 0)
        return -1;
    const ssize_t n = ::write(masterFd, data, size_t(size));
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    return n;
}

bool PtyMaster::writeAll(const QByteArray &data, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = write(data.constData() + done, data.size() - done);
        if (n < 0)
            return false;
        done += n;
        if (done < data.size()) {
            // The limit is checked only after a try, so even a timeout of 0 gets one write. On
            // false, part of the data may already be out.
            if (clock.elapsed() > timeoutMs)
                return false;
            pollfd p{masterFd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    return true;
}

int PtyMaster::bytesForTheReader() const
{
    if (slaveFd < 0)
        return -1;
    // What the master writes reaches the input queue later, pushed by a kernel worker. A poll
    // that finds the queue empty first waits for that push (Linux), so that 0 is exact.
    pollfd p{slaveFd, POLLIN, 0};
    (void)::poll(&p, 1, 0);
    int queued = 0;
    // The slave end kept open here shares the input queue with whoever opened the port.
    if (::ioctl(slaveFd, FIONREAD, &queued) != 0)
        return -1;
    return queued;
}

QByteArray PtyMaster::readAvailable()
{
    QByteArray out;
    if (masterFd < 0)
        return out;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(masterFd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        out.append(chunk, int(n));
    }
    return out;
}

QByteArray PtyMaster::readAtLeast(int minBytes, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray out = readAvailable();
    while (out.size() < minBytes && clock.elapsed() < timeoutMs) {
        // The wait is at least 1 ms: if the time runs out between the loop's check and this call,
        // the difference could turn negative, and poll() takes a negative timeout as endless.
        pollfd p{masterFd, POLLIN, 0};
        ::poll(&p, 1, int(qMax<qint64>(1, timeoutMs - clock.elapsed())));
        out.append(readAvailable());
    }
    return out;
}

#else

// No pseudo-terminals here: the simulator serves an existing port (--port) only.
PtyMaster::~PtyMaster() = default;

bool PtyMaster::open()
{
    error = QStringLiteral("pseudo-terminals are not available on this system; use --port");
    return false;
}

void PtyMaster::close() {}

qint64 PtyMaster::write(const char *, qint64)
{
    return -1;
}

bool PtyMaster::writeAll(const QByteArray &, int)
{
    return false;
}

int PtyMaster::bytesForTheReader() const
{
    return -1;
}

QByteArray PtyMaster::readAvailable()
{
    return {};
}

QByteArray PtyMaster::readAtLeast(int, int)
{
    return {};
}

#endif
