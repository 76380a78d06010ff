/*
 * Turns typed words into a request, a request into command text, and the sensor's answer into an
 * outcome of text and JSON. One table of items drives the parsing, the usage texts and the item
 * lists; each row leads by its button to a catalogue row, whose payload kind decides which input
 * is filled. The order is parse(), prepare(), then interpret() once the answer is in; interpret()
 * needs the text that was sent, since both the awaited code and the payload asked for are taken
 * from it.
 */
#include "device/deviceitems.h"

#include "device/acknowledgements.h"
#include "program/commandline.h"
#include "protocol/protocol.h"
#include "serial/framecodec.h"

#include <QCoreApplication>

namespace deviceitems {

namespace {

using devicecommands::Payload;

// One row per item: the words that name it, the catalogue row (by its button) and how many
// numbers follow the words.
struct Item
{
    Verb verb;
    const char *words;
    // Has to be a button the catalogue knows: itemUsage() and parse() use the row found for it
    // directly.
    const char *control;
    // Has to fit the payload of the button's row: parse() reads one number for a baud rate or
    // divider and two for a window.
    int numbers;
};

// The words are lower case with single spaces, because parse() lowers what was typed and compares
// it with these words split at each space.
constexpr Item items[] = {
    {Verb::Get, "divider", "frequenceGetBtn", 0},
    {Verb::Get, "serial", "readSerialNumberBtn", 0},
    {Verb::Get, "version", "versionReadBtn", 0},
    {Verb::Get, "window ma", "mAZoomReadBtn", 0},
    {Verb::Get, "window pnp", "PNPZoomReadBtn", 0},
    {Verb::Get, "window npn", "NPNZoomReadBtn", 0},
    {Verb::Set, "baud", "setBaudRateBtn", 1},
    {Verb::Set, "divider", "frequenceSetBtn", 1},
    {Verb::Set, "output ma on", "mASetOpenBtn", 0},
    {Verb::Set, "output ma off", "mASetCloseBtn", 0},
    {Verb::Set, "output pnp on", "PNPSetOpenBtn", 0},
    {Verb::Set, "output pnp off", "PNPSetCloseBtn", 0},
    {Verb::Set, "output npn on", "NPNSetOpenBtn", 0},
    {Verb::Set, "output npn off", "NPNSetCloseBtn", 0},
    {Verb::Set, "polarity ma same", "mAZoomPostiveBtn", 0},
    {Verb::Set, "polarity ma inverse", "mAZoomInverBtn", 0},
    {Verb::Set, "polarity pnp same", "PNPZoomPostiveBtn", 0},
    {Verb::Set, "polarity pnp inverse", "PNPZoomInverBtn", 0},
    {Verb::Set, "polarity npn same", "NPNZoomPostiveBtn", 0},
    {Verb::Set, "polarity npn inverse", "NPNZoomInverBtn", 0},
    {Verb::Set, "window ma", "mAZoomSetBtn", 2},
    {Verb::Set, "window pnp", "PNPZoomSetBtn", 2},
    {Verb::Set, "window npn", "NPNZoomSetBtn", 2},
    {Verb::Set, "mode standby", "setPauseModeBtn", 0},
    {Verb::Set, "mode work", "setDataStreamModeBtn", 0},
    {Verb::Set, "red on", "redLaserOpenBtn", 0},
    {Verb::Set, "red off", "redLaserCloseBtn", 0},
    {Verb::Set, "red auto", "redLaserOpenAndDelayBtn", 0},
};

QString verbName(Verb verb)
{
    return verb == Verb::Get ? QStringLiteral("get") : QStringLiteral("set");
}

QString itemUsage(const Item &item)
{
    QString usage = QLatin1String(item.words);
    // Tested before the count: the baud rate also takes one number and would otherwise be shown as
    // N.
    if (devicecommands::find(QLatin1String(item.control))->payload == Payload::BaudRate)
        usage += QStringLiteral(" RATE");
    else if (item.numbers == 1)
        usage += QStringLiteral(" N");
    else if (item.numbers == 2)
        usage += QStringLiteral(" MIN MAX");
    return usage;
}

// The payload bytes of a command text, as upper-case hex ("5A 0B 02 e8 03" → "E803").
QString payloadHex(const QString &sentText)
{
    // The first three bytes are 5A, the command and the length; the checksum is not in the text
    // yet, so the rest is payload. Upper case lets interpret() compare it with the answer as text.
    return QString::fromLatin1(framecodec::hexToBytes(sentText).mid(3).toHex().toUpper());
}

QString outputName(const QString &item)
{
    // The second word of the item: "window pnp 100 2000" gives "pnp".
    return item.section(QLatin1Char(' '), 1, 1);
}

} // namespace

Parsed parse(Verb verb, const QStringList &words)
{
    QStringList lowered;
    for (const QString &word : words)
        lowered << word.toLower();
    // No item's words begin another's: the first match is the one.
    const Item *best = nullptr;
    int wordCount = 0;
    for (const Item &item : items) {
        const QStringList itemWords = QString::fromLatin1(item.words).split(QLatin1Char(' '));
        // With fewer words typed than the item has, mid() returns a shorter list, which is
        // unequal: "window" alone matches nothing.
        if (item.verb == verb && lowered.mid(0, itemWords.size()) == itemWords) {
            best = &item;
            wordCount = itemWords.size();
            break;
        }
    }
    if (!best)
        return {std::nullopt,
                QStringLiteral("'%1 %2' is not an item. %1 takes: %3.")
                    .arg(verbName(verb), words.join(QLatin1Char(' ')), itemList(verb))};
    // "window ma 100 2000" matches two words and leaves "100" and "2000"; a missing or surplus
    // word changes the count and ends in the usage text.
    const QStringList numbers = words.mid(wordCount);
    if (numbers.size() != best->numbers)
        return {std::nullopt,
                QStringLiteral("Usage: lx40k %1 %2.").arg(verbName(verb), itemUsage(*best))};
    // Whole numbers, as the window's boxes take them; their range is judged as the window does.
    for (const QString &number : numbers) {
        bool ok = false;
        const qint64 value = number.toLongLong(&ok);
        // The upper bound is the largest int, so the toInt() for the divider below cannot
        // overflow; 2147483648 is refused here.
        if (!ok || value < 0 || value > 0x7FFFFFFF)
            return {std::nullopt,
                    QStringLiteral("'%1' is not a whole number from 0. Usage: lx40k %2 %3.")
                        .arg(number, verbName(verb), itemUsage(*best))};
    }

    Request request;
    request.verb = verb;
    // The table's spelling followed by the numbers as typed: "Window MA 0100 2000" becomes "window
    // ma 0100 2000". interpret() reports this text and takes the output's name from it.
    request.item = (QStringList(QString::fromLatin1(best->words)) + numbers).join(QLatin1Char(' '));
    request.command = devicecommands::find(QLatin1String(best->control));
    switch (request.command->payload) {
    case Payload::BaudRate:
        request.input.baudRateText = numbers.value(0);
        break;
    case Payload::Divider:
        request.input.divider = numbers.value(0).toInt();
        break;
    case Payload::Window:
        // Going through a number drops leading zeros, so "0100" is handed on as "100".
        request.input.minText = QString::number(numbers.value(0).toLongLong());
        request.input.maxText = QString::number(numbers.value(1).toLongLong());
        break;
    case Payload::Word:
    case Payload::Filler:
        break;
    }
    return {request, {}};
}

// Returns either the command text or the reason there is none, with the other left empty.
Prepared prepare(const Request &request)
{
    const devicecommands::Prepared prepared =
        devicecommands::prepare(*request.command, request.input, devicecommands::windowLimit);
    if (prepared.warning)
        return {{}, prepared.warning->text};
    if (prepared.text.isEmpty()) {
        // The window's box offers only the sensor's rates; here any number can be typed.
        QStringList rates;
        // Filtered by baudRatePayload(), so the message names only rates for which a command can
        // be built.
        for (int rate : commandline::baudRates())
            if (devicecommands::baudRatePayload(rate))
                rates << QString::number(rate);
        return {{},
                QStringLiteral("The sensor takes the baud rates %1, not %2.")
                    .arg(rates.join(QStringLiteral(", ")), request.input.baudRateText)};
    }
    return {prepared.text, {}};
}

int awaitedAnswer(const QString &sentText)
{
    // The command is the second byte. A text too short to have one, or a command the protocol
    // table lacks, gives -1, which SetupTracker takes as nothing to wait for.
    const QByteArray bytes = framecodec::hexToBytes(sentText);
    const protocol::Exchange *exchange =
        bytes.size() > 1 ? protocol::byCommand(quint8(bytes.at(1))) : nullptr;
    return exchange ? exchange->answer : -1;
}

Outcome interpret(const Request &request, const QString &sentText, const QString &data)
{
    using acknowledgements::Effect;
    Outcome outcome;
    QJsonObject &json = outcome.json;
    json.insert(verbName(request.verb), request.item);
    // The code comes from the sent text, not from the answer, so data has to belong to the answer
    // this command awaits.
    const acknowledgements::Acknowledgement *ack =
        acknowledgements::find(awaitedAnswer(sentText), data);
    const QString message = ack ? acknowledgements::message(*ack, data) : QString();

    if (request.verb == Verb::Set) {
        const QString asked = payloadHex(sentText);
        // A set is confirmed only by its own payload coming back: after "5A 0B 02 e8 03" data must
        // be "E803". A listed acknowledgement alone is not enough, as it may report another state
        // than the one asked for.
        outcome.confirmed = data == asked && ack;
        json.insert(QStringLiteral("ok"), outcome.confirmed);
        json.insert(QStringLiteral("answer"), data);
        if (outcome.confirmed) {
            outcome.text = message;
            json.insert(QStringLiteral("message"), message);
        } else {
            outcome.text = QStringLiteral("The sensor refused '%1': it answered %2, not %3.")
                               .arg(request.item, data, asked);
            json.insert(QStringLiteral("error"), outcome.text);
        }
        return outcome;
    }

    // A read asks for no value that could be compared, so a matching acknowledgement row is
    // enough.
    outcome.confirmed = ack != nullptr;
    json.insert(QStringLiteral("ok"), outcome.confirmed);
    json.insert(QStringLiteral("answer"), data);
    if (!ack) {
        outcome.text = QStringLiteral("The sensor's answer to '%1' is not one it gives: %2.")
                           .arg(request.item, data);
        json.insert(QStringLiteral("error"), outcome.text);
        return outcome;
    }
    // The effect of the answer's row, not the item's words, decides how the payload is read.
    switch (ack->effect) {
    case Effect::SerialNumberLabel: {
        // Payload "2A00" is 42, low byte first: "value" becomes the text "S00042", "number" the
        // plain 42.
        const int number = acknowledgements::firstWord(data);
        outcome.text = acknowledgements::serialNumberText(number);
        json.insert(QStringLiteral("value"), outcome.text);
        json.insert(QStringLiteral("number"), number);
        break;
    }
    case Effect::DividerLabel: {
        const int divider = acknowledgements::firstWord(data);
        outcome.text = QString::number(divider);
        json.insert(QStringLiteral("value"), divider);
        break;
    }
    case Effect::VersionLabel:
        // Byte 1 stands before the dot, so a payload of "0201" reads "1.2"; it stays text in the
        // JSON.
        outcome.text = acknowledgements::versionText(data);
        json.insert(QStringLiteral("value"), outcome.text);
        break;
    case Effect::MAWindowLabels:
    case Effect::PNPWindowLabels:
    case Effect::NPNWindowLabels: {
        const int min = acknowledgements::firstWord(data);
        // "6400D007" gives 100 and 2000. The max is read as signed, unlike the min: "FFFF" is
        // 65535 as min but -1 as max.
        const int max = acknowledgements::secondWord(data);
        outcome.text = QStringLiteral("%1 %2").arg(min).arg(max);
        json.insert(QStringLiteral("output"), outputName(request.item));
        json.insert(QStringLiteral("min"), min);
        json.insert(QStringLiteral("max"), max);
        break;
    }
    // Other effects have no value to pick out here, so the message itself is the text.
    default:
        outcome.text = message;
        break;
    }
    // Where the text is a bare value, the full sentence is found only under this key.
    json.insert(QStringLiteral("message"), message);
    return outcome;
}

// In table order, with the arguments each item takes: the list for set begins "baud RATE, divider
// N, output ma on".
QString itemList(Verb verb)
{
    QStringList usages;
    for (const Item &item : items)
        if (item.verb == verb)
            usages << itemUsage(item);
    return usages.join(QStringLiteral(", "));
}

} // namespace deviceitems
