#pragma once

#include "format/recordformat.h"

#include <QString>
#include <QStringList>

// Names of the history files and the rotation of the timed-save series.
namespace savenaming {

using lineformat::RecordFormat;

// The manual save writes a file of the format's suffix. Text: only the last three characters
// are looked at, case-sensitively, so "data.TXT" becomes "data.TXT.txt" and "mytxt" stays as it
// is. CSV: a name ending ".csv" (in any case) is kept, any other gets ".csv", so that the name
// written always tells its format (lineformat::recordFormatOfFile).
QString manualSaveFileName(const QString &chosen, RecordFormat format = RecordFormat::Text);

// folder/AutoSave<n>.txt, or .csv
QString autoSaveFileName(const QString &folder, int index,
                         RecordFormat format = RecordFormat::Text);

// The files of the series that exist in folder, in either format, as full paths, in the order
// of their numbers (a text file before a CSV file of the same number).
QStringList autoSaveSeries(const QString &folder);

// One tick of the timed save: when the current file has had its seconds, the next file of the
// series is begun with a fresh count, read from secondsPerFile only then.
void advanceAutoSave(int &fileIndex, int &countdown, int secondsPerFile);

} // namespace savenaming
