#pragma once

// What lx40k ends with; --help and README list them.
namespace exitcodes {

constexpr int done = 0;
// The sensor refused a command or did not answer it within its second.
constexpr int sensorFailed = 1;
constexpr int badCommandLine = 2;
// The link could not be opened, or was lost (record without --reconnect).
constexpr int linkFailed = 3;
// A record ended with readings it received but could not write (a full disk, a folder gone).
constexpr int notWritten = 4;

} // namespace exitcodes
