#pragma once

#include "recording/autosavefile.h"
#include "serial/serialmsg.h"

#include <QEvent>
#include <QObject>

// Finds the window's serial worker and its timed-save writer as the window moves them to their
// threads (install it on the application before the window is built). What the worker passes on
// is what the files must hold in the end; the window's own count comes after the statistics
// thread and cannot stand in for it. A call that comes back from the writer's thread says that
// the writes handed to it before are done.
class WorkerCatcher : public QObject
{
public:
    SerialMsg *worker = nullptr;
    AutoSaveFile *writer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ThreadChange)
            return false;
        if (auto *found = qobject_cast<SerialMsg *>(watched))
            worker = found;
        else if (auto *found = qobject_cast<AutoSaveFile *>(watched))
            writer = found;
        return false;
    }
};
