#pragma once

#include <QString>
#include <QVariant>

// The settings file in the working directory and its keys, and the one place that reads and
// writes them. Each access opens the file anew (QSettings on fileName in INI format); a change
// reaches the disk before the call returns.
//
// A file that exists and is not a regular file (a FIFO, a folder, a device; a symbolic link to a
// regular file is fine) is neither read nor written: a read of a FIFO would hold the program
// for ever. Every read then gives its default, and the program says so once.
namespace appsettings {
inline constexpr char fileName[] = "setting.ini";
inline constexpr char baudRateKey[] = "globalSetting/baudRate";
inline constexpr char autoSaveDirKey[] = "globalSetting/autoSaveDir";
inline constexpr char manualFileSavePathKey[] = "globalSetting/manualFileSavePath";
// "zh" or "en", read once at start before the window is built.
inline constexpr char languageKey[] = "globalSetting/language";
inline constexpr char autoReconnectKey[] = "globalSetting/autoReconnect";

// The reads give the value stored under key, or fallback. A key missing from the file is
// written with fallback, so that the file lists every key; a value that is there is never
// rewritten, even when the caller cannot use it.

// The text as stored; the caller judges it.
QString readText(const char *key, const QString &fallback);
// Exactly "true" or "false", as a stored bool is written; any other value gives fallback.
bool readFlag(const char *key, bool fallback);

// Writes value under key.
void store(const char *key, const QVariant &value);
} // namespace appsettings
