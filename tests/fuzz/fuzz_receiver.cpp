// The receiver against arbitrary bytes, cut into arbitrary arrivals.
// Input: byte 0 picks the arrival size, the rest is the line.
#include "protocol/protocol.h"
#include "serial/framecodec.h"
#include "serial/framereceiver.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

struct Recorder
{
    QStringList events;
    int frameBytes = 0;
    void reading(int distance)
    {
        events << QStringLiteral("R%1").arg(distance);
        frameBytes += framecodec::dataFrameBytes;
    }
    void acknowledgement(int code, const QString &data)
    {
        events << protocol::codeText(code) + ":" + data;
        frameBytes += framereceiver::answerFrameChars / 2 + data.size() / 2;
    }
    void badChecksum(const char *, int, const framecodec::FrameCheck &, bool) {}
};

// Every frame handed out must stand on the line as a whole, byte-aligned, with a good checksum.
bool standsOnLine(const QString &event, const QByteArray &line)
{
    QByteArray frame;
    if (event.startsWith(QLatin1Char('R'))) {
        frame = framecodec::dataFrame(event.mid(1).toUInt());
    } else {
        const int colon = event.indexOf(QLatin1Char(':'));
        frame = framecodec::commandFrame(quint8(event.left(colon).toUInt(nullptr, 16)),
                                         QByteArray::fromHex(event.mid(colon + 1).toLatin1()));
    }
    return line.contains(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int arrival = 1 + data[0];
    const QByteArray line(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QByteArray whole = line.toHex().toUpper();
    Recorder inOneGo;
    const int skippedInOneGo = framereceiver::cutFrames(whole, inOneGo);

    QByteArray buffer;
    Recorder inPieces;
    int skippedInPieces = 0;
    for (int pos = 0; pos < line.size(); pos += arrival) {
        buffer.append(line.mid(pos, arrival).toHex().toUpper());
        skippedInPieces += framereceiver::cutFrames(buffer, inPieces);
    }

    if (inOneGo.events != inPieces.events || skippedInOneGo != skippedInPieces)
        std::abort(); // how the bytes arrive must not change what is found
    // Every byte of the line is in a frame, skipped, or waiting for more.
    if (inPieces.frameBytes + skippedInPieces + buffer.size() / 2 != line.size())
        std::abort();
    for (const QString &event : inOneGo.events)
        if (!standsOnLine(event, line))
            std::abort(); // a frame that was never sent
    // What stays waits for a frame: it starts with a header and is shorter than the longest
    // frame, so a lookalike header never holds back what follows it for long.
    int longestFrameChars = framereceiver::dataFrameChars;
    for (const protocol::Exchange &exchange : protocol::exchanges)
        longestFrameChars = std::max(longestFrameChars,
                                     framereceiver::answerFrameChars + 2 * exchange.answerMaxBytes);
    if (!buffer.isEmpty() && (!(buffer.startsWith("5A") || buffer.startsWith("5C")) ||
                              buffer.size() >= longestFrameChars))
        std::abort();
    if (buffer.size() % 2 != 0)
        std::abort();
    return 0;
}
