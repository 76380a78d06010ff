#include "commissioning/commandsequence.h"

// To be filled in.

CommandSequence::CommandSequence(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<CommandSequence::StepResult>();
}

bool CommandSequence::start(const QVector<deviceitems::Request> &, StopRule)
{
    return false;
}

bool CommandSequence::isRunning() const
{
    return running;
}

const QVector<CommandSequence::StepResult> &CommandSequence::results() const
{
    return done;
}

bool CommandSequence::endedByLink() const
{
    return byLinkEnd;
}

void CommandSequence::answerArrived(const QString &, const QString &) {}

void CommandSequence::answerMissing(const QString &) {}

void CommandSequence::linkEnded() {}

void CommandSequence::sendNext() {}

void CommandSequence::endStep(StepResult::End, const QString &) {}

void CommandSequence::finish(bool) {}
