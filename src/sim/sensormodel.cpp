#include "sim/sensormodel.h"

#include "protocol/protocol.h"
#include "serial/framecodec.h"

#include <QString>

#include <cmath>

namespace {

constexpr int maxReading = 0xFFFFFF;

// Repeatable pseudo-random value for noisy readings (splitmix64 finaliser).
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// One set of output actions serves all three outputs; the table entry says which one is meant.
enum class Action {
    SetBaud,
    SetMode,
    SetDivider,
    SetRedLaser,
    ReadSerial,
    ReadVersion,
    ReadDivider,
    SetOutputOn,
    SetPolarity,
    SetWindow,
    ReadWindow,
};

// What the sensor does with each command of the protocol table. The table says which commands
// there are, how long their payloads are and how the answers look; a command without an action
// here is answered all the same, with its payload echoed or zeros read.
struct CommandEntry
{
    quint8 command;
    Action action;
    // Selects the OutputState for the output actions. The other actions never look at it, so their
    // entries carry CurrentLoop as a filler.
    SensorModel::Output output;
};

const CommandEntry commandTable[] = {
    {0x06, Action::SetBaud, SensorModel::CurrentLoop},
    {0x0A, Action::SetMode, SensorModel::CurrentLoop},
    {0x0B, Action::SetDivider, SensorModel::CurrentLoop},
    {0x0C, Action::SetRedLaser, SensorModel::CurrentLoop},
    {0x0D, Action::ReadSerial, SensorModel::CurrentLoop},
    {0x16, Action::ReadVersion, SensorModel::CurrentLoop},
    {0x1B, Action::ReadDivider, SensorModel::CurrentLoop},
    {0x30, Action::SetOutputOn, SensorModel::CurrentLoop},
    {0x31, Action::SetPolarity, SensorModel::CurrentLoop},
    {0x32, Action::SetWindow, SensorModel::CurrentLoop},
    {0x33, Action::ReadWindow, SensorModel::CurrentLoop},
    {0x40, Action::SetOutputOn, SensorModel::Pnp},
    {0x41, Action::SetPolarity, SensorModel::Pnp},
    {0x42, Action::SetWindow, SensorModel::Pnp},
    {0x43, Action::ReadWindow, SensorModel::Pnp},
    {0x50, Action::SetOutputOn, SensorModel::Npn},
    {0x51, Action::SetPolarity, SensorModel::Npn},
    {0x52, Action::SetWindow, SensorModel::Npn},
    {0x53, Action::ReadWindow, SensorModel::Npn},
};

// Null is a normal result: answer() then falls back to the echo or the zeros.
const CommandEntry *findCommand(quint8 command)
{
    for (const CommandEntry &entry : commandTable) {
        if (entry.command == command)
            return &entry;
    }
    return nullptr;
}

// Low byte first: 0x10 0x27 gives 0x2710, 10000. The casts to quint8 stop bytes from 0x80 up being
// sign-extended. There is no length check, so pos + 1 must lie inside the payload.
quint16 wordAt(const QByteArray &payload, int pos)
{
    return quint16(quint8(payload[pos]) | (quint8(payload[pos + 1]) << 8));
}

void appendWord(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// 12 -> 0x12: the host reads the hex digits of each version byte as a decimal number.
char decimalDigitsByte(int value)
{
    // Holds for 0 to 99 only, the range setVersion() enforces; a larger value would overflow the
    // tens digit.
    return char(((value / 10) << 4) | (value % 10));
}

bool isCompleteGoodFrame(const QByteArray &buffer, int start)
{
    // A frame is header, command, payload length, payload and checksum, so 4 bytes is the
    // shortest, with an empty payload.
    if (buffer.size() - start < 4)
        return false;
    const int length = quint8(buffer[start + 2]) + 4;
    if (buffer.size() - start < length)
        return false;
    const char *frame = buffer.constData() + start;
    // The sum leaves out the header and the checksum byte itself: a 2-byte payload makes a 6-byte
    // frame, of which 4 bytes are summed.
    return framecodec::checksum(frame + 1, length - 2) == quint8(frame[length - 1]);
}

} // namespace

int DistanceProfile::readingAt(qint64 index) const
{
    const int period = qMax(1, periodFrames);
    double value = distance;
    switch (kind) {
    case Constant:
        break;
    case Noisy: {
        // The value depends on seed and index alone, so a run can be repeated. With amplitude 50
        // the remainder is 0 to 100, and taking 50 off gives -50 to +50.
        const quint64 r = mix((quint64(seed) << 32) ^ quint64(index));
        const int spread = qMax(0, amplitude);
        value += int(r % quint64(2 * spread + 1)) - spread;
        break;
    }
    case Ramp:
        // With distance 1000, amplitude 50 and period 200, index 100 gives 1025, and index 200
        // starts again at 1000.
        value += double(amplitude) * double(index % period) / period;
        break;
    case Sine:
        value += amplitude * std::sin(2.0 * M_PI * double(index % period) / period);
        break;
    }
    return qBound(0, int(std::lround(value)), maxReading);
}

// The match is case-sensitive, and *kind keeps its value when the name is unknown.
bool DistanceProfile::kindFromName(const QString &name, Kind *kind)
{
    static const struct
    {
        const char *name;
        Kind kind;
    } names[] = {{"constant", Constant}, {"noisy", Noisy}, {"ramp", Ramp}, {"sine", Sine}};
    for (const auto &entry : names) {
        if (name == QLatin1String(entry.name)) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

SensorModel::SensorModel() = default;

QVector<SensorModel::Exchange> SensorModel::feed(const QByteArray &bytes)
{
    QVector<Exchange> exchanges;
    rxBuffer.append(bytes);
    for (;;) {
        const int start = rxBuffer.indexOf(framecodec::commandHeader);
        // Without a header byte nothing here can begin a frame, so nothing is kept.
        if (start < 0) {
            rxBuffer.clear();
            break;
        }
        rxBuffer.remove(0, start);
        // The length byte is not in yet; the start stays buffered for the next call.
        if (rxBuffer.size() < 3)
            break;
        const int length = quint8(rxBuffer[2]) + 4;
        if (rxBuffer.size() < length) {
            // A stray header byte with a large length would hold back a real command behind it;
            // a complete good frame further on shows that this start was noise.
            int next = rxBuffer.indexOf(framecodec::commandHeader, 1);
            while (next > 0 && !isCompleteGoodFrame(rxBuffer, next))
                next = rxBuffer.indexOf(framecodec::commandHeader, next + 1);
            // No good frame follows, so this may be a real command still arriving: it is kept.
            if (next < 0)
                break;
            rxBuffer.remove(0, next);
            continue;
        }
        if (!isCompleteGoodFrame(rxBuffer, 0)) {
            // Only the header byte goes, not the claimed length, since a real frame may begin
            // inside the bad one.
            rxBuffer.remove(0, 1);
            continue;
        }
        const QByteArray frame = rxBuffer.left(length);
        rxBuffer.remove(0, length);
        // Answered before the search goes on, so a read sent right behind a set already sees the
        // new value.
        exchanges.append({frame, answer(frame)});
    }
    return exchanges;
}

QByteArray SensorModel::receive(const QByteArray &bytes)
{
    QByteArray out;
    for (const Exchange &exchange : feed(bytes))
        out.append(exchange.answer);
    return out;
}

QByteArray SensorModel::answer(const QByteArray &frame)
{
    if (frame.size() < 4)
        return {};
    const protocol::Exchange *exchange = protocol::byCommand(quint8(frame[1]));
    const QByteArray payload = frame.mid(3, quint8(frame[2]));
    // A read's filler is not looked at, so it may be short.
    if (!exchange ||
        (exchange->sends == protocol::Sends::Value && payload.size() < exchange->commandBytes))
        return {};

    if ((refusingSets || refusedCommands.contains(exchange->command)) &&
        exchange->sends == protocol::Sends::Value) {
        if (silentCommands.contains(exchange->command))
            return {};
        ++answered;
        return framecodec::commandFrame(exchange->answer,
                                        QByteArray(exchange->answerMinBytes, '\xFF'));
    }

    QByteArray reply;
    if (const CommandEntry *entry = findCommand(exchange->command)) {
        OutputState &out = outputs[entry->output];
        switch (entry->action) {
        case Action::SetBaud:
            baud = qint32(wordAt(payload, 0)) * 100;
            break;
        case Action::SetMode: {
            const quint16 mode = wordAt(payload, 0);
            if (mode == 0)
                streaming = false;
            else if (mode == 2)
                streaming = true;
            break;
        }
        case Action::SetDivider:
            dividerValue = wordAt(payload, 0);
            break;
        case Action::SetRedLaser:
            laser = wordAt(payload, 0);
            break;
        case Action::ReadSerial:
            appendWord(reply, serial);
            break;
        case Action::ReadVersion:
            reply.append(decimalDigitsByte(minor));
            reply.append(decimalDigitsByte(major));
            break;
        case Action::ReadDivider:
            appendWord(reply, dividerValue);
            break;
        case Action::SetOutputOn:
            out.on = wordAt(payload, 0) != 0;
            break;
        case Action::SetPolarity:
            out.inverse = wordAt(payload, 0) != 0;
            break;
        case Action::SetWindow:
            out.min = wordAt(payload, 0);
            out.max = wordAt(payload, 2);
            break;
        case Action::ReadWindow:
            appendWord(reply, out.min);
            appendWord(reply, out.max);
            break;
        }
    }
    if (silentCommands.contains(exchange->command))
        return {};
    // A state or a value set goes back as it came; a read the model does not keep reads zeros.
    const int answerBytes = exchange->answerMinBytes;
    if (exchange->carries == protocol::Carries::State ||
        exchange->carries == protocol::Carries::Echo)
        reply = payload.left(answerBytes);
    else if (reply.isEmpty())
        reply = QByteArray(answerBytes, '\0');
    ++answered;
    return framecodec::commandFrame(exchange->answer, reply);
}

void SensorModel::setVersion(int majorPart, int minorPart)
{
    major = qBound(0, majorPart, 99);
    minor = qBound(0, minorPart, 99);
}

void SensorModel::setReadingSequence(const QVector<int> &readings)
{
    sequence = readings;
    // A new sequence starts at its first reading, but built runs on, so the frame limit and the
    // bad-checksum count are not reset.
    sequencePos = 0;
    useSequence = !readings.isEmpty();
}

void SensorModel::setFrameLimit(qint64 frames)
{
    frameLimit = qMax<qint64>(0, frames);
    // The limit counts from here: after 500 frames, a limit of 100 ends the stream at 600.
    limitBase = built;
}

bool SensorModel::hasDataFrame() const
{
    if (!streaming)
        return false;
    if (frameLimit > 0 && built - limitBase >= frameLimit)
        return false;
    return !useSequence || sequencePos < sequence.size();
}

QByteArray SensorModel::nextDataFrame()
{
    if (!hasDataFrame())
        return {};
    int reading;
    if (useSequence)
        reading = sequence.at(sequencePos++);
    else
        reading = profile.readingAt(built);
    // Sequence values are not clamped as the profile's are; the mask keeps their low 24 bits.
    QByteArray frame = framecodec::dataFrame(quint32(reading) & maxReading);
    ++built;
    // built has just been raised, so a setting of 10 spoils the 10th, 20th and 30th frame.
    // Inverting all bits guarantees a byte that differs from the right one.
    if (badChecksumEvery > 0 && built % badChecksumEvery == 0)
        frame[4] = char(~quint8(frame[4]));
    return frame;
}
