/*
 * Gates the boxes on one flag: tell, confirm and open check shuttingDown first and return false
 * once it is set, while askAtExit and tellAtExit skip that check.
 */
#include "window/operatornotices.h"

#include <QDialog>

bool OperatorNotices::tell(const Box &box)
{
    if (shuttingDown)
        return false;
    show(box);
    return true;
}

bool OperatorNotices::confirm(const Box &box)
{
    if (shuttingDown)
        return false;
    QMessageBox question(box.icon, box.title, box.text, QMessageBox::Ok | QMessageBox::Cancel,
                         box.over);
    // Enter lands on Cancel, and closing the box counts as Cancel too, so only a chosen OK gives
    // true.
    question.setDefaultButton(QMessageBox::Cancel);
    return question.exec() == QMessageBox::Ok;
}

bool OperatorNotices::open(QDialog &dialog)
{
    if (shuttingDown)
        return false;
    // Returns at once: true says the dialog was opened, not accepted, and the dialog must outlive
    // this call.
    dialog.open();
    return true;
}

QAbstractButton *OperatorNotices::askAtExit(QMessageBox &question)
{
    question.exec();
    return question.clickedButton();
}

void OperatorNotices::tellAtExit(const Box &box)
{
    show(box);
}

void OperatorNotices::show(const Box &box)
{
    const auto buttons = QMessageBox::Ok;
    const auto defaultButton = QMessageBox::NoButton;
    switch (box.icon) {
    case QMessageBox::Critical:
        QMessageBox::critical(box.over, box.title, box.text, buttons, defaultButton);
        break;
    case QMessageBox::Warning:
        QMessageBox::warning(box.over, box.title, box.text, buttons, defaultButton);
        break;
    // Any other icon, Question included, is shown as information.
    default:
        QMessageBox::information(box.over, box.title, box.text, buttons, defaultButton);
        break;
    }
}
