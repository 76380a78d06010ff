#pragma once

#include <QMessageBox>
#include <QString>

class QAbstractButton;
class QDialog;
class QWidget;

// Every message box of the program opens here. The parts ask for theirs with their …Due signals
// and the window passes them on; the window's own slots call it directly. A box is modal, has an
// OK button and returns once the operator has closed it.
//
// Once the window shuts down no box opens: it would come from an event that arrived on the way
// out, and nobody would close it. Only the exit's own question opens after that: the operator
// closed the window and is waiting for it.
class OperatorNotices
{
public:
    struct Box
    {
        QMessageBox::Icon icon; // Information, Warning or Critical
        // Placed over this widget (its parent), or on its own when null.
        QWidget *over;
        QString title;
        QString text;
    };

    // From now on only the exit's boxes open.
    void shutDown() { shuttingDown = true; }

    // Shows box; false, nothing shown, once the window shuts down.
    bool tell(const Box &box);
    // Asks box as a question with OK and Cancel; true when the operator clicked OK. False, nothing
    // shown, once the window shuts down.
    bool confirm(const Box &box);
    // Opens a dialog of a part without waiting for it (QDialog::open); false, not opened, once the
    // window shuts down.
    bool open(QDialog &dialog);

    // The question at exit and the boxes on its way, asked after the shutdown: they open all the
    // same. askAtExit returns the button the operator clicked (null when the box was closed).
    QAbstractButton *askAtExit(QMessageBox &question);
    void tellAtExit(const Box &box);

private:
    static void show(const Box &box);

    bool shuttingDown = false;
};
