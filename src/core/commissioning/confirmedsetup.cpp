/*
 * Turns a sent command and its answer into known values of a setup. noteAnswer() finds the
 * command's row in the protocol table, rejects an answer that does not fit it, then looks the
 * command up in effects to choose the field and the output to fill. The comparisons work on
 * optionals, so a known value never equals an unknown one.
 */
#include "commissioning/confirmedsetup.h"

#include "device/acknowledgements.h"
#include "protocol/protocol.h"
#include "serial/framecodec.h"

namespace {

enum class Noted { BaudRate, Divider, SerialNumber, Version, On, Polarity, Window };

// What the answer to each command byte tells about the setup; the protocol table says whether
// the command reads (its answer carries the value) or sets (its answer must echo what was sent).
// Mode and red light change nothing a profile keeps.
struct Effect
{
    quint8 command;
    Noted noted;
    int output; // On, Polarity, Window: the output; otherwise unused
};

// Two commands may note the same field, as 0x0B and 0x1B do for the divider; the later answer then
// replaces the earlier value.
constexpr Effect effects[] = {
    {0x06, Noted::BaudRate, 0},
    {0x0B, Noted::Divider, 0},
    {0x1B, Noted::Divider, 0},
    {0x0D, Noted::SerialNumber, 0},
    {0x16, Noted::Version, 0},
    {0x30, Noted::On, ConfirmedSetup::MA},
    {0x31, Noted::Polarity, ConfirmedSetup::MA},
    {0x32, Noted::Window, ConfirmedSetup::MA},
    {0x33, Noted::Window, ConfirmedSetup::MA},
    {0x40, Noted::On, ConfirmedSetup::PNP},
    {0x41, Noted::Polarity, ConfirmedSetup::PNP},
    {0x42, Noted::Window, ConfirmedSetup::PNP},
    {0x43, Noted::Window, ConfirmedSetup::PNP},
    {0x50, Noted::On, ConfirmedSetup::NPN},
    {0x51, Noted::Polarity, ConfirmedSetup::NPN},
    {0x52, Noted::Window, ConfirmedSetup::NPN},
    {0x53, Noted::Window, ConfirmedSetup::NPN},
};

constexpr bool effectsFitTable()
{
    for (const Effect &effect : effects)
        if (protocol::commandRow(effect.command) < 0)
            return false;
    return true;
}
static_assert(effectsFitTable(), "a command noted here is not in the protocol table");

const Effect *effectOf(int command)
{
    for (const Effect &effect : effects)
        if (effect.command == command)
            return &effect;
    return nullptr;
}

} // namespace

bool OutputSetup::operator==(const OutputSetup &other) const
{
    return on == other.on && inverse == other.inverse && min == other.min && max == other.max;
}

// The checks all come before the first write, so a rejected answer leaves the setup as it was. The
// echo of a set is compared as upper-case hex text with the sent bytes from the fourth on, so the
// case of data matters.
bool ConfirmedSetup::noteAnswer(const QString &sentText, int code, const QString &data)
{
    const QByteArray sent = framecodec::hexToBytes(sentText);
    // Byte 1 of the sent text is the command, so a text of fewer than two bytes has no exchange.
    const protocol::Exchange *exchange =
        sent.size() > 1 ? protocol::byCommand(quint8(sent.at(1))) : nullptr;
    // The payload is hex, two characters a byte: a minimum of 4 bytes needs 8 characters.
    if (!exchange || exchange->answer != code || data.size() < 2 * exchange->answerMinBytes ||
        !acknowledgements::find(code, data))
        return false;
    // A set counts only when the sensor echoes exactly what was sent.
    if (exchange->sends == protocol::Sends::Value &&
        data != QString::fromLatin1(sent.mid(3).toHex().toUpper()))
        return false;
    const Effect *effect = effectOf(exchange->command);
    if (!effect)
        return false;

    const int first = acknowledgements::firstWord(data);
    // For a field that belongs to no output this refers to output 0, and the cases below do not
    // write through it.
    OutputSetup &output = outputs[effect->output];
    switch (effect->noted) {
    case Noted::BaudRate:
        // The answer carries hundreds of bit/s: a first word of 1152 becomes 115200.
        baudRate = first * 100;
        break;
    case Noted::Divider:
        divider = first;
        break;
    case Noted::SerialNumber:
        serialNumber = first;
        break;
    case Noted::Version:
        version = acknowledgements::versionText(data);
        break;
    case Noted::On:
        output.on = first != 0;
        break;
    case Noted::Polarity:
        output.inverse = first != 0;
        break;
    case Noted::Window:
        // Both ends come from one payload, which keeps them known together.
        output.min = first;
        output.max = acknowledgements::secondWord(data);
        break;
    }
    return true;
}

bool ConfirmedSetup::isEmpty() const
{
    // A noted 0 or false already makes the setup non-empty.
    return *this == ConfirmedSetup();
}

bool ConfirmedSetup::operator==(const ConfirmedSetup &other) const
{
    return baudRate == other.baudRate && divider == other.divider &&
           serialNumber == other.serialNumber && version == other.version &&
           outputs == other.outputs;
}

QString ConfirmedSetup::outputName(int output)
{
    static const char *const names[] = {"4-20mA", "PNP", "NPN"};
    return QString::fromLatin1(names[output]);
}
