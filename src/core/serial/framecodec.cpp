/*
 * Converts frames between bytes and hexadecimal text and computes their checksum in either form.
 * The header byte stays out of the sum, so text is summed from character 2 and bytes from index 1.
 * Digits that cannot be read count as 0 and raise no error, so malformed text still yields a
 * frame.
 */
#include "serial/framecodec.h"

#include <utility>

namespace framecodec {

int hexPairAt(const QString &text, int pos)
{
    if (pos < 0 || pos >= text.size())
        return 0;
    // A single digit left at the end stands for its own value.
    const int value =
        pos + 1 < text.size() ? hexByte(text.at(pos), text.at(pos + 1)) : hexDigit(text.at(pos));
    return qMax(value, 0);
}

quint8 checksum(const char *bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += quint8(bytes[i]);
    return quint8(~sum);
}

QString addCheckSum(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    int sum = 0;
    for (int pos = 2; pos < compact.size(); pos += 2)
        sum += hexPairAt(compact, pos);
    // Same value as the complement of the low byte: "5A 01 02" sums to 3, and 0xFF - 3 appends
    // "fc".
    const int check = 0xFF - (sum % 256);
    return text + QStringLiteral("%1").arg(check, 2, 16, QLatin1Char('0'));
}

QByteArray hexToBytes(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    QByteArray bytes;
    bytes.reserve((compact.size() + 1) / 2);
    // An odd digit left at the end becomes a byte of its own, which is why the reserve above
    // rounds up.
    for (int pos = 0; pos < compact.size(); pos += 2)
        bytes.append(char(hexPairAt(compact, pos) & 0xFF));
    return bytes;
}

QByteArray withCheckSum(QByteArray frame)
{
    // The bytes after the header; none after a lone header, or in no frame at all.
    const int summed = frame.size() - 1;
    // The checksum of no bytes is 0xFF, matching what addCheckSum appends when nothing follows the
    // header.
    frame.append(char(summed > 0 ? checksum(frame.constData() + 1, summed) : checksum(nullptr, 0)));
    return frame;
}

QString spacedHex(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (char b : bytes) {
        out.append(QLatin1Char(digits[(quint8(b) >> 4) & 0xF]));
        out.append(QLatin1Char(digits[quint8(b) & 0xF]));
        out.append(QLatin1Char(' '));
    }
    return out;
}

static int pairValue(const char *text)
{
    return qMax(hexByte(text[0], text[1]), 0);
}

FrameCheck checkFrameText(const char *text, int length)
{
    unsigned sum = 0;
    // The last pair is the received checksum and must stay out of the sum: in a 10-character frame
    // the pairs at 2, 4 and 6 are summed and the one at 8 is compared.
    for (int pos = 2; pos <= length - 4; pos += 2)
        sum += unsigned(pairValue(text + pos));
    const int expected = int(quint8(~sum));
    const int received = pairValue(text + length - 2);
    return {expected == received, expected, received};
}

QByteArray dataFrame(quint32 reading)
{
    QByteArray frame(dataFrameBytes, '\0');
    frame[0] = dataHeader;
    // Low byte first, and bits above the 24th are not carried: 165 becomes 5C A5 00 00 5A.
    frame[1] = char(reading & 0xFF);
    frame[2] = char((reading >> 8) & 0xFF);
    frame[3] = char((reading >> 16) & 0xFF);
    frame[4] = char(checksum(frame.constData() + 1, 3));
    return frame;
}

QByteArray commandFrame(quint8 command, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(payload.size() + 4);
    frame.append(commandHeader);
    frame.append(char(command));
    // The length field is a single byte, so the payload must not exceed 255 bytes.
    frame.append(char(quint8(payload.size())));
    frame.append(payload);
    return withCheckSum(std::move(frame));
}

} // namespace framecodec
