/*
 * Builds the hex text of the command that belongs to a control on the form. find looks up the
 * control's row, and prepare combines that row with the operator's input into either a warning or
 * the text: 5A, the command code, the payload length and the payload, in that order. Input is
 * checked before any text is built, so a warning comes without a command. The rows are checked
 * against the protocol table at compile time, and the length in the header relies on that.
 */
#include "device/devicecommands.h"

#include "protocol/protocol.h"

#include <QCoreApplication>

#include <array>
#include <iterator>
#include <utility>

namespace devicecommands {

namespace {

// For buttons whose value is fixed in the table; several of them can share one code and differ
// only in the value, as 0x0C does with 1, 0 and 20.
constexpr Command word(const char *control, quint8 code, quint16 value, bool warns)
{
    return {control, code, Payload::Word, value, Output::None, warns};
}

// The 0 is not sent: prepare fills the payload with the command code itself.
constexpr Command filler(const char *control, quint8 code)
{
    return {control, code, Payload::Filler, 0, Output::None, false};
}

// The 0 only fills the field; prepare takes the number from the operator's input.
constexpr Command entered(const char *control, quint8 code, Payload payload)
{
    return {control, code, payload, 0, Output::None, false};
}

// prepareWindow reads the output to choose the wording when the minimum is not below the maximum.
constexpr Command window(const char *control, quint8 code, Output output)
{
    return {control, code, Payload::Window, 0, output, false};
}

constexpr Command commands[] = {
    entered("setBaudRateBtn", 0x06, Payload::BaudRate),
    entered("frequenceSetBtn", 0x0B, Payload::Divider),
    filler("frequenceGetBtn", 0x1B),
    filler("readSerialNumberBtn", 0x0D),
    filler("versionReadBtn", 0x16),
    word("setPauseModeBtn", 0x0A, 0, true),
    word("setDataStreamModeBtn", 0x0A, 2, true),
    word("redLaserOpenBtn", 0x0C, 1, false),
    word("redLaserCloseBtn", 0x0C, 0, false),
    word("redLaserOpenAndDelayBtn", 0x0C, 20, true),
    word("mASetOpenBtn", 0x30, 1, true),
    word("mASetCloseBtn", 0x30, 0, true),
    word("mAZoomInverBtn", 0x31, 1, false),
    word("mAZoomPostiveBtn", 0x31, 0, false),
    window("mAZoomSetBtn", 0x32, Output::MA),
    filler("mAZoomReadBtn", 0x33),
    word("PNPSetOpenBtn", 0x40, 1, true),
    word("PNPSetCloseBtn", 0x40, 0, true),
    word("PNPZoomInverBtn", 0x41, 1, false),
    word("PNPZoomPostiveBtn", 0x41, 0, false),
    window("PNPZoomSetBtn", 0x42, Output::PNP),
    filler("PNPZoomReadBtn", 0x43),
    word("NPNSetOpenBtn", 0x50, 1, true),
    word("NPNSetCloseBtn", 0x50, 0, true),
    word("NPNZoomInverBtn", 0x51, 1, false),
    word("NPNZoomPostiveBtn", 0x51, 0, false),
    window("NPNZoomSetBtn", 0x52, Output::NPN),
    filler("NPNZoomReadBtn", 0x53),
};

// Each row builds the payload its command byte takes: a filler for a read, two bytes for a
// value, four for a window.
constexpr bool payloadFitsTable(const Command &command)
{
    // The row is tested before it is used as an index; a code unknown to the protocol table fails
    // the check.
    const int row = protocol::commandRow(command.code);
    if (row < 0)
        return false;
    const protocol::Exchange &exchange = protocol::exchanges[row];
    if (command.payload == Payload::Filler)
        return exchange.sends == protocol::Sends::Filler;
    // A window sends two 16-bit words, the other value payloads one.
    const int bytes = command.payload == Payload::Window ? 4 : 2;
    return exchange.sends == protocol::Sends::Value && exchange.commandBytes == bytes;
}

constexpr bool everyPayloadFitsTable()
{
    for (const Command &command : commands)
        if (!payloadFitsTable(command))
            return false;
    return true;
}
// payloadBytes depends on this: each code in the table has a protocol row, and its length matches
// the bytes that prepare writes for a value.
static_assert(everyPayloadFitsTable(), "a button builds a payload its command byte does not take");

// Rate / 100, sent as a 16-bit value.
constexpr std::array<std::pair<int, quint16>, 8> baudRates{{{9600, 96},
                                                            {19200, 192},
                                                            {38400, 384},
                                                            {115200, 1152},
                                                            {230400, 2304},
                                                            {256000, 2560},
                                                            {460800, 4608},
                                                            {921600, 9216}}};

// The space at the end lets bytes be joined or repeated directly: 10 gives "0A ". The mask drops
// higher bits, so upperWord can pass its value whole.
QString upperByte(int value)
{
    return QStringLiteral("%1 ").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The result is dereferenced without a test, so the command must carry a code of the protocol
// table, as the rows here do.
int payloadBytes(const Command &command)
{
    return protocol::byCommand(command.code)->commandBytes;
}

// For the divider's set button this gives "5A 0B 02 ", ready for the payload to follow.
QString head(const Command &command)
{
    return QStringLiteral("5A ") + upperByte(command.code) + upperByte(payloadBytes(command));
}

// Low byte first: 1152 is 0x0480 and gives "80 04 ".
QString upperWord(int value)
{
    return upperByte(value) + upperByte(value >> 8);
}

// Only the title is translated here; the text must come already translated.
Warning inputError(const QString &text)
{
    return {QCoreApplication::translate("devicecommands", "输入错误"), text};
}

// Minimum 10 and maximum 500 for the 0x32 button give "5A 32 04 0a 00 f4 01". An empty or
// unreadable box counts as 0.
Prepared prepareWindow(const Command &command, const Input &input, int zoomLimit)
{
    const int min = boxValue(input.minText);
    const int max = boxValue(input.maxText);
    // The limit is tested before the order, so an input that breaks both rules reports the limit.
    // The limit itself is accepted.
    if (max > zoomLimit || min > zoomLimit) {
        return {inputError(QCoreApplication::translate("devicecommands", "输入值超过阈值 [ %1 ]")
                               .arg(zoomLimit)),
                {}};
    }
    // Equal values are refused too: the window must have some width.
    if (min >= max)
        return {
            inputError(command.output == Output::MA
                           ? QCoreApplication::translate("devicecommands", "最小值大于当前最大值")
                           : QCoreApplication::translate("devicecommands", "最大值小于当前最小值")),
            {}};
    // wordBytes leaves no space at its end, so the two words need one between them; head already
    // ends in one.
    return {std::nullopt, head(command) + wordBytes(min) + QLatin1Char(' ') + wordBytes(max)};
}

} // namespace

// Copied from the constant table on first use and never changed after, so the pointers that find
// returns into it stay valid.
const QVector<Command> &catalogue()
{
    static const QVector<Command> rows(std::begin(commands), std::end(commands));
    return rows;
}

const Command *find(const QString &control)
{
    for (const Command &command : catalogue())
        if (control == QLatin1String(command.control))
            return &command;
    return nullptr;
}

// Only an exact match counts: 9600 gives 96, while 57600 is not listed and gives nothing.
std::optional<quint16> baudRatePayload(int rate)
{
    for (const auto &[known, payload] : baudRates)
        if (known == rate)
            return payload;
    return std::nullopt;
}

// Empty text, other characters and numbers beyond int all give 0. With base 10 fixed, "010" is ten
// and "0x10" is refused.
int boxValue(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Low byte first, in lower-case digits and without a space at the end, unlike upperWord: 1000
// gives "e8 03". Only the lower 16 bits are kept, so -2 gives "fe ff".
QString wordBytes(int value)
{
    return QStringLiteral("%1 %2")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'));
}

// The row's warns flag is not read here; a warning in the result comes only from the input.
Prepared prepare(const Command &command, const Input &input, int zoomLimit)
{
    switch (command.payload) {
    case Payload::Word:
        return {std::nullopt, head(command) + upperWord(command.value)};
    case Payload::Filler:
        // The number of copies comes from the protocol table, so the payload agrees with the
        // length in the header. The space in each copy keeps the bytes apart.
        return {std::nullopt,
                head(command) + upperByte(command.code).repeated(payloadBytes(command))};
    case Payload::BaudRate: {
        const std::optional<quint16> payload = baudRatePayload(boxValue(input.baudRateText));
        // An unlisted rate yields neither a warning nor a text, so the caller has to expect both
        // to be empty.
        if (!payload)
            return {};
        return {std::nullopt, head(command) + upperWord(*payload)};
    }
    case Payload::Divider:
        // Both limits are allowed values. The message spells its numbers out, so a change to
        // dividerMin or dividerMax has to be made there and in its translations as well.
        if (input.divider < dividerMin || input.divider > dividerMax)
            return {Warning{QCoreApplication::translate("devicecommands", "警告"),
                            QCoreApplication::translate(
                                "devicecommands", "分频因子超过阈值,可设置范围:[ 199 - 49999 ]")},
                    {}};
        return {std::nullopt, head(command) + wordBytes(input.divider)};
    case Payload::Window:
        return prepareWindow(command, input, zoomLimit);
    }
    // Without a default case a compiler can warn about a new Payload that has no branch; such a
    // value would end here with an empty result.
    return {};
}

} // namespace devicecommands
