#include "widget.h"

#include "ui_widget.h"

#include "appsettings.h"
#include "autosavefile.h"
#include "savenaming.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QThread>

namespace {
constexpr int saveTickMs = 1000;
// How long the exit waits for the writer to finish.
constexpr unsigned long writerFinishMs = 3000;
} // namespace

void Widget::on_setSaveDirBtn_clicked()
{
    const QString current = ui->saveHistPath->text();
    chooseSaveDir(QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择保存文件夹路径."),
        current.isEmpty() ? QStringLiteral("./") : current, QFileDialog::ShowDirsOnly));
}

void Widget::chooseSaveDir(const QString &folder)
{
    if (folder.isEmpty())
        return;
    ui->saveHistPath->setText(folder);
    QSettings(QString::fromLatin1(appsettings::fileName), QSettings::IniFormat)
        .setValue(QString::fromLatin1(appsettings::autoSaveDirKey), folder);
}

void Widget::on_TimingSaveBox_stateChanged(int arg1)
{
    if (arg1 == 0) {
        // What was collected while the box was ticked is written, not dropped.
        if (timedSaveOn)
            flushTimedSave();
        timedSaveOn = false;
        saveTimer.stop();
        autoSaveFileIndex = 0;
        saveCountdown = 0;
        return;
    }
    pendingSaveLines.clear();
    timedSaveOn = false;
    if (ui->saveHistPath->text().isEmpty()) {
        QMessageBox::information(nullptr, QStringLiteral("提示"),
                                 QStringLiteral("请先设置文件保存路径"), QMessageBox::Ok);
        // Unticked once the click that ticked it has been handled: within the click the box
        // would change without announcing it, and then take the next tick for no change.
        QMetaObject::invokeMethod(
            this, [this] { ui->TimingSaveBox->setChecked(false); }, Qt::QueuedConnection);
        return;
    }
    timedSaveOn = true;
    autoSaveFileIndex = 0;
    saveCountdown = ui->saveTimerSet->value();
    saveTimer.start(saveTickMs);
}

void Widget::saveHistDataTimetSlot()
{
    if (!timedSaveOn)
        return;
    savenaming::advanceAutoSave(autoSaveFileIndex, saveCountdown, ui->saveTimerSet->value());
    flushTimedSave();
}

void Widget::flushTimedSave()
{
    linesWithWriter += pendingSaveLines.size();
    emit sendSaveFile_signal(
        savenaming::autoSaveFileName(ui->saveHistPath->text(), autoSaveFileIndex),
        pendingSaveLines);
    pendingSaveLines.clear();
}

void Widget::timedSaveLinkClosed()
{
    saveTimer.stop();
    if (timedSaveOn)
        flushTimedSave();
}

void Widget::timedSaveLinkOpened()
{
    if (timedSaveOn && !saveTimer.isActive())
        saveTimer.start(saveTickMs);
}

void Widget::timedSaveFailedSlot(QString path, int droppedLines)
{
    Q_UNUSED(path)
    linesWithWriter -= droppedLines;
    timedSaveLostLines += droppedLines;
    // One box at a time: failures during its own event loop only add to the count.
    if (timedSaveWarningOpen || isShutDown)
        return;
    timedSaveWarningOpen = true;
    do {
        QString text = QStringLiteral("定时保存时路径存在问题，请检查路径！");
        if (timedSaveLostLines > 0)
            text +=
                QStringLiteral("\n待写入的数据过多，已丢失最早的 %1 行").arg(timedSaveLostLines);
        timedSaveLostLines = 0;
        QMessageBox::warning(nullptr, QStringLiteral("提示"), text, QMessageBox::Ok);
    } while (timedSaveLostLines > 0 && !isShutDown);
    timedSaveWarningOpen = false;
}

void Widget::timedSaveDoneSlot(QString path, int lineCount)
{
    Q_UNUSED(path)
    linesWithWriter -= lineCount;
}

void Widget::finishTimedSave()
{
    if (!autoSaveFile || !autoSaveThread)
        return;
    saveTimer.stop();
    if (timedSaveOn)
        flushTimedSave();
    // The writer finishes everything queued so far, gives the lines of failed writes their last
    // try, and ends its thread. A writer held up in the file system (a stalled network share) is
    // waited for only so long: the program ends all the same and says what it could not write.
    AutoSaveFile *writer = autoSaveFile;
    QThread *thread = autoSaveThread;
    QMetaObject::invokeMethod(
        writer,
        [writer, thread] {
            writer->finishSlot();
            thread->quit();
        },
        Qt::QueuedConnection);
    const bool finished = thread->wait(writerFinishMs);
    // Takes in the writer's last reports: what it wrote and what the bound dropped.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    autoSaveFile = nullptr;
    autoSaveThread = nullptr;
    if (finished) {
        delete thread;
        if (linesWithWriter > 0)
            qCWarning(lcRecording).noquote()
                << "<Widget/finishTimedSave> lines of the timed save lost at exit:"
                << linesWithWriter;
        return;
    }
    // Left running: destroying a running thread would abort the program. Should the writer ever
    // get on, it writes what it holds and ends its thread, which deletes it.
    disconnect(writer, nullptr, this, nullptr);
    disconnect(this, nullptr, writer, nullptr);
    qCWarning(lcRecording).noquote()
        << "<Widget/finishTimedSave> the writer did not finish within" << writerFinishMs
        << "ms; lines of the timed save not written:" << linesWithWriter;
}
