#pragma once

#include <QByteArray>
#include <QString>

// Device frames on the serial line: header, fields, checksum. The checksum is the complement of
// the low 8 bits of the sum of every byte between the header and the checksum.
namespace framecodec {

constexpr char dataHeader = '\x5C';
constexpr char commandHeader = '\x5A';
constexpr int dataFrameBytes = 5;

// Value of one hexadecimal digit, or -1.
inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

inline int hexDigit(QChar c)
{
    return c.unicode() < 128 ? hexDigit(char(c.unicode())) : -1;
}

// The byte two hexadecimal digits stand for, or -1 when either is not one. Every hex pair of
// the program, sent or received, is read through this.
template <typename Char> int hexByte(Char high, Char low)
{
    const int h = hexDigit(high);
    const int l = hexDigit(low);
    return (h < 0 || l < 0) ? -1 : h * 16 + l;
}

// The pair of characters at pos read as base 16 (a single character when only one is left);
// 0 when they are not hexadecimal digits.
int hexPairAt(const QString &text, int pos);

quint8 checksum(const char *bytes, int count);

// Command text with its checksum appended as two lower-case hex digits (spaces kept as given).
QString addCheckSum(const QString &text);

// The bytes a hexadecimal text stands for, spaces ignored.
QByteArray hexToBytes(const QString &text);

// The frame with its checksum appended: that of every byte after the header. For text of whole
// bytes, withCheckSum(hexToBytes(text)) == hexToBytes(addCheckSum(text)).
QByteArray withCheckSum(QByteArray frame);

// "5A 1B 02 " style: each byte as two upper-case digits followed by one space.
QString spacedHex(const QByteArray &bytes);

// Checksum test of one frame in receive-buffer text (upper-case hex, no separators, even
// length of at least 4 characters).
struct FrameCheck
{
    bool ok;
    int expected;
    int received;
};
FrameCheck checkFrameText(const char *text, int length);

// Whole frames as bytes, for the sensor side and for tests.
QByteArray dataFrame(quint32 reading);
QByteArray commandFrame(quint8 command, const QByteArray &payload);

} // namespace framecodec
