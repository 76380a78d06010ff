#pragma once

#include <QString>
#include <QVector>

// The 28 configuration commands as the sensor must receive them, when the operator has chosen
// the entries below: one table for the command set, the device panel and the whole window.
namespace expectedcommands {

constexpr char baudRate[] = "9600";
constexpr int divider = 999;
constexpr char windowMin[] = "100"; // in every output's boxes
constexpr char windowMax[] = "10000";

struct Row
{
    const char *control;      // the button's object name
    const char *text;         // the command text handed to the serial worker
    const char *frame;        // the bytes on the line, checksum included, as upper-case hex
    bool warnsWhenLinkClosed; // a click with the link closed shows "设备未连接"
};

const QVector<Row> &rows();
// The row of this button; nullptr for a name without one.
const Row *find(const QString &control);

} // namespace expectedcommands
