/*
 * Holds the expected commands in one constant table and looks them up by button name. Each row
 * pairs the text given to the worker with the frame on the line, which is the same bytes plus a
 * checksum.
 */
#include "expectedcommands.h"

namespace expectedcommands {

// The third byte counts the data bytes, and numbers go low byte first: 64 00 10 27 is 100 and
// 10000, the window limits, and e7 03 is 999, the divider. The last byte of a frame is the
// inverted low byte of the sum of everything after 5A: for setBaudRateBtn 06 + 02 + 60 + 00 = 68,
// inverted 97. A change to the chosen entries in the header needs new bytes and checksums here.
const QVector<Row> &rows()
{
    static const QVector<Row> table = {
        {"setBaudRateBtn", "5A 06 02 60 00 ", "5A0602600097", false},
        {"frequenceSetBtn", "5A 0B 02 e7 03", "5A0B02E70308", false},
        {"frequenceGetBtn", "5A 1B 02 1B 1B ", "5A1B021B1BAC", false},
        {"readSerialNumberBtn", "5A 0D 02 0D 0D ", "5A0D020D0DD6", false},
        {"versionReadBtn", "5A 16 02 16 16 ", "5A16021616BB", false},
        {"setPauseModeBtn", "5A 0A 02 00 00 ", "5A0A020000F3", true},
        {"setDataStreamModeBtn", "5A 0A 02 02 00 ", "5A0A020200F1", true},
        {"redLaserOpenBtn", "5A 0C 02 01 00 ", "5A0C020100F0", false},
        {"redLaserCloseBtn", "5A 0C 02 00 00 ", "5A0C020000F1", false},
        {"redLaserOpenAndDelayBtn", "5A 0C 02 14 00 ", "5A0C021400DD", true},
        {"mASetOpenBtn", "5A 30 02 01 00 ", "5A30020100CC", true},
        {"mASetCloseBtn", "5A 30 02 00 00 ", "5A30020000CD", true},
        {"mAZoomInverBtn", "5A 31 02 01 00 ", "5A31020100CB", false},
        {"mAZoomPostiveBtn", "5A 31 02 00 00 ", "5A31020000CC", false},
        {"mAZoomSetBtn", "5A 32 04 64 00 10 27", "5A3204640010272E", false},
        {"mAZoomReadBtn", "5A 33 04 33 33 33 33 ", "5A330433333333FC", false},
        {"PNPSetOpenBtn", "5A 40 02 01 00 ", "5A40020100BC", true},
        {"PNPSetCloseBtn", "5A 40 02 00 00 ", "5A40020000BD", true},
        {"PNPZoomInverBtn", "5A 41 02 01 00 ", "5A41020100BB", false},
        {"PNPZoomPostiveBtn", "5A 41 02 00 00 ", "5A41020000BC", false},
        {"PNPZoomSetBtn", "5A 42 04 64 00 10 27", "5A4204640010271E", false},
        {"PNPZoomReadBtn", "5A 43 04 43 43 43 43 ", "5A430443434343AC", false},
        {"NPNSetOpenBtn", "5A 50 02 01 00 ", "5A50020100AC", true},
        {"NPNSetCloseBtn", "5A 50 02 00 00 ", "5A50020000AD", true},
        {"NPNZoomInverBtn", "5A 51 02 01 00 ", "5A51020100AB", false},
        {"NPNZoomPostiveBtn", "5A 51 02 00 00 ", "5A51020000AC", false},
        {"NPNZoomSetBtn", "5A 52 04 64 00 10 27", "5A5204640010270E", false},
        {"NPNZoomReadBtn", "5A 53 04 53 53 53 53 ", "5A5304535353535C", false},
    };
    return table;
}

// The name must match exactly, case included. The row belongs to the static table, so the pointer
// stays valid after the call.
const Row *find(const QString &control)
{
    for (const Row &row : rows())
        if (control == QLatin1String(row.control))
            return &row;
    return nullptr;
}

} // namespace expectedcommands
