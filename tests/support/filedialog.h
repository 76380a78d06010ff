#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// What a file dialog showed before it was answered.
struct FileDialogSeen
{
    QString title;
    QString directory; // absolute
    QFileDialog::FileMode fileMode;
    QFileDialog::Options options;
    QStringList nameFilters;
    QStringList selectedFiles; // absolute: the name the dialog proposes
};

// Clicks the button and answers the file dialog it opens (the static QFileDialog calls block in
// their own event loop): choice is picked, or the dialog is cancelled when choice is empty.
// Nothing when no dialog came up; one that is not Qt's own is cancelled after timeoutMs.
std::optional<FileDialogSeen> answerFileDialog(QWidget *button, const QString &choice,
                                               int timeoutMs = 5000);
