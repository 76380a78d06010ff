// The window's recording slots: the saving locations, the record format and their settings, the
// file dialogs, the manual save and the timed save's check box, clock and warning box. What the
// timed save keeps lives in its session, the history the manual save writes in the result panel.
#include "window/widget.h"

#include "ui_widget.h"

#include "results/resultpanel.h"

#include "program/appsettings.h"
#include "recording/historyfile.h"
#include "recording/savenaming.h"
#include "recording/timedsavesession.h"

#include <QComboBox>
#include <QFileDialog>

#include <algorithm>
#include <iterator>

using lineformat::RecordFormat;

namespace {
// The items of 记录格式, in the form's order.
constexpr RecordFormat formatOfItem[] = {RecordFormat::Text, RecordFormat::Csv};

RecordFormat chosenFormat(const QComboBox &box)
{
    return formatOfItem[qBound(0, box.currentIndex(), int(std::size(formatOfItem)) - 1)];
}

int itemOfFormat(RecordFormat format)
{
    return int(std::find(std::begin(formatOfItem), std::end(formatOfItem), format) -
               std::begin(formatOfItem));
}
} // namespace

void Widget::restoreRecordFormat()
{
    ui->recordFormatBox->setCurrentIndex(itemOfFormat(AppSettings::recordFormat()));
    timedSave->setFormat(chosenFormat(*ui->recordFormatBox));
    // Connected after the restore: only the operator's choice is stored.
    connect(ui->recordFormatBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        const RecordFormat format = chosenFormat(*ui->recordFormatBox);
        AppSettings::setRecordFormat(format);
        timedSave->setFormat(format);
    });
}

void Widget::restoreSaveLocations()
{
    ui->manualFilePath->setText(AppSettings::manualFileSavePath());
    useSaveFolder(AppSettings::autoSaveDir());
}

void Widget::on_setManualFileBtn_clicked()
{
    const bool csv = chosenFormat(*ui->recordFormatBox) == RecordFormat::Csv;
    const QString current = ui->manualFilePath->text();
    const QString untitled = csv ? tr("./未命名.csv") : tr("./未命名.txt");
    const QString start = current.isEmpty() ? untitled : current;
    const QString filter = csv ? tr("CSV (*.csv)") : tr("TXT (*.txt)");
    const QString fileName = QFileDialog::getSaveFileName(this, tr("保存文件名"), start, filter);
    if (fileName.isEmpty())
        return;
    ui->manualFilePath->setText(fileName);
    AppSettings::setManualFileSavePath(fileName);
}

void Widget::on_saveBtn_clicked()
{
    const QString chosen = ui->manualFilePath->text();
    if (chosen.isEmpty()) {
        notices.tell({QMessageBox::Warning, nullptr, tr("提示"), tr("请先设置文件保存路径")});
        return;
    }
    const QString fileName =
        savenaming::manualSaveFileName(chosen, chosenFormat(*ui->recordFormatBox));
    // The history gives up its readings only once they are safely in the file.
    if (!saveHistoryLog(fileName, resultPanel->history())) {
        notices.tell({QMessageBox::Warning, nullptr, tr("提示"), tr("文件保存失败，请检查路径")});
        return;
    }
    resultPanel->clearHistory();
    ui->manualFilePath->setText(fileName);
    AppSettings::setManualFileSavePath(fileName);
}

void Widget::on_setSaveDirBtn_clicked()
{
    const QString current = ui->saveHistPath->text();
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("请选择保存文件夹路径."), current.isEmpty() ? QStringLiteral("./") : current,
        QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    AppSettings::setAutoSaveDir(folder);
    useSaveFolder(folder);
}

void Widget::useSaveFolder(const QString &folder)
{
    ui->saveHistPath->setText(folder);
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
    notices.tell({QMessageBox::Information, nullptr, tr("提示"), tr("请先设置文件保存路径")});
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
    notices.tell({QMessageBox::Warning, nullptr, tr("提示"), text});
    timedSave->warningClosed();
}
