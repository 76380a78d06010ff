#pragma once

#include "protocol/protocol.h"
#include "serial/framecodec.h"

#include <QByteArray>
#include <QString>

// Cuts device frames out of the receive buffer, which holds the received bytes as upper-case
// hexadecimal text. Data frames and answers are cut in the same pass, byte by byte, whatever
// the worker is waiting for: at each byte, 0x5C followed by a data frame with a good checksum is
// a reading, and 0x5A is an answer header only when its code is one the sensor answers with and
// its length one that code can have (both from the protocol table). Anything else loses one byte
// and the pass goes on, so a lookalike header in the readings (165 cm has the checksum 0x5A)
// never hides what follows it.
// A frame cut short by the end of the buffer waits for the next arrival; everything consumed is
// removed from the buffer once per call, so a burst costs time linear in its size. Returns the
// bytes consumed that belonged to no frame cut (noise, and the bytes of a frame whose checksum
// failed), counted per frame and not per byte.
//
// Handler needs:
//   void reading(int distance);
//   void acknowledgement(int code, const QString &data); // data: the payload as buffer text
//   void badChecksum(const char *frameText, int length, const framecodec::FrameCheck &check,
//                    bool dataFrame);
namespace framereceiver {

constexpr int dataFrameChars = 10;
constexpr int answerFrameChars = 8; // without payload
constexpr int answerHeadChars = 6;  // header, code and length

constexpr bool isAnswerHead(int code, int payloadBytes)
{
    const protocol::Exchange *exchange = protocol::byAnswer(code);
    return exchange && payloadBytes >= exchange->answerMinBytes &&
           payloadBytes <= exchange->answerMaxBytes;
}

inline int byteAt(const char *text)
{
    return framecodec::hexByte(text[0], text[1]);
}

template <typename Handler> int cutFrames(QByteArray &buffer, Handler &handler)
{
    const char *text = buffer.constData();
    const int length = buffer.size();
    int pos = 0;
    int framedChars = 0;
    while (pos + 1 < length) {
        const char *frame = text + pos;
        const int available = length - pos;
        const int header = byteAt(frame);
        const bool dataFrame = header == quint8(framecodec::dataHeader);
        int frameChars = 0;
        if (dataFrame) {
            frameChars = dataFrameChars;
        } else if (header == quint8(framecodec::commandHeader)) {
            if (available < answerHeadChars)
                break;
            const int payloadBytes = byteAt(frame + 4);
            if (isAnswerHead(byteAt(frame + 2), payloadBytes))
                frameChars = 2 * payloadBytes + answerFrameChars;
        }
        if (frameChars == 0) {
            pos += 2;
            continue;
        }
        if (available < frameChars)
            break;
        const framecodec::FrameCheck check = framecodec::checkFrameText(frame, frameChars);
        if (!check.ok) {
            handler.badChecksum(frame, frameChars, check, dataFrame);
            pos += 2;
            continue;
        }
        if (dataFrame) {
            handler.reading((byteAt(frame + 6) << 16) | (byteAt(frame + 4) << 8) |
                            byteAt(frame + 2));
        } else {
            handler.acknowledgement(byteAt(frame + 2),
                                    QString::fromLatin1(frame + 6, frameChars - answerFrameChars));
        }
        pos += frameChars;
        framedChars += frameChars;
    }
    buffer.remove(0, pos);
    return (pos - framedChars) / 2;
}

} // namespace framereceiver
