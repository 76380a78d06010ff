/*
 * Writes each batch of readings to its file and keeps what fails in a backlog for a later call.
 * Waiting lines are first moved to the folder now in use, then the current file is written with
 * its own waiting lines in front, and the other waiting files are tried only after that write has
 * worked.
 */
#include "recording/autosavefile.h"

#include "recording/historyfile.h"

#include <QDebug>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcRecording, "lx40k.recording")

AutoSaveFile::AutoSaveFile(QObject *parent, int backlogLimit)
    : QObject(parent), backlog(backlogLimit)
{
    qRegisterMetaType<ReadingBatch>("ReadingBatch");
}

void AutoSaveFile::sendSaveFileSlot(QString path, ReadingBatch readings)
{
    // Has to come before readingsFor, which finds waiting lines by their full path.
    followFolder(path);
    // The current file first: while it fails, the fault is most likely the folder's, and the
    // files that wait are not tried in vain once a second.
    const ReadingBatch lines = backlog.readingsFor(path) + readings;
    if (!appendHistoryLines(path, lines, textStamper, csvStamper)) {
        // Only the new readings are held: the older part of lines is still in the backlog and
        // would be doubled.
        const int dropped = backlog.hold(path, readings);
        qCDebug(lcRecording).noquote()
            << "<AutoSaveFile/sendSaveFileSlot> can not write" << path
            << "lines waiting:" << backlog.size() << "dropped:" << dropped;
        emit saveFailed_signal(path, dropped);
        return;
    }
    // Released before writeWaiting, which would otherwise append the same lines a second time.
    backlog.release(path);
    emit saveDone_signal(path, lines.size());
    const QString failed = writeWaiting();
    // Zero, because a failed retry leaves its lines in the backlog and drops none.
    if (!failed.isEmpty())
        emit saveFailed_signal(failed, 0);
}

int AutoSaveFile::finishSlot()
{
    writeWaiting();
    for (const LineBacklog::Batch &batch : backlog.batches())
        qCDebug(lcRecording).noquote() << "<AutoSaveFile/finishSlot> can not write" << batch.path
                                       << "lines lost:" << batch.readings.size();
    return backlog.size();
}

void AutoSaveFile::followFolder(const QString &path)
{
    if (backlog.isEmpty())
        return;
    const QString folder = QFileInfo(path).path();
    backlog.rename([&folder](const QString &waiting) {
        const QFileInfo file(waiting);
        // With folder "/b", "/a/AutoSave3.txt" becomes "/b/AutoSave3.txt".
        return file.path() == folder ? waiting : folder + QLatin1Char('/') + file.fileName();
    });
}

QString AutoSaveFile::writeWaiting()
{
    QString failed;
    backlog.writeOut([this, &failed](const QString &path, const ReadingBatch &lines) {
        if (appendHistoryLines(path, lines, textStamper, csvStamper)) {
            emit saveDone_signal(path, lines.size());
            return true;
        }
        qCDebug(lcRecording).noquote() << "<AutoSaveFile/writeWaiting> can not write" << path
                                       << "lines waiting:" << lines.size();
        // Only the first failing path is kept, so the caller reports one failure however many
        // files fail.
        if (failed.isEmpty())
            failed = path;
        return false;
    });
    return failed;
}
