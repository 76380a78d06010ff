#pragma once

#include <QString>

#include <deque>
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

// Readings per second over the last second of show ticks. One tick alone sees one or two
// readings of a steady stream, which makes the figure jump; the counts of the ticks of the last
// second are kept, and the figure is the readings since the oldest of them over the time since.
class ReadingRate
{
public:
    // The reading count at a tick at nowMs (on any clock) gives the figure. A tick more than a
    // second after the previous one, or before it (the clock set back), gives 0; a count below
    // the previous one has restarted (clear) and counts from 0 at the previous tick.
    qint64 tick(qint64 nowMs, qint64 count);
    // Forgets the ticks so far: the next tick gives 0.
    void reset() { samples.clear(); }

private:
    struct Sample
    {
        qint64 ms;
        qint64 count;
    };
    std::deque<Sample> samples; // the ticks of the last second, oldest first
};

} // namespace displayformat
