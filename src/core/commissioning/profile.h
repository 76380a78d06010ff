#pragma once

#include "commissioning/confirmedsetup.h"
#include "device/deviceitems.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// A device's setup kept as a file: JSON with a format version, human-readable, one key per value
// that was confirmed (a value never confirmed is left out):
//   {"format": "lx40k-profile", "version": 1, "savedAt": "2026-12-18T14:02:11",
//    "port": "/dev/ttyUSB0", "serialNumber": 42, "softwareVersion": "1.2",
//    "baudRate": 921600, "divider": 999,
//    "outputs": {"4-20mA": {"on": true, "polarity": "same", "min": 100, "max": 2000},
//                "PNP": {...}, "NPN": {...}}}
// Applying a profile is a list of the same set items as `lx40k set` (the window's commands with
// their input checks); checking it reads back everything readable.
namespace profile {

constexpr int formatVersion = 1;

struct Profile
{
    ConfirmedSetup setup;
    QString savedAt; // ISO 8601 local time, as written; informational
    QString port;    // the port it was saved from; informational
};

QByteArray toJson(const Profile &profile);

// A file's content, or why it is refused: not JSON, not a profile, a newer version, a key of the
// wrong type or a value out of the sensor's range (the same ranges as the window's input
// checks), a window with only one end. Nothing is sent for a refused file.
struct Loaded
{
    std::optional<Profile> profile;
    QString error; // in the installed language: the window's Chinese, the command line's English
};
Loaded fromJson(const QByteArray &json);
Loaded load(const QString &path);
// Writes the file whole or not at all; returns the reason it could not, or an empty text.
QString save(const QString &path, const Profile &profile);

// The set items that make the sensor what the profile says, in order: divider, then per output
// its on/off, polarity and window, the baud rate last (it changes the link). Values the profile
// leaves out are not set.
QVector<deviceitems::Request> applySteps(const ConfirmedSetup &setup);

// Every read the sensor answers: divider, serial number, version, the three windows.
QVector<deviceitems::Request> readSteps();

// One row of a check: an item of the profile, what the profile expects and what was read.
struct CheckRow
{
    enum class Verdict {
        Pass,
        Fail,
        NoAnswer,    // readable, but the sensor did not answer its read
        NotReadable, // the sensor cannot report it (baud rate, on/off, polarity): never passed
        Shown,       // serial number and version: shown beside the profile, not judged
    };
    QString item;     // "divider", "window 4-20mA", "polarity PNP", ...
    QString expected; // as the profile has it
    QString read;     // as the sensor reported it; empty when not read
    Verdict verdict = Verdict::NoAnswer;
    // NotReadable rows: read is the value set and confirmed in this link, not one read back.
    bool setInThisLink = false;
};

// The check table of a profile against what the reads confirmed (a setup filled only from the
// answers to readSteps()). Only what the profile holds is a row, plus serial number and version.
// The rows the sensor cannot report (on/off, polarity, baud rate) show what setInThisLink holds
// of them (what the link's own sets confirmed), marked so and still NotReadable.
QVector<CheckRow> checkRows(const ConfirmedSetup &expected, const ConfirmedSetup &read,
                            const ConfirmedSetup &setInThisLink = {});
// Passed: every judged row passed and none lacks an answer; NotReadable rows do not fail it.
bool checkPassed(const QVector<CheckRow> &rows);
QString verdictText(CheckRow::Verdict verdict); // English: "pass", "FAIL", "no answer", ...

} // namespace profile
