#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include <sys/resource.h>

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
    };

    explicit MessageBoxCatcher(QObject *parent = nullptr);

    QList<Box> boxes;
    // Waits until count boxes have been seen or timeoutMs has passed.
    bool waitForBoxes(int count, int timeoutMs = 3000);
    void clear() { boxes.clear(); }
    // Runs while a box is still open, before it is answered: to look at the window as the
    // operator sees it next to the box.
    std::function<void(const Box &)> onShown;

private:
    void poll();
    QTimer timer;
};

// Reads an environment variable set by the test registration (LX40K_SIM, LX40K_APP).
QString requiredEnvironmentPath(const char *name);

// While it lives, regular files of this process stop growing past the given size: writes beyond
// fail as on a full disk (EFBIG; the signal that would end the process is ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved;
};
