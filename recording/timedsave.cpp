#include "widget.h"

#include "ui_widget.h"

#include "appsettings.h"
#include "autosavefile.h"
#include "savenaming.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QThread>

namespace {
constexpr int saveTickMs = 1000;
}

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

void Widget::finishTimedSave()
{
    if (!autoSaveFile || !autoSaveThread || !autoSaveThread->isRunning())
        return;
    saveTimer.stop();
    if (timedSaveOn)
        flushTimedSave();
    // Waits for the writer to finish everything queued so far, then gives the lines of
    // failed writes their last try.
    int lost = 0;
    QMetaObject::invokeMethod(autoSaveFile, "finishSlot", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(int, lost));
    if (lost > 0)
        qCDebug(lcRecording).noquote()
            << "<Widget/finishTimedSave> lines of the timed save lost at exit:" << lost;
}
