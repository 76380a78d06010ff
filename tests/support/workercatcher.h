#pragma once

#include "serial/serialmsg.h"

#include <QEvent>
#include <QObject>

// Finds the window's serial worker as the window moves it to its thread (install it on the
// application before the window is built). What the worker passes on is what the files must hold
// in the end; the window's own count comes after the statistics thread and cannot stand in for it.
class SerialWorkerCatcher : public QObject
{
public:
    SerialMsg *worker = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ThreadChange)
            if (auto *found = qobject_cast<SerialMsg *>(watched))
                worker = found;
        return false;
    }
};
