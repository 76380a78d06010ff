#pragma once

#include <QString>
#include <QtGlobal>

// The sensor's acknowledgements as data: what each answer (its code from the protocol table, its
// payload as upper-case hex text) changes on the form and what the operator is told.
namespace acknowledgements {

enum class Effect {
    None,
    SerialNumberLabel, // first word, "S" and five digits
    DividerLabel,      // first word
    VersionLabel,      // byte 1 "." byte 0, read as decimal
    MAWindowLabels,    // first word min, second word max
    PNPWindowLabels,
    NPNWindowLabels,
    MAControls, // enable (on) or disable the output's window controls
    PNPControls,
    NPNControls,
};

struct Acknowledgement
{
    quint8 code;       // an answer code of the protocol table
    const char *state; // the whole payload must equal this; nullptr: the payload carries words
    Effect effect;
    bool on;             // the controls effects only
    const char *message; // source text, translated in the context "acknowledgements"
};

// The row that answers this code and payload; nullptr when the code is unknown or its state
// value is not listed.
const Acknowledgement *find(int code, const QString &data);

// Bytes 0-1 of the payload, low byte first, unsigned; 0 when absent or not hexadecimal.
int firstWord(const QString &data);
// Bytes 2-3, low byte first, as a signed 16-bit number; 0 when absent or not hexadecimal.
int secondWord(const QString &data);

QString serialNumberText(int number);
QString versionText(const QString &data);

// The row's message in the installed language, with %1 and %2 filled from the payload's words
// where it has them.
QString message(const Acknowledgement &ack, const QString &data);

} // namespace acknowledgements
