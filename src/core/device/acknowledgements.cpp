/*
 * Turns a sensor answer, given as its code and its payload in hex text, into a table row and from
 * that into the words the operator reads. find picks the row by code and, for a state answer, by
 * the whole payload; message then puts the payload's two words into the row's text where it has
 * places for them. Digits that are missing or unreadable count as 0 instead of failing. Nothing is
 * kept between calls, and a compile-time check holds the rows and the protocol table together.
 */
#include "device/acknowledgements.h"

#include "protocol/protocol.h"
#include "serial/framecodec.h"

#include <QCoreApplication>

namespace acknowledgements {

namespace {

// Only ASCII digits pass: decimalPair subtracts '0', which would give nonsense for the digits of
// other scripts that QChar::isDigit accepts.
bool isDecimal(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Value of the hex pair at pos, or -1 when it is missing or not hexadecimal.
int byteAt(const QString &data, int pos)
{
    // pos counts characters, so byte n starts at 2n. The length is tested first because
    // QString::at needs an index inside the string.
    return pos + 2 > data.size() ? -1 : framecodec::hexByte(data.at(pos), data.at(pos + 1));
}

// Low byte first: "E803" gives 0xE8 and 0x03, so 3 * 256 + 232 = 1000.
int wordAt(const QString &data, int pos)
{
    const int low = byteAt(data, pos);
    const int high = byteAt(data, pos + 2);
    // One bad byte makes the whole word 0: "E8" alone gives 0, not 232. A caller cannot tell this
    // from a real zero.
    return (low < 0 || high < 0) ? 0 : high << 8 | low;
}

// Takes the two characters as a decimal number, not as hex: "12" is 12 and not 18, and "1A" gives
// 0.
int decimalPair(const QString &data, int pos)
{
    if (pos + 2 > data.size() || !isDecimal(data.at(pos)) || !isDecimal(data.at(pos + 1)))
        return 0;
    return (data.at(pos).unicode() - '0') * 10 + (data.at(pos + 1).unicode() - '0');
}

// Within a code, "0000" comes first.
constexpr Acknowledgement rows[] = {
    {0x8D, nullptr, Effect::SerialNumberLabel, false,
     QT_TRANSLATE_NOOP("acknowledgements", "序列号读取成功")},
    {0x8B, nullptr, Effect::None, false, QT_TRANSLATE_NOOP("acknowledgements", "分频因子设置成功")},
    {0x9B, nullptr, Effect::DividerLabel, false,
     QT_TRANSLATE_NOOP("acknowledgements", "分频因子读取成功")},
    {0x86, nullptr, Effect::None, false, QT_TRANSLATE_NOOP("acknowledgements", "波特率设置成功")},
    {0x96, nullptr, Effect::VersionLabel, false,
     QT_TRANSLATE_NOOP("acknowledgements", "软件版本号读取成功")},
    {0xB0, "0000", Effect::MAControls, false,
     QT_TRANSLATE_NOOP("acknowledgements", "4-20mA关闭成功")},
    {0xB0, "0100", Effect::MAControls, true,
     QT_TRANSLATE_NOOP("acknowledgements", "4-20mA打开成功")},
    {0xB1, "0000", Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "4-20mA与区间距离大小同向设置成功")},
    {0xB1, "0100", Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "4-20mA与区间距离大小反向设置成功")},
    {0xB2, nullptr, Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "4-20mA区间距离设置成功[ %1 ] - [ %2 ]CM")},
    {0xB3, nullptr, Effect::MAWindowLabels, false,
     QT_TRANSLATE_NOOP("acknowledgements", "4-20mA区间距离读取成功[ %1 ] - [ %2 ]CM")},
    {0x8C, "0000", Effect::None, false, QT_TRANSLATE_NOOP("acknowledgements", "红光指示关闭成功")},
    {0x8C, "0100", Effect::None, false, QT_TRANSLATE_NOOP("acknowledgements", "红光指示打开成功")},
    {0x8C, "1400", Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "红光指示打开自动关闭成功")},
    {0x8A, "0000", Effect::None, false, QT_TRANSLATE_NOOP("acknowledgements", "待机模式设置成功")},
    {0x8A, "0200", Effect::None, false, QT_TRANSLATE_NOOP("acknowledgements", "工作模式设置成功")},
    {0xC0, "0000", Effect::PNPControls, false,
     QT_TRANSLATE_NOOP("acknowledgements", "PNP关闭成功")},
    {0xC0, "0100", Effect::PNPControls, true, QT_TRANSLATE_NOOP("acknowledgements", "PNP打开成功")},
    {0xC1, "0000", Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "PNP输出与设置区间同向设置成功")},
    {0xC1, "0100", Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "PNP输出与设置区间反向设置成功")},
    {0xC2, nullptr, Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "PNP区间距离设置成功[ %1 ] - [ %2 ]CM")},
    {0xC3, nullptr, Effect::PNPWindowLabels, false,
     QT_TRANSLATE_NOOP("acknowledgements", "PNP区间距离读取成功[ %1 ] - [ %2 ]CM")},
    {0xD0, "0000", Effect::NPNControls, false,
     QT_TRANSLATE_NOOP("acknowledgements", "NPN关闭成功")},
    {0xD0, "0100", Effect::NPNControls, true, QT_TRANSLATE_NOOP("acknowledgements", "NPN打开成功")},
    {0xD1, "0000", Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "NPN输出与设置区间同向设置成功")},
    {0xD1, "0100", Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "NPN输出与设置区间反向设置成功")},
    {0xD2, nullptr, Effect::None, false,
     QT_TRANSLATE_NOOP("acknowledgements", "NPN区间距离设置成功[ %1 ] - [ %2 ]CM")},
    {0xD3, nullptr, Effect::NPNWindowLabels, false,
     QT_TRANSLATE_NOOP("acknowledgements", "NPN区间距离读取成功[ %1 ] - [ %2 ]CM")},
};

// Every answer code of the protocol table has its rows, and only those codes have rows; a state
// answer is told by its value, the others by their words.
constexpr bool rowsFitTable()
{
    // First direction: an answer code in the protocol table without a row here fails the check.
    for (const protocol::Exchange &exchange : protocol::exchanges) {
        bool answered = false;
        for (const Acknowledgement &row : rows)
            answered = answered || row.code == exchange.answer;
        if (!answered)
            return false;
    }
    // Second direction: a row whose code the protocol table does not list fails too, and so does
    // one that has a state text without the table saying State, or the reverse.
    for (const Acknowledgement &row : rows) {
        const int answer = protocol::answerRow(row.code);
        if (answer < 0 || (row.state != nullptr) !=
                              (protocol::exchanges[answer].carries == protocol::Carries::State))
            return false;
    }
    return true;
}
// An edit to only one of the two tables stops the build here, before an answer could go without a
// message.
static_assert(rowsFitTable(), "the answers here and in the protocol table differ");

} // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// deleted.
const Acknowledgement *find(int code, const QString &data)
{
    for (const Acknowledgement &row : rows) {
        if (code != row.code)
            continue;
        // A state that differs moves on to the next row of the same code: 0xB0 with "0100" passes
        // the "0000" row and takes the second, while "0200" matches neither and ends in nullptr.
        if (!row.state || data == QLatin1String(row.state))
            return &row;
    }
    return nullptr;
}

int firstWord(const QString &data)
{
    return wordAt(data, 0);
}

int secondWord(const QString &data)
{
    // Byte 2 starts at character 4. Narrowing to 16 bits brings the sign back: "0000FFFF" reads as
    // 65535 and becomes -1.
    return qint16(quint16(wordAt(data, 4)));
}

// Pads with zeros on the left: 42 becomes "S00042". A word is at most 65535, so five digits hold
// it.
QString serialNumberText(int number)
{
    return QStringLiteral("S%1").arg(number, 5, 10, QLatin1Char('0'));
}

// The second byte goes before the dot: "0302" becomes "2.3". Neither part is padded.
QString versionText(const QString &data)
{
    return QStringLiteral("%1.%2").arg(decimalPair(data, 2)).arg(decimalPair(data, 0));
}

QString message(const Acknowledgement &ack, const QString &data)
{
    const QString text = QCoreApplication::translate("acknowledgements", ack.message);
    // Whether the words go in is the row's own matter, not its translation's.
    if (ack.state || !QString::fromUtf8(ack.message).contains(QLatin1String("%1")))
        return text;
    // With "0A00F401" the words are 10 and 500, so the text ends in "[ 10 ] - [ 500 ]CM".
    return text.arg(firstWord(data)).arg(secondWord(data));
}

} // namespace acknowledgements
