#include "recording/historyfile.h"
#include "format/lineformat.h"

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

// Encodes and writes in pieces, counting the bytes of each: QTextStream does not notice a
// short write. Pieces keep a large backlog from being copied whole once more.
class CheckedWriter
{
public:
    explicit CheckedWriter(QFileDevice &target)
        : file(target), encoder(QTextCodec::codecForLocale(), QTextCodec::IgnoreHeader)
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
bool openForAppend(QFile &file)
{
    if (!mayWrite(file.fileName()))
        return false;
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
    return file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                     QFileDevice::AutoCloseHandle);
#else
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
#endif
}

// Appends what addLines gives the writer; a failed append takes back what it wrote.
template <typename AddLines> bool appendChecked(const QString &fileName, AddLines addLines)
{
    QFile file(fileName);
    if (!openForAppend(file))
        return false;
    const qint64 sizeBefore = file.size();
    CheckedWriter writer(file);
    addLines(writer);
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
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    CheckedWriter writer(file);
    for (int i = 0; i < log.size(); ++i) {
        writer.add(log.line(i));
        writer.add(QStringLiteral("\n"));
    }
    if (log.size() == 0)
        writer.add(QStringLiteral("\n"));
    if (!writer.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool appendHistoryLines(const QString &fileName, const QStringList &lines)
{
    return appendChecked(fileName, [&lines](CheckedWriter &writer) {
        for (const QString &line : lines) {
            writer.add(line);
            writer.add(QStringLiteral("\n"));
        }
    });
}

bool appendHistoryLines(const QString &fileName, const ReadingBatch &readings,
                        lineformat::TimeStamper &stamper)
{
    return appendChecked(fileName, [&readings, &stamper](CheckedWriter &writer) {
        for (const Reading &reading : readings) {
            writer.add(
                lineformat::historyLine(stamper.prefixAt(reading.arrivalMs), reading.distance));
            writer.add(QStringLiteral("\n"));
        }
    });
}

QVector<LineBacklog::Batch> appendIntoFolder(const QString &folder,
                                             const QVector<LineBacklog::Batch> &waiting)
{
    QVector<LineBacklog::Batch> failed;
    lineformat::TimeStamper stamper;
    for (const LineBacklog::Batch &batch : waiting) {
        const QString path = QDir(folder).filePath(QFileInfo(batch.path).fileName());
        if (!appendHistoryLines(path, batch.readings, stamper))
            failed.append(batch);
    }
    return failed;
}
