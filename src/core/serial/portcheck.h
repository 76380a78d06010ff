#pragma once

#include <QString>

namespace portcheck {

// Why a port name cannot be a serial port without opening it: it names a FIFO, a plain file or
// a folder ("a FIFO, not a serial port"). Empty for a character device and for a name that does
// not exist (the open then says what is wrong). A FIFO must not be opened at all: its reader
// waits for a writer. Bare names ("ttyUSB0") are looked for under /dev, as the port library does.
QString notAPortReason(const QString &portName);

} // namespace portcheck
