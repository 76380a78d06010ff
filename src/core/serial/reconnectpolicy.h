#pragma once

#include "serial/linkparameters.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Opens a lost link again on its own, when asked to: after a loss it asks every second to open
// the same port name with the same line parameters, one request at a time, until an open
// succeeds, the operator takes the link in hand or the policy is turned off. Never another port:
// the first port that appears may be another device.
//
// The worker answers the requests in the order they were made, so the answers to the retries
// are the first open answers to come while retries are on their way.
class ReconnectPolicy : public QObject
{
    Q_OBJECT

public:
    static constexpr int retryIntervalMs = 1000;

    // What an open answer was to the policy.
    enum class Answer {
        NotARetry,   // the answer to someone else's request
        Ignored,     // to a retry the operator has overtaken (a close or open follows it)
        Failed,      // the port is not back yet
        Reconnected, // the link is open again; see gapSeconds()
    };

    explicit ReconnectPolicy(QObject *parent = nullptr);

    // Turned off, the retries stop; the answer to one on its way still counts.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }
    bool isRetrying() const { return retryTimer.isActive(); }

    // The link on this line was lost; turned on, retries begin a second from now.
    void linkLost(const LinkSettings &line);
    // The operator opens or closes the link himself: no more retries, and the answers to those
    // on their way are ignored, since his own request follows them.
    void cancel();
    Answer takeOpenAnswer(bool succeeded);

    // Seconds from the loss to the last reconnection, to the nearest.
    qint64 gapSeconds() const { return (gapMs + 500) / 1000; }

signals:
    void retryDue(LinkSettings line);

private:
    void retry();

    bool enabled = false;
    LinkSettings lostLine;
    QTimer retryTimer;
    QElapsedTimer sinceLoss;
    qint64 gapMs = 0;
    int retriesOnTheirWay = 0;
    int retriesOvertaken = 0;
};
