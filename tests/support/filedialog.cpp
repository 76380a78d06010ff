/*
 * Answers a file dialog from a timer, because the click that opens it does not return until the
 * dialog is closed. The timer fires inside the dialog's own event loop, records what it shows and
 * then picks a file or cancels.
 */
#include "filedialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

std::optional<FileDialogSeen> answerFileDialog(QWidget *button, const QString &choice,
                                               int timeoutMs)
{
    std::optional<FileDialogSeen> seen;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog || (!dialog->isVisible() && clock.elapsed() < timeoutMs))
                continue;
            // Stopped first, so that no later tick answers a second time.
            poll.stop();
            // A native dialog never shows as a widget: it is only cancelled, and seen as nothing.
            if (!dialog->isVisible()) {
                dialog->reject();
                return;
            }
            // Recorded before selectFile, which would replace the proposed name.
            seen = FileDialogSeen{dialog->windowTitle(), dialog->directory().absolutePath(),
                                  dialog->fileMode(),    dialog->options(),
                                  dialog->nameFilters(), dialog->selectedFiles()};
            if (choice.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(choice);
            static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
            return;
        }
    });
    poll.start();
    // Returns after the dialog has been answered, so seen is filled by then.
    QTest::mouseClick(button, Qt::LeftButton);
    return seen;
}
