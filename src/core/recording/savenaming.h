#pragma once

#include <QString>
#include <QStringList>

// Names of the history files and the rotation of the timed-save series.
namespace savenaming {

// The manual save always writes a .txt file: only the last three characters are looked at,
// case-sensitively, so "data.TXT" becomes "data.TXT.txt" and "mytxt" stays as it is.
QString manualSaveFileName(const QString &chosen);

// folder/AutoSave<n>.txt
QString autoSaveFileName(const QString &folder, int index);

// The files of the series that exist in folder, as full paths, in the order of their numbers.
QStringList autoSaveSeries(const QString &folder);

// One tick of the timed save: when the current file has had its seconds, the next file of the
// series is begun with a fresh count, read from secondsPerFile only then.
void advanceAutoSave(int &fileIndex, int &countdown, int secondsPerFile);

} // namespace savenaming
