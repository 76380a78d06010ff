#pragma once

#include <QString>
#include <QtGlobal>

#include <iterator>

// The sensor's command set at the byte level: one row per command byte, with the payload the
// host sends and the answer the sensor returns. The buttons' commands, the serial worker and its
// receiver, the answer handling and the simulator all read it here, so a new command is one new
// row (and its button and answer texts above it).
namespace protocol {

// What a command's payload is.
enum class Sends {
    Value,  // what the sensor is to take: a 16-bit value, or an output's min and max
    Filler, // a read: the command byte repeated, which the sensor does not look at
};

// What an answer's payload carries.
enum class Carries {
    State,      // the 16-bit state the command put in force, as sent
    Echo,       // the value or window the command set, as sent
    ReadValue,  // a value read, in the first two bytes; the sensor may add a few spare bytes
    ReadWindow, // an output's min and max, 16 bits each
};

struct Exchange
{
    quint8 command;
    quint8 commandBytes; // payload bytes the host sends
    Sends sends;
    quint8 answer;
    // Payload bytes the answer can have. Reads use their first two bytes, but the sensor's
    // length for them is not fixed: a few spare bytes are allowed, and the bound keeps a
    // lookalike header from holding back the readings behind it for long.
    quint8 answerMinBytes;
    quint8 answerMaxBytes;
    Carries carries;
};

inline constexpr Exchange exchanges[] = {
    {0x06, 2, Sends::Value, 0x86, 2, 2, Carries::Echo},       // baud rate / 100
    {0x0A, 2, Sends::Value, 0x8A, 2, 2, Carries::State},      // standby (0) or work mode (2)
    {0x0B, 2, Sends::Value, 0x8B, 2, 2, Carries::Echo},       // divider
    {0x0C, 2, Sends::Value, 0x8C, 2, 2, Carries::State},      // red laser off, on, on a while
    {0x0D, 2, Sends::Filler, 0x8D, 2, 8, Carries::ReadValue}, // serial number
    {0x16, 2, Sends::Filler, 0x96, 2, 8, Carries::ReadValue}, // software version
    {0x1B, 2, Sends::Filler, 0x9B, 2, 8, Carries::ReadValue}, // divider
    // Per output, 4-20mA (3x), PNP (4x) and NPN (5x): on/off, polarity, window set and read.
    {0x30, 2, Sends::Value, 0xB0, 2, 2, Carries::State},
    {0x31, 2, Sends::Value, 0xB1, 2, 2, Carries::State},
    {0x32, 4, Sends::Value, 0xB2, 4, 4, Carries::Echo},
    {0x33, 4, Sends::Filler, 0xB3, 4, 4, Carries::ReadWindow},
    {0x40, 2, Sends::Value, 0xC0, 2, 2, Carries::State},
    {0x41, 2, Sends::Value, 0xC1, 2, 2, Carries::State},
    {0x42, 4, Sends::Value, 0xC2, 4, 4, Carries::Echo},
    {0x43, 4, Sends::Filler, 0xC3, 4, 4, Carries::ReadWindow},
    {0x50, 2, Sends::Value, 0xD0, 2, 2, Carries::State},
    {0x51, 2, Sends::Value, 0xD1, 2, 2, Carries::State},
    {0x52, 4, Sends::Value, 0xD2, 4, 4, Carries::Echo},
    {0x53, 4, Sends::Filler, 0xD3, 4, 4, Carries::ReadWindow},
};

// The index in exchanges of the row of this command byte or answer code; -1 for a code the
// sensor does not know. (The compile-time checks use these: a sanitizing build does not take a
// pointer's comparison with nullptr as constant.)
constexpr int commandRow(int code)
{
    for (int row = 0; row < int(std::size(exchanges)); ++row)
        if (exchanges[row].command == code)
            return row;
    return -1;
}

constexpr int answerRow(int code)
{
    for (int row = 0; row < int(std::size(exchanges)); ++row)
        if (exchanges[row].answer == code)
            return row;
    return -1;
}

// The row itself, or nullptr.
constexpr const Exchange *byCommand(int code)
{
    const int row = commandRow(code);
    return row < 0 ? nullptr : &exchanges[row];
}

constexpr const Exchange *byAnswer(int code)
{
    const int row = answerRow(code);
    return row < 0 ? nullptr : &exchanges[row];
}

constexpr bool codesAreUnique()
{
    for (int row = 0; row < int(std::size(exchanges)); ++row)
        if (commandRow(exchanges[row].command) != row || answerRow(exchanges[row].answer) != row ||
            commandRow(exchanges[row].answer) >= 0)
            return false;
    return true;
}
static_assert(codesAreUnique(), "a code in two rows, or an answer code that is also a command");

// An answer's code as the serial worker hands it on: two upper-case hex digits ("8D").
QString codeText(int code);
// The code such text stands for; -1 for anything but two upper-case hex digits.
int codeFromText(const QString &text);

} // namespace protocol
