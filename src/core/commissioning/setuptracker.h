#pragma once

#include "commissioning/confirmedsetup.h"

#include <QHash>
#include <QObject>
#include <QString>

// Keeps what the sensor confirmed in this link, from the commands on their way out and the
// answers coming back, whoever sent them (a button, read all, apply, check). Forgets it when a
// link opens; keeps it after the link ends, so that it can still be saved.
class SetupTracker : public QObject
{
    Q_OBJECT

public:
    explicit SetupTracker(QObject *parent = nullptr);

    const ConfirmedSetup &setup() const { return confirmed; }

public slots:
    // Every command text handed to the serial worker (as SerialMsg::sendSerialSlot takes it).
    void commandSent(const QString &text);
    // SerialMsg::ackMainMsg_signal.
    void answerArrived(const QString &code, const QString &data);
    void linkOpened();

signals:
    void setupChanged();

private:
    ConfirmedSetup confirmed;
    QHash<int, QString> sentByAnswer; // the last command text sent, by the answer code it awaits
};
