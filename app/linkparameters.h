#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

// The connection panel's texts turned into what the serial worker is given, and the port list.
namespace linkparameters {

// Parity name as the serial port library's code: "None" 0, "Even" 2, "Odd" 3, "Space" 4,
// "Mark" 5; any other text (case matters) -1.
int parityCode(const QString &text);

// The whole text as a decimal number; a text that is not one (empty included) gives 0.
int decimalValue(const QString &text);

// Index of the stored baud rate for a box of itemCount entries; anything unusable
// (not a number, negative, past the end) gives the first entry.
int storedBaudIndex(const QVariant &stored, int itemCount);

// Separator of the extra-ports variable: ';' on Windows (drive letters), ':' elsewhere.
QChar extraPortsSeparator();

// Names listed in the extra-ports variable, in order, empty entries dropped.
QStringList extraPortNames(const QString &value, QChar separator = extraPortsSeparator());

// The system's ports as reported (doubles kept), then each extra name not listed yet.
QStringList mergePortNames(const QStringList &systemPorts, const QStringList &extraPorts);

} // namespace linkparameters
