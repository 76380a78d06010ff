#pragma once

#include <QByteArray>
#include <QString>

// The controlling side of a pseudo-terminal. Whoever opens slavePath() sees a serial port.
// The slave side is kept open here as well (in raw mode), so that the master never reads EIO
// while the far end closes and re-opens the port.
class PtyMaster
{
public:
    PtyMaster() = default;
    ~PtyMaster();
    PtyMaster(const PtyMaster &) = delete;
    PtyMaster &operator=(const PtyMaster &) = delete;

    bool open();
    void close();
    bool isOpen() const { return masterFd >= 0; }
    int fd() const { return masterFd; }
    QString slavePath() const { return slaveName; }
    QString errorString() const { return error; }

    // Non-blocking write; returns the bytes written (0 when the line is full), -1 on error.
    qint64 write(const char *data, qint64 size);
    // Writes everything, waiting for room at most timeoutMs.
    bool writeAll(const QByteArray &data, int timeoutMs = 2000);
    // What has arrived so far, without waiting.
    QByteArray readAvailable();
    // Bytes written here that wait for the port's reader (the system holds them for it). 0 means
    // none is on its way either; a larger number may leave out the last bytes written.
    int bytesForTheReader() const;
    // Waits until at least minBytes have arrived or timeoutMs has passed.
    QByteArray readAtLeast(int minBytes, int timeoutMs);

private:
    int masterFd = -1;
    int slaveFd = -1;
    QString slaveName;
    QString error;
};
