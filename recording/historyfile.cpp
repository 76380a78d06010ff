#include "historyfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace {

// QTextStream does not notice a short write, so the text is encoded here and the byte count
// checked.
bool writeAndClose(QFile &file, const QString &text)
{
    const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(text);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

bool saveHistoryText(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    return writeAndClose(file, text + QLatin1Char('\n'));
}

bool appendHistoryLines(const QString &fileName, const QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const qint64 sizeBefore = file.size();
    QString text;
    text.reserve(lines.size() * 40);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    if (writeAndClose(file, text))
        return true;
    // Take back a partly written tick; its lines are written again in full by the next try.
    const QFileInfo info(fileName);
    if (info.isFile() && info.size() > sizeBefore)
        QFile::resize(fileName, sizeBefore);
    return false;
}
