/*
 * Asks and saves in rounds over the caller's own list: each round clears it, leaves it or replaces
 * it with what appendIntoFolder returns, so after a signal the caller still finds the unsaved
 * lines there.
 */
#include "window/unwrittenlines.h"

#include "program/quitonsignal.h"
#include "recording/historyfile.h"
#include "window/operatornotices.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

qint64 UnwrittenLines::settle(OperatorNotices &notices, QWidget *parent,
                              QVector<LineBacklog::Batch> &lines)
{
    // Kept across rounds, so after a failed save the next folder dialog starts at the last choice.
    QString folder;
    // A signal ends every event loop, the question's included, and each dialog opened after it
    // returns at once unanswered: asking again would go round for ever.
    while (!lines.isEmpty() && !quittingOnSignal()) {
        const qint64 count = LineBacklog::lineCount(lines);
        // The %n count is an int: 3000000000 lines show as 2147483647, while a discard returns the
        // full count.
        QMessageBox question(
            QMessageBox::Warning, tr("警告"),
            tr("自动保存有 %n 行数据未能写入文件。请选择其他文件夹保存，或者丢弃。", nullptr,
               int(qMin<qint64>(count, INT_MAX))),
            QMessageBox::NoButton, parent);
        QPushButton *saveButton = question.addButton(tr("另存到文件夹…"), QMessageBox::AcceptRole);
        QPushButton *discardButton = question.addButton(tr("丢弃"), QMessageBox::DestructiveRole);
        question.setDefaultButton(saveButton);
        question.setEscapeButton(saveButton);
        const QAbstractButton *answer = notices.askAtExit(question);
        // Checked before the answer is used: a signal ends the question without a choice.
        if (quittingOnSignal())
            break;
        if (answer == discardButton) {
            // count covers this round only: of 10 lines with 4 saved earlier, 6 are returned.
            lines.clear();
            return count;
        }
        folder = QFileDialog::getExistingDirectory(parent, tr("请选择保存文件夹路径."), folder,
                                                   QFileDialog::ShowDirsOnly);
        if (folder.isEmpty())
            continue;
        lines = appendIntoFolder(folder, lines);
        if (!lines.isEmpty())
            notices.tellAtExit(
                {QMessageBox::Warning, parent, tr("提示"), tr("文件保存失败，请检查路径")});
    }
    return 0;
}
