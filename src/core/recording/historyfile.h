#pragma once

#include "format/lineformat.h"
#include "recording/linebacklog.h"
#include "serial/reading.h"

#include <QString>
#include <QStringList>

class HistoryLog;

// History files, each in the format its name tells (lineformat::recordFormatOfFile), one reading
// a line. Text files: the history's lines, platform line ends (text mode), the system's local
// 8-bit encoding. CSV files (a name ending ".csv"): the header line lineformat::csvHeader on top,
// then the CSV line of each reading, CRLF line ends on every platform, UTF-8.
// Every write is checked to the end, close included: a short write, a full disk or a failed close
// is a failed save. Only regular files are written: a name that stands for a FIFO, a device or a
// folder is a failed save, never opened (a FIFO would hold the writer until someone reads it).

// Replaces the file with every reading of the log, each line with its line end; an empty log
// gives one line end alone (text) or the header alone (CSV). The lines are made as they are
// written, and go to a temporary file beside it that takes the file's place only once it is
// complete: a failed save leaves the file as it was.
bool saveHistoryLog(const QString &fileName, const HistoryLog &log);

// Appends each line (made elsewhere) with its line end; a missing file is created. A CSV file
// that is new or empty gets the header first. A failed append leaves a regular file as it was,
// header included, so a later retry writes each line once.
bool appendHistoryLines(const QString &fileName, const QStringList &lines);
// The same with the line of each reading made here, in the file's format: a text line's time
// prefix from textStamper, a CSV line's time from csvStamper.
bool appendHistoryLines(const QString &fileName, const ReadingBatch &readings,
                        lineformat::TimeStamper &textStamper,
                        lineformat::CsvTimeStamper &csvStamper);
// The same with a CSV stamper of this call's own.
bool appendHistoryLines(const QString &fileName, const ReadingBatch &readings,
                        lineformat::TimeStamper &stamper);

// Lines of the timed save that could not be written where they were meant to go, moved to
// another folder: each file's lines are appended to the file of the same name there, in its format.
// Returns those of the files that failed there too.
QVector<LineBacklog::Batch> appendIntoFolder(const QString &folder,
                                             const QVector<LineBacklog::Batch> &waiting);
