/*
 * Runs a list of requests as a chain driven by answers. start() resets the state and calls
 * sendNext(), which puts one command on the line and returns; answerArrived() or answerMissing()
 * then closes that step through endStep(), which sends the next or finishes. The code in awaited
 * decides which answers count. Slots run in the middle of this, so sendNext() and endStep() test
 * running again after stepDone.
 */
#include "commissioning/commandsequence.h"

#include "protocol/protocol.h"

CommandSequence::CommandSequence(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<CommandSequence::StepResult>();
}

bool CommandSequence::start(const QVector<deviceitems::Request> &newSteps, StopRule stopRule)
{
    if (running)
        return false;
    steps = newSteps;
    done.clear();
    rule = stopRule;
    awaited = -1;
    byLinkEnd = false;
    running = true;
    // With no steps, or none that passes the input checks, finished() is emitted before start()
    // returns.
    sendNext();
    return true;
}

bool CommandSequence::isRunning() const
{
    return running;
}

bool CommandSequence::awaits(const QString &code) const
{
    return running && awaited >= 0 && protocol::codeFromText(code) == awaited;
}

const QVector<CommandSequence::StepResult> &CommandSequence::results() const
{
    return done;
}

bool CommandSequence::endedByLink() const
{
    return byLinkEnd;
}

ConfirmedSetup CommandSequence::confirmedSetup(const QVector<StepResult> &results)
{
    ConfirmedSetup setup;
    for (const StepResult &result : results)
        if (result.end == StepResult::End::Confirmed)
            setup.noteAnswer(result.sentText, deviceitems::awaitedAnswer(result.sentText),
                             result.data);
    return setup;
}

void CommandSequence::answerArrived(const QString &code, const QString &data)
{
    if (!awaits(code))
        return;
    const deviceitems::Outcome outcome =
        deviceitems::interpret(onLine.request, onLine.sentText, data);
    onLine.outcome = outcome;
    endStep(outcome.confirmed ? StepResult::End::Confirmed : StepResult::End::Refused, data);
}

void CommandSequence::answerMissing(const QString &code)
{
    if (!awaits(code))
        return;
    endStep(StepResult::End::NoAnswer, {});
}

void CommandSequence::linkEnded()
{
    if (!running)
        return;
    // The step on the line gets no answer any more.
    if (awaited >= 0) {
        onLine.end = StepResult::End::NoAnswer;
        done << onLine;
        awaited = -1;
        emit stepDone(onLine);
    }
    finish(true);
}

void CommandSequence::sendNext()
{
    // The size of done is the index of the next step, so each step must be appended exactly once.
    while (done.size() < steps.size()) {
        StepResult step;
        step.request = steps.at(done.size());
        const deviceitems::Prepared prepared = deviceitems::prepare(step.request);
        if (!prepared.refusal.isEmpty()) {
            step.end = StepResult::End::BadInput;
            step.refusal = prepared.refusal;
            done << step;
            emit stepDone(step);
            if (!running) // a slot of stepDone ended it
                return;
            if (rule == StopRule::StopAtFailure) {
                finish(false);
                return;
            }
            continue;
        }
        step.sentText = prepared.text;
        // The step and its code are stored before commandReady goes out, since a directly
        // connected slot may deliver the answer within the emit.
        onLine = step;
        awaited = deviceitems::awaitedAnswer(prepared.text);
        emit commandReady(prepared.text);
        return;
    }
    finish(false);
}

void CommandSequence::endStep(StepResult::End end, const QString &data)
{
    onLine.end = end;
    onLine.data = data;
    done << onLine;
    // Cleared before the signal, so that awaits() rejects a repeated answer while the slots run.
    awaited = -1;
    // A copy: a slot may end the sequence, which adds to done.
    emit stepDone(onLine);
    if (!running)
        return;
    if (rule == StopRule::StopAtFailure && end != StepResult::End::Confirmed)
        finish(false);
    else
        sendNext();
}

void CommandSequence::finish(bool byLink)
{
    // With five steps and a stop after the second, steps three to five are added here as NotRun.
    for (int index = done.size(); index < steps.size(); ++index) {
        StepResult notRun;
        notRun.request = steps.at(index);
        done << notRun;
    }
    // The state is settled before the signal, so a slot of finished() can call start() again.
    running = false;
    awaited = -1;
    byLinkEnd = byLink;
    emit finished();
}
