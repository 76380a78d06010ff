#pragma once

#include "readingsdifference.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

// Answers modal message boxes as soon as they are shown (static QMessageBox calls block in
// their own event loop) and keeps what they said, so tests can assert title, text and kind.
class MessageBoxCatcher : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        bool hasParent;
    };

    explicit MessageBoxCatcher(QObject *parent = nullptr);

    QList<Box> boxes;
    // Waits until count boxes have been seen or timeoutMs has passed (long enough for a loaded
    // machine: the wait ends with the box).
    bool waitForBoxes(int count, int timeoutMs = 30000);
    void clear() { boxes.clear(); }
    // Runs while a box is still open, before it is answered: to look at the window as the
    // operator sees it next to the box.
    std::function<void(const Box &)> onShown;

private:
    void poll();
    QTimer timer;
};

// The readings of AutoSave0.txt, AutoSave1.txt, ... in folder, in order; a malformed line reads
// as -1.
QVector<int> savedReadings(const QString &folder);
