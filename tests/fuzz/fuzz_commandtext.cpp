// Command text to bytes: arbitrary text never crashes, and well-formed text always leaves with a
// checksum that the sensor accepts, the same whether the checksum is added to the text or to its
// bytes.
#include "serial/framecodec.h"

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString withChecksum = framecodec::addCheckSum(text);
    const QByteArray bytes = framecodec::hexToBytes(withChecksum);
    const QByteArray frame = framecodec::withCheckSum(framecodec::hexToBytes(text));
    if (quint8(frame.back()) != framecodec::checksum(frame.constData() + 1, frame.size() - 2))
        std::abort();
    const QString spaced = framecodec::spacedHex(bytes);
    if (spaced.size() != bytes.size() * 3)
        std::abort();

    QString compact = text;
    compact.remove(QLatin1Char(' '));
    bool wellFormed = compact.size() >= 2 && compact.size() % 2 == 0;
    for (QChar ch : compact)
        wellFormed =
            wellFormed && ch.unicode() < 128 && framecodec::hexDigit(char(ch.unicode())) >= 0;
    if (wellFormed) {
        if (bytes.size() != compact.size() / 2 + 1)
            std::abort();
        if (quint8(bytes.back()) != framecodec::checksum(bytes.constData() + 1, bytes.size() - 2))
            std::abort();
        if (frame != bytes)
            std::abort();
    }
    return 0;
}
