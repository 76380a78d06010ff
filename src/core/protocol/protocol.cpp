/*
 * Turns a command or answer byte into two hex digits and back, reading just the form it writes.
 */
#include "protocol/protocol.h"

namespace protocol {

namespace {

int upperHexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

QString codeText(int code)
{
    // The mask keeps the low byte, so 0x18D gives "8D"; 6 is padded to "06".
    return QStringLiteral("%1").arg(code & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

int codeFromText(const QString &text)
{
    if (text.size() != 2)
        return -1;
    const int high = upperHexDigit(text.at(0));
    const int low = upperHexDigit(text.at(1));
    return (high < 0 || low < 0) ? -1 : high * 16 + low;
}

} // namespace protocol
