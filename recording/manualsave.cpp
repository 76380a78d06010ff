/*
 * Lets the user choose a file and saves the reading history to it on request. The path field holds
 * the choice between the two steps, and the settings file keeps a copy of it; a save without a
 * path only warns.
 */
#include "widget.h"

#include "ui_widget.h"

#include "appsettings.h"
#include "historyfile.h"
#include "savenaming.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>

namespace {
void storeManualPath(const QString &fileName)
{
    // The temporary QSettings is destroyed at the end of the statement, which writes the value
    // out.
    QSettings(QString::fromLatin1(appsettings::fileName), QSettings::IniFormat)
        .setValue(QString::fromLatin1(appsettings::manualFileSavePathKey), fileName);
}
} // namespace

void Widget::on_setManualFileBtn_clicked()
{
    const QString current = ui->manualFilePath->text();
    const QString start = current.isEmpty() ? QStringLiteral("./未命名.txt") : current;
    chooseManualFile(
        QFileDialog::getSaveFileName(this, tr("保存文件名"), start, tr("TXT (*.txt)")));
}

void Widget::chooseManualFile(const QString &fileName)
{
    // A cancelled dialog returns an empty name; the earlier path then stays.
    if (fileName.isEmpty())
        return;
    ui->manualFilePath->setText(fileName);
    storeManualPath(fileName);
}

void Widget::on_saveBtn_clicked()
{
    const QString chosen = ui->manualFilePath->text();
    if (chosen.isEmpty()) {
        QMessageBox::warning(nullptr, QStringLiteral("提示"),
                             QStringLiteral("请先设置文件保存路径"), QMessageBox::Ok);
        return;
    }
    const QString fileName = savenaming::manualSaveFileName(chosen);
    // The history gives up its readings only once they are safely in the file.
    if (!saveHistoryLog(fileName, ui->resultHistory->log())) {
        QMessageBox::warning(nullptr, QStringLiteral("提示"),
                             QStringLiteral("文件保存失败，请检查路径"), QMessageBox::Ok);
        return;
    }
    ui->resultHistory->clear();
    // The name may have gained its ending: "log" is saved as "log.txt", and the next save keeps
    // that name unchanged.
    ui->manualFilePath->setText(fileName);
    storeManualPath(fileName);
}
