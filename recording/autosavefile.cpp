/*
 * Appends batches of lines to a save file and keeps those of a failed write in the backlog;
 * signals report each write, and finishSlot() returns what could not be saved.
 */
#include "autosavefile.h"

#include "historyfile.h"

#include <QDebug>

Q_LOGGING_CATEGORY(lcRecording, "lx40k.recording")

AutoSaveFile::AutoSaveFile(QObject *parent, int backlogLimit)
    : QObject(parent), backlog(backlogLimit)
{
}

void AutoSaveFile::sendSaveFileSlot(QString path, QStringList msgList)
{
    lastPath = path;
    const QStringList lines = backlog.isEmpty() ? msgList : backlog.lines() + msgList;
    if (appendHistoryLines(path, lines)) {
        backlog.clear();
        emit saveDone_signal(path, lines.size());
        return;
    }
    // Only the new lines: the waiting ones are still in the backlog and would be held twice.
    const int dropped = backlog.hold(msgList);
    qCDebug(lcRecording).noquote() << "<AutoSaveFile/sendSaveFileSlot> can not write" << path
                                   << "lines waiting:" << backlog.size() << "dropped:" << dropped;
    emit saveFailed_signal(path, dropped);
}

int AutoSaveFile::finishSlot()
{
    if (backlog.isEmpty())
        return 0;
    if (appendHistoryLines(lastPath, backlog.lines())) {
        // Emitted before clear(), which would make the reported count 0.
        emit saveDone_signal(lastPath, backlog.size());
        backlog.clear();
        return 0;
    }
    qCDebug(lcRecording).noquote()
        << "<AutoSaveFile/finishSlot> can not write" << lastPath << "lines lost:" << backlog.size();
    return backlog.size();
}
