/*
 * Asks on a repeating timer for the lost line to be opened again, until an open succeeds or the
 * retries are stopped. Requests and answers are matched by counting alone, so answers must reach
 * takeOpenAnswer() in the order of their requests.
 */
#include "serial/reconnectpolicy.h"

ReconnectPolicy::ReconnectPolicy(QObject *parent) : QObject(parent)
{
    retryTimer.setInterval(retryIntervalMs);
    connect(&retryTimer, &QTimer::timeout, this, &ReconnectPolicy::retry);
}

void ReconnectPolicy::setEnabled(bool on)
{
    enabled = on;
    if (!on)
        retryTimer.stop();
}

void ReconnectPolicy::linkLost(const LinkSettings &line)
{
    if (!enabled)
        return;
    lostLine = line;
    sinceLoss.start();
    retryTimer.start();
}

void ReconnectPolicy::cancel()
{
    retryTimer.stop();
    // A retry already sent is still going to be answered; moved to this count, its answer is
    // ignored instead of being taken for that of a later open.
    retriesOvertaken += retriesOnTheirWay;
    retriesOnTheirWay = 0;
}

ReconnectPolicy::Answer ReconnectPolicy::takeOpenAnswer(bool succeeded)
{
    if (retriesOvertaken > 0) {
        --retriesOvertaken;
        return Answer::Ignored;
    }
    if (retriesOnTheirWay == 0)
        return Answer::NotARetry;
    --retriesOnTheirWay;
    if (!succeeded)
        return Answer::Failed;
    retryTimer.stop();
    gapMs = sinceLoss.elapsed();
    return Answer::Reconnected;
}

void ReconnectPolicy::retry()
{
    // A worker slow to answer (an open that hangs in the driver) gets no pile of requests.
    if (retriesOnTheirWay > 0)
        return;
    ++retriesOnTheirWay;
    emit retryDue(lostLine);
}
