/*
 * Judges from the file type alone whether a name can be a serial port, and words a reason when it
 * cannot. The test exists only on Unix; elsewhere every name gets an empty answer.
 */
#include "serial/portcheck.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace portcheck {

QString notAPortReason(const QString &portName)
{
#ifdef Q_OS_UNIX
    // As the port library names it: a path as it is, a bare name under /dev.
    const bool isPath = portName.startsWith(QLatin1Char('/')) ||
                        portName.startsWith(QLatin1String("./")) ||
                        portName.startsWith(QLatin1String("../"));
    const QString path = isPath ? portName : QStringLiteral("/dev/") + portName;
    struct stat info = {};
    // stat follows symbolic links, so a link to a character device passes as well. Any failure of
    // stat, not just a missing file, gives no reason.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISCHR(info.st_mode))
        return {};
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a FIFO, not a serial port");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder, not a serial port");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("a plain file, not a serial port");
    return QStringLiteral("not a serial port");
#else
    Q_UNUSED(portName)
    return {};
#endif
}

} // namespace portcheck
