/*
 * Gathers readings between ticks and hands them on as one batch, addressed to the current file of
 * the series. A tick settles the file before it flushes; stopping or losing the link flushes the
 * rest. The writer's reports come back through writeDone and writeFailed, which keep the count of
 * unconfirmed lines and decide when to warn.
 */
#include "recording/timedsavesession.h"

#include "recording/savenaming.h"

#include <utility>

TimedSaveSession::TimedSaveSession(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ReadingBatch>("ReadingBatch");
}

void TimedSaveSession::setFolder(const QString &folder)
{
    this->folder = folder;
}

void TimedSaveSession::setFormat(lineformat::RecordFormat format)
{
    chosenFormat = format;
}

bool TimedSaveSession::start(int secondsPerFile)
{
    pendingReadings.clear();
    // Cleared before the folder check, so a refused start also ends a series that was running.
    timedSaveOn = false;
    if (folder.isEmpty())
        return false;
    timedSaveOn = true;
    fileFormat = chosenFormat;
    autoSaveFileIndex = 0;
    saveCountdown = secondsPerFile;
    emit clockNeeded(true);
    return true;
}

void TimedSaveSession::stop()
{
    // What was collected while the box was ticked is written, not dropped.
    if (timedSaveOn)
        flush();
    timedSaveOn = false;
    emit clockNeeded(false);
    // Reset only after the flush, which builds its file name from this index.
    autoSaveFileIndex = 0;
    saveCountdown = 0;
}

void TimedSaveSession::addReadings(const ReadingBatch &readings)
{
    if (timedSaveOn)
        pendingReadings += readings;
}

void TimedSaveSession::tick(int secondsPerFile)
{
    if (!timedSaveOn)
        return;
    const int previousFile = autoSaveFileIndex;
    savenaming::advanceAutoSave(autoSaveFileIndex, saveCountdown, secondsPerFile);
    if (autoSaveFileIndex != previousFile)
        fileFormat = chosenFormat;
    // Readings gathered since the last tick go to the file just settled, so a new file begins with
    // them.
    flush();
}

void TimedSaveSession::linkClosed()
{
    emit clockNeeded(false);
    // The index and countdown stay, so a reopened link goes on with the same file.
    if (timedSaveOn)
        flush();
}

void TimedSaveSession::linkOpened()
{
    if (timedSaveOn)
        emit clockNeeded(true);
}

void TimedSaveSession::finish()
{
    linkClosed();
}

void TimedSaveSession::flush()
{
    const ReadingBatch readings = std::exchange(pendingReadings, ReadingBatch());
    // Raised before the signal, so a report that arrives during the emit finds these lines
    // counted.
    unconfirmedLines += readings.size();
    emit writeRequested(savenaming::autoSaveFileName(folder, autoSaveFileIndex, fileFormat),
                        readings);
}

void TimedSaveSession::writeDone(const QString &path, int lineCount)
{
    // lineCount includes lines that waited: 10 fail with none dropped, 10 more follow, and one
    // report of 20 brings the count back to 0.
    Q_UNUSED(path)
    unconfirmedLines -= lineCount;
}

void TimedSaveSession::writeFailed(const QString &path, int droppedLines)
{
    Q_UNUSED(path)
    unconfirmedLines -= droppedLines;
    lostLines += droppedLines;
    if (!warningOpen)
        warn();
}

void TimedSaveSession::warningClosed()
{
    warningOpen = false;
    if (lostLines > 0)
        warn();
}

void TimedSaveSession::warn()
{
    // One whole text with the count in it, so that a translation may order and inflect it.
    const QString text =
        lostLines > 0
            ? tr("定时保存时路径存在问题，请检查路径！\n待写入的数据过多，已丢失最早的 %n 行",
                 nullptr, lostLines)
            : tr("定时保存时路径存在问题，请检查路径！");
    // Both are set before the signal, because a warningClosed call from within it would otherwise
    // tell the same loss again and then be overwritten by the open flag.
    lostLines = 0;
    warningOpen = true;
    // The window may hold its box open from within this call, and report it closed before it
    // returns.
    emit warningDue(text);
}
