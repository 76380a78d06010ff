#pragma once

#include <QString>
#include <QVector>

#include <optional>

// The configuration buttons as data: one row per button, and the rules that turn a row plus the
// operator's input into command text ("5A", command byte, payload length, payload; the serial
// worker adds the checksum). The length, and the answer the command awaits, are the protocol
// table's. Fixed parts are upper case and end with a space; bytes computed from the operator's
// numbers are lower case.
namespace devicecommands {

enum class Payload {
    Word,     // a fixed 16-bit value, low byte first
    Filler,   // a read: every payload byte is the command byte, as many as the table says
    BaudRate, // the rate chosen in setBaudRateBox, divided by 100
    Divider,  // the value of frequenceBox
    Window,   // min and max of the output's window boxes
};

enum class Output { None, MA, PNP, NPN };

struct Command
{
    const char *control; // object name of the button; its slot is on_<control>_clicked
    quint8 code;         // a command byte of the protocol table
    Payload payload;
    quint16 value; // Word only
    Output output; // Window only: whose boxes are read
    bool warnsWhenLinkClosed;
};

const QVector<Command> &catalogue();
// The row of the button with this object name; nullptr for an unknown name.
const Command *find(const QString &control);

constexpr int dividerMin = 199;
constexpr int dividerMax = 49999;
// The largest distance-window value accepted, in centimetres; the form's hints say the same.
constexpr int windowLimit = 20500;

// What the operator has entered, read at the click.
struct Input
{
    QString baudRateText; // current text of setBaudRateBox
    int divider = 0;      // value of frequenceBox
    QString minText;      // displayed text of the output's min box
    QString maxText;      // displayed text of the output's max box
};

struct Warning
{
    QString title;
    QString text;
};

// Either a warning for the operator, or the command text to send. Neither (empty text, no
// warning) when the chosen baud rate has no payload; then nothing is sent.
struct Prepared
{
    std::optional<Warning> warning;
    QString text;
};

Prepared prepare(const Command &command, const Input &input, int zoomLimit);

// Payload value for a baud rate, or nothing for a rate the sensor does not offer.
std::optional<quint16> baudRatePayload(int rate);

// A window box's displayed text as a number; text that is not a decimal number counts as 0.
int boxValue(const QString &text);

// The 16-bit value as "ll hh" in lower-case hex.
QString wordBytes(int value);

} // namespace devicecommands
