#pragma once

#include "analysis/exactsums.h"
#include "serial/reading.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The messages published to the broker, as compact JSON. Plain deterministic code.
namespace publishformat {

// The topic root when none is set: "lx40k/" and the sensor's serial number ("S00042") once the
// window or a profile has read it, else the port's name ("ttyUSB0", the last part of a path).
// Characters a topic level may not hold ('+', '#', '/', and NUL) become '_'.
QString defaultTopicRoot(std::optional<int> serialNumber, const QString &portName);
// A root as the operator typed it, without surrounding blanks and a trailing '/'; empty when it
// holds a wildcard ('+' or '#') or is empty, and the default is then used.
QString cleanTopicRoot(const QString &root);

// …/readings: the readings of one message, oldest first:
//   {"seq":7,"t0":1766039224123,"dt":[0,0,10,…],"d":[1650,1651,1649,…]}
// seq numbers the messages from 0 since the publisher started (a gap is readings dropped), t0 is
// the first reading's arrival time in ms since the epoch, dt each reading's arrival after t0.
QByteArray readingsMessage(qint64 sequence, const ReadingBatch &readings);

// One second's readings for …/stats: count, rate, mean, sample σ, min, max.
class SecondStatistics
{
public:
    void add(const ReadingBatch &readings);
    // {"time":1766039225000,"count":18432,"rate":18431.6,"mean":1650.25,"sd":1.43,"min":1646,
    //  "max":1655,"dropped":0} over elapsedMs; mean, min and max are null without readings, sd
    // below two. dropped: the publisher's total so far. Starts the next second.
    QByteArray takeMessage(qint64 timeMs, qint64 elapsedMs, qint64 droppedTotal);

private:
    analysis::RunningSums sums;
};

// …/status, retained. state "online" while the publisher runs ("offline" as its last will and
// at its end), link "open" or "closed", the port, the serial number and version once read.
struct Status
{
    bool online = true;
    bool linkOpen = false;
    QString port;
    std::optional<int> serialNumber;
    std::optional<QString> softwareVersion;
    QString program; // "lx40k-d" or "lx40k"
    qint64 timeMs = 0;
};
QByteArray statusMessage(const Status &status);

} // namespace publishformat
