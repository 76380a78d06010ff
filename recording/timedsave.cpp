#include "widget.h"

#include "ui_widget.h"

#include "appsettings.h"
#include "autosavefile.h"
#include "timedsavesession.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QThread>

namespace {
// How long the exit waits for the writer to finish.
constexpr unsigned long writerFinishMs = 3000;
} // namespace

void Widget::on_setSaveDirBtn_clicked()
{
    const QString current = ui->saveHistPath->text();
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择保存文件夹路径."),
        current.isEmpty() ? QStringLiteral("./") : current, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    ui->saveHistPath->setText(folder);
    QSettings(QString::fromLatin1(appsettings::fileName), QSettings::IniFormat)
        .setValue(QString::fromLatin1(appsettings::autoSaveDirKey), folder);
    timedSave->setFolder(folder);
}

void Widget::on_TimingSaveBox_stateChanged(int arg1)
{
    if (arg1 == 0) {
        timedSave->stop();
        return;
    }
    if (timedSave->start(ui->saveTimerSet->value()))
        return;
    QMessageBox::information(nullptr, QStringLiteral("提示"),
                             QStringLiteral("请先设置文件保存路径"), QMessageBox::Ok);
    // Unticked once the click that ticked it has been handled: within the click the box would
    // change without announcing it, and then take the next tick for no change.
    QMetaObject::invokeMethod(
        this, [this] { ui->TimingSaveBox->setChecked(false); }, Qt::QueuedConnection);
}

void Widget::saveHistDataTimetSlot()
{
    timedSave->tick(ui->saveTimerSet->value());
}

void Widget::runSaveClock(bool running)
{
    if (!running)
        saveTimer.stop();
    else if (!saveTimer.isActive())
        saveTimer.start(TimedSaveSession::tickIntervalMs);
}

void Widget::showTimedSaveWarning(const QString &text)
{
    // The box's own event loop takes in further failures; the session counts them.
    if (!isShutDown)
        QMessageBox::warning(nullptr, QStringLiteral("提示"), text, QMessageBox::Ok);
    timedSave->warningClosed();
}

void Widget::finishTimedSave()
{
    if (!autoSaveFile || !autoSaveThread)
        return;
    timedSave->finish();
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
    QCoreApplication::sendPostedEvents(timedSave, QEvent::MetaCall);
    autoSaveFile = nullptr;
    autoSaveThread = nullptr;
    if (finished) {
        delete thread;
        if (timedSave->linesWithWriter() > 0)
            qCWarning(lcRecording).noquote()
                << "<Widget/finishTimedSave> lines of the timed save lost at exit:"
                << timedSave->linesWithWriter();
        return;
    }
    // Left running: destroying a running thread would abort the program. Should the writer ever
    // get on, it writes what it holds and ends its thread, which deletes it.
    disconnect(writer, nullptr, timedSave, nullptr);
    disconnect(this, nullptr, writer, nullptr);
    qCWarning(lcRecording).noquote()
        << "<Widget/finishTimedSave> the writer did not finish within" << writerFinishMs
        << "ms; lines of the timed save not written:" << timedSave->linesWithWriter();
}
