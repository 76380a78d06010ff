#include "historyfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextEncoder>

namespace {

// Encodes and writes in pieces, counting the bytes of each: QTextStream does not notice a
// short write. Pieces keep a large backlog from being copied whole once more.
class CheckedWriter
{
public:
    explicit CheckedWriter(QFile &target)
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

    // Writes the rest and closes the file; true when every byte reached it without error.
    bool close()
    {
        writePiece();
        ok = ok && file.flush();
        file.close();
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

    QFile &file;
    QTextEncoder encoder;
    QString piece;
    bool ok = true;
};

} // namespace

bool saveHistoryText(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    CheckedWriter writer(file);
    writer.add(text);
    writer.add(QStringLiteral("\n"));
    return writer.close();
}

bool appendHistoryLines(const QString &fileName, const QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const qint64 sizeBefore = file.size();
    CheckedWriter writer(file);
    for (const QString &line : lines) {
        writer.add(line);
        writer.add(QStringLiteral("\n"));
    }
    if (writer.close())
        return true;
    // Take back a partly written tick; its lines are written again in full by the next try.
    const QFileInfo info(fileName);
    if (info.isFile() && info.size() > sizeBefore)
        QFile::resize(fileName, sizeBefore);
    return false;
}
