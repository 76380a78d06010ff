#pragma once

#include "format/lineformat.h"
#include "recording/linebacklog.h"
#include "serial/reading.h"

#include <QString>
#include <QStringList>

class HistoryLog;
namespace lineformat {
class TimeStamper;
}

// History text files: one history line per text line, platform line ends (text mode), the
// system's local 8-bit encoding. Every write is checked to the end, close included: a short
// write, a full disk or a failed close is a failed save. Only regular files are written: a name
// that stands for a FIFO, a device or a folder is a failed save, never opened (a FIFO would hold
// the writer until someone reads it).

// Replaces the file with every line of the log, each with its line end; an empty log gives one
// line end alone. The lines are made as they are written, and go to a temporary file beside it
// that takes the file's place only once it is complete: a failed save leaves the file as it was.
bool saveHistoryLog(const QString &fileName, const HistoryLog &log);

// Appends each line (made elsewhere) with its line end; a missing file is created. A failed append
// leaves a regular file as it was, so a later retry writes each line once.
bool appendHistoryLines(const QString &fileName, const QStringList &lines);
// The same with the history line of each reading, made here (its time prefix from stamper).
bool appendHistoryLines(const QString &fileName, const ReadingBatch &readings,
                        lineformat::TimeStamper &stamper);

// Lines of the timed save that could not be written where they were meant to go, moved to
// another folder: each file's lines are appended to the file of the same name there. Returns
// those of the files that failed there too.
QVector<LineBacklog::Batch> appendIntoFolder(const QString &folder,
                                             const QVector<LineBacklog::Batch> &waiting);
