#include "stalledmount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

bool mountStalledFileSystem(const QByteArray &folder)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return false;
    // Kept open and never read, also across an exec: closing it would end the stall.
    const int fuse = ::open("/dev/fuse", O_RDWR);
    if (fuse < 0)
        return false;
    const QByteArray options = "fd=" + QByteArray::number(fuse) +
                               ",rootmode=40000,user_id=" + QByteArray::number(::getuid()) +
                               ",group_id=" + QByteArray::number(::getgid());
    return ::mount("lx40k-stalled", folder.constData(), "fuse", MS_NOSUID | MS_NODEV,
                   options.constData()) == 0;
}
