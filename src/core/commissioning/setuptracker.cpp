/*
 * Pairs each answer with the last command text sent that awaits its code, so that what the sensor
 * confirmed is judged from both halves together.
 */
#include "commissioning/setuptracker.h"

#include "device/deviceitems.h"
#include "protocol/protocol.h"

SetupTracker::SetupTracker(QObject *parent) : QObject(parent) {}

void SetupTracker::commandSent(const QString &text)
{
    const int answer = deviceitems::awaitedAnswer(text);
    if (answer >= 0)
        sentByAnswer.insert(answer, text);
}

void SetupTracker::answerArrived(const QString &code, const QString &data)
{
    const int answer = protocol::codeFromText(code);
    const auto sent = sentByAnswer.constFind(answer);
    if (sent == sentByAnswer.constEnd())
        return;
    if (confirmed.noteAnswer(*sent, answer, data))
        emit setupChanged();
}

void SetupTracker::linkOpened()
{
    // Cleared even when nothing was confirmed, so that no answer is paired with a command of the
    // previous link.
    sentByAnswer.clear();
    if (confirmed.isEmpty())
        return;
    confirmed = ConfirmedSetup();
    emit setupChanged();
}
