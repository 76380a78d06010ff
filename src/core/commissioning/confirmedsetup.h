#pragma once

#include <QString>

#include <array>
#include <optional>

// What the sensor has confirmed in this link: a value read, or a set whose answer carried exactly
// what was sent. What was never confirmed stays empty and is never guessed. The on/off state and
// the polarity of an output cannot be read back, so they are known only once set in this link.
// Also the value a profile file holds: a key left out of the file is an empty value here.
struct OutputSetup
{
    std::optional<bool> on;
    std::optional<bool> inverse; // the window's sense: false same, true inverse
    std::optional<int> min;      // the distance window in cm; both or neither are known
    std::optional<int> max;

    bool windowKnown() const { return min.has_value() && max.has_value(); }
    bool operator==(const OutputSetup &other) const;
    bool operator!=(const OutputSetup &other) const { return !(*this == other); }
};

struct ConfirmedSetup
{
    // The outputs in the sensor's order: 4-20mA, PNP, NPN.
    enum Output { MA = 0, PNP = 1, NPN = 2 };
    static constexpr int outputCount = 3;

    std::optional<int> baudRate; // in bit/s, as set (the sensor does not report it)
    std::optional<int> divider;
    std::optional<int> serialNumber; // the number; shown as "S" and five digits
    std::optional<QString> version;  // as the window shows it ("1.2")
    std::array<OutputSetup, outputCount> outputs;

    // The sensor answered the command sent as text (as the serial worker writes it, without
    // its checksum) with this code and payload (upper-case hex): notes what that confirms. A
    // refusal (a set answered with other bytes than sent) or an answer to another command
    // changes nothing. Returns whether anything was noted.
    bool noteAnswer(const QString &sentText, int code, const QString &data);

    bool isEmpty() const;
    bool operator==(const ConfirmedSetup &other) const;
    bool operator!=(const ConfirmedSetup &other) const { return !(*this == other); }

    // "4-20mA", "PNP", "NPN": the names the form and the sensor's manual use.
    static QString outputName(int output);
};
