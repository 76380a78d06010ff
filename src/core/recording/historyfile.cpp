#include "recording/historyfile.h"
#include "format/lineformat.h"
#include "format/recordformat.h"

#include "results/historylog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextEncoder>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using lineformat::RecordFormat;

// How a file of each format is written, told by its name: text as the platform writes text (its
// line ends, the system's 8-bit encoding); CSV as RFC 4180 has it (CRLF on every platform, UTF-8)
// with its header on top.
struct FileShape
{
    RecordFormat format;
    QTextCodec *codec;
    QString lineEnd;
    QIODevice::OpenMode textMode;
    QString header; // with its line end; empty: none
};

FileShape shapeOf(const QString &fileName)
{
    if (lineformat::recordFormatOfFile(fileName) == RecordFormat::Csv) {
        const QString crlf = QStringLiteral("\r\n");
        return {RecordFormat::Csv, QTextCodec::codecForName("UTF-8"), crlf, QIODevice::NotOpen,
                QLatin1String(lineformat::csvHeader) + crlf};
    }
    return {RecordFormat::Text, QTextCodec::codecForLocale(), QStringLiteral("\n"), QIODevice::Text,
            QString()};
}

// Encodes and writes in pieces, counting the bytes of each: QTextStream does not notice a
// short write. Pieces keep a large backlog from being copied whole once more.
class CheckedWriter
{
public:
    CheckedWriter(QFileDevice &target, QTextCodec *codec)
        : file(target), encoder(codec, QTextCodec::IgnoreHeader)
    {
        piece.reserve(pieceChars + 256);
    }

    void add(const QString &text)
    {
        piece += text;
        if (piece.size() >= pieceChars)
            writePiece();
    }

    // Writes the rest; true when every byte reached the file without error.
    bool flush()
    {
        writePiece();
        ok = ok && file.flush();
        return ok && file.error() == QFileDevice::NoError;
    }

private:
    static constexpr int pieceChars = 64 * 1024;

    void writePiece()
    {
        if (ok && !piece.isEmpty()) {
            const QByteArray bytes = encoder.fromUnicode(piece);
            ok = file.write(bytes) == bytes.size();
        }
        piece.resize(0);
    }

    QFileDevice &file;
    QTextEncoder encoder;
    QString piece;
    bool ok = true;
};

// A missing name may be created; an existing one must be a regular file (links followed).
bool mayWrite(const QString &fileName)
{
    const QFileInfo info(fileName);
    return !info.exists() || info.isFile();
}

// Opens for appending without ever waiting in the open itself. The name is looked at first, so
// that a device is not even opened (opening a serial device can reset what hangs on it). A FIFO
// or device put in its place after that look is still caught: the non-blocking open returns at
// once, and what was opened is looked at again.
bool openForAppend(QFile &file, QIODevice::OpenMode textMode)
{
    if (!mayWrite(file.fileName()))
        return false;
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | textMode;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    return file.open(fd, mode, QFileDevice::AutoCloseHandle);
#else
    return file.open(mode);
#endif
}

// Appends what addLines(writer, shape) gives the writer, after the header when the file is new
// or empty; a failed append takes back what it wrote, the header too.
template <typename AddLines> bool appendChecked(const QString &fileName, AddLines addLines)
{
    const FileShape shape = shapeOf(fileName);
    QFile file(fileName);
    if (!openForAppend(file, shape.textMode))
        return false;
    const qint64 sizeBefore = file.size();
    CheckedWriter writer(file, shape.codec);
    if (sizeBefore == 0)
        writer.add(shape.header);
    addLines(writer, shape);
    const bool written = writer.flush();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    // Take back a partly written tick; its lines are written again in full by the next try.
    const QFileInfo info(fileName);
    if (info.isFile() && info.size() > sizeBefore)
        QFile::resize(fileName, sizeBefore);
    return false;
}

} // namespace

bool saveHistoryLog(const QString &fileName, const HistoryLog &log)
{
    // The file is replaced by a rename, which would put a FIFO or a device out of the way too.
    if (!mayWrite(fileName))
        return false;
    const FileShape shape = shapeOf(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | shape.textMode))
        return false;
    CheckedWriter writer(file, shape.codec);
    if (shape.format == RecordFormat::Csv) {
        writer.add(shape.header);
        lineformat::CsvTimeStamper stamper;
        for (int i = 0; i < log.size(); ++i) {
            const Reading &reading = log.at(i);
            writer.add(lineformat::csvLine(stamper.timeAt(reading.arrivalMs), reading.distance));
            writer.add(shape.lineEnd);
        }
    } else {
        for (int i = 0; i < log.size(); ++i) {
            writer.add(log.line(i));
            writer.add(shape.lineEnd);
        }
        if (log.size() == 0)
            writer.add(shape.lineEnd);
    }
    if (!writer.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool appendHistoryLines(const QString &fileName, const QStringList &lines)
{
    return appendChecked(fileName, [&lines](CheckedWriter &writer, const FileShape &shape) {
        for (const QString &line : lines) {
            writer.add(line);
            writer.add(shape.lineEnd);
        }
    });
}

bool appendHistoryLines(const QString &fileName, const ReadingBatch &readings,
                        lineformat::TimeStamper &textStamper,
                        lineformat::CsvTimeStamper &csvStamper)
{
    return appendChecked(fileName, [&](CheckedWriter &writer, const FileShape &shape) {
        if (shape.format == RecordFormat::Csv) {
            for (const Reading &reading : readings) {
                writer.add(
                    lineformat::csvLine(csvStamper.timeAt(reading.arrivalMs), reading.distance));
                writer.add(shape.lineEnd);
            }
            return;
        }
        for (const Reading &reading : readings) {
            writer.add(
                lineformat::historyLine(textStamper.prefixAt(reading.arrivalMs), reading.distance));
            writer.add(shape.lineEnd);
        }
    });
}

bool appendHistoryLines(const QString &fileName, const ReadingBatch &readings,
                        lineformat::TimeStamper &stamper)
{
    lineformat::CsvTimeStamper csvStamper;
    return appendHistoryLines(fileName, readings, stamper, csvStamper);
}

QVector<LineBacklog::Batch> appendIntoFolder(const QString &folder,
                                             const QVector<LineBacklog::Batch> &waiting)
{
    QVector<LineBacklog::Batch> failed;
    lineformat::TimeStamper textStamper;
    lineformat::CsvTimeStamper csvStamper;
    for (const LineBacklog::Batch &batch : waiting) {
        const QString path = QDir(folder).filePath(QFileInfo(batch.path).fileName());
        if (!appendHistoryLines(path, batch.readings, textStamper, csvStamper))
            failed.append(batch);
    }
    return failed;
}
