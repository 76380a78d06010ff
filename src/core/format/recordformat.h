#pragma once

#include <QString>

#include <optional>

// The formats a record of readings is written in: the history's own lines, or CSV for
// spreadsheets and scripts.
namespace lineformat {

enum class RecordFormat { Text, Csv };

// "text" / "csv" exactly (lower case); std::nullopt for anything else.
std::optional<RecordFormat> recordFormatFromName(const QString &name);
QString recordFormatName(RecordFormat format); // "text" / "csv"
QString fileSuffix(RecordFormat format);       // "txt" / "csv"
// The format a file of the timed save or a manual save is written in, told by its name: a name
// ending ".csv" (in any case) is CSV, anything else text.
RecordFormat recordFormatOfFile(const QString &fileName);

} // namespace lineformat
