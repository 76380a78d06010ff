#include "serial/portcheck.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace portcheck {

QString notAPortReason(const QString &portName)
{
#ifdef Q_OS_UNIX
    const QString path = QSerialPortInfo(portName).systemLocation();
    struct stat info = {};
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
