#pragma once

#include <QString>

#include <optional>

// Texts and figures of the result labels.
namespace displayformat {

// General format with 6 significant digits: the shorter of fixed and exponent notation,
// trailing zeros removed (1234.5678 -> "1234.57", 2.5e6 -> "2.5e+06").
QString generalNumber(double value);

// Readings per second from the reading count at two show ticks dtMs apart. A count that went
// down has restarted (clear), so the readings since the restart are the current count. With no
// time passed (or the clock set back) there is no figure.
std::optional<qint64> readingsPerSecond(qint64 previousCount, qint64 count, qint64 dtMs);

} // namespace displayformat
