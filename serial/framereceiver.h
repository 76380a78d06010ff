#pragma once

#include "framecodec.h"

#include <QByteArray>
#include <QString>

// Cuts device frames out of the receive buffer, which holds the received bytes as upper-case
// hexadecimal text. Headers are matched on byte boundaries only (even character positions), a
// frame with a wrong checksum loses only its header byte and the pass goes on, and everything
// consumed is removed from the buffer once per call, so a burst costs time linear in its size.
//
// Handler needs:
//   void reading(int distance);
//   void acknowledgement(const QString &code, const QString &data);
//   void badChecksum(const char *frameText, int length, const framecodec::FrameCheck &check,
//                    bool dataMode);
namespace framereceiver {

constexpr int minimumFrameChars = 8;
constexpr int dataFrameChars = 10;

template <typename Handler> void cutFrames(QByteArray &buffer, bool dataMode, Handler &handler)
{
    const char *text = buffer.constData();
    const int length = buffer.size();
    const char h0 = '5';
    const char h1 = dataMode ? 'C' : 'A';
    int pos = 0;
    while (pos < length) {
        if (length - pos < minimumFrameChars)
            break;
        int header = -1;
        for (int p = pos; p + 1 < length; p += 2) {
            if (text[p] == h0 && text[p + 1] == h1) {
                header = p;
                break;
            }
        }
        if (header < 0) {
            pos = length;
            break;
        }
        pos = header;
        const int available = length - pos;
        const char *frame = text + pos;
        int frameChars = dataFrameChars;
        if (!dataMode) {
            if (available < minimumFrameChars)
                break;
            const int payloadBytes =
                framecodec::hexDigit(frame[4]) * 16 + framecodec::hexDigit(frame[5]);
            frameChars = 2 * payloadBytes + minimumFrameChars;
        }
        if (available < frameChars)
            break;
        const framecodec::FrameCheck check = framecodec::checkFrameText(frame, frameChars);
        if (!check.ok) {
            handler.badChecksum(frame, frameChars, check, dataMode);
            pos += 2;
            continue;
        }
        if (dataMode) {
            auto byteAt = [frame](int i) {
                return framecodec::hexDigit(frame[i]) * 16 + framecodec::hexDigit(frame[i + 1]);
            };
            handler.reading((byteAt(6) << 16) | (byteAt(4) << 8) | byteAt(2));
        } else {
            handler.acknowledgement(QString::fromLatin1(frame + 2, 2),
                                    QString::fromLatin1(frame + 6, frameChars - minimumFrameChars));
        }
        pos += frameChars;
    }
    buffer.remove(0, pos);
}

} // namespace framereceiver
