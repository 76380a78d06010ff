#pragma once

#include "commissioning/confirmedsetup.h"
#include "device/deviceitems.h"

#include <QObject>
#include <QString>
#include <QVector>

// Sends items to the sensor one after another over a link it does not own, each waiting for its
// own answer (the serial worker's full second) before the next goes out. Read all, apply and
// check run on it, in the window and in the command line alike. Wire commandReady to
// SerialMsg::sendSerialSlot, and SerialMsg's ackMainMsg_signal, answerMissing_signal and the
// link's end to the slots.
class CommandSequence : public QObject
{
    Q_OBJECT

public:
    enum class StopRule {
        RunAll,        // read all and check: a missing answer does not stop the rest
        StopAtFailure, // apply: the first refusal or missing answer ends it
    };

    struct StepResult
    {
        enum class End {
            Confirmed, // a read answered, or a set answered with exactly what was sent
            Refused,   // a set answered with other bytes
            NoAnswer,  // nothing within the wait
            BadInput,  // refused before the line by the input checks; nothing sent
            NotRun,    // the sequence ended before this step (a stop, the link's end)
        };
        deviceitems::Request request;
        QString sentText; // the command text sent; empty when not sent
        End end = End::NotRun;
        QString data; // the answer's payload, upper-case hex
        deviceitems::Outcome outcome;
        QString refusal; // BadInput: the window's reason
    };

    explicit CommandSequence(QObject *parent = nullptr);

    // Starts the steps; false (and nothing sent) while a sequence runs.
    bool start(const QVector<deviceitems::Request> &steps, StopRule rule);
    bool isRunning() const;
    // The answer with this code (as ackMainMsg_signal gives it) is the one the step on the line
    // awaits: it is the sequence's, not a single command's.
    bool awaits(const QString &code) const;
    // Every step so far, in order; after finished(), one per step given to start().
    const QVector<StepResult> &results() const;
    // The sequence ended because the link ended, not because its steps were done.
    bool endedByLink() const;
    // What the answers of these steps confirmed (a check's reads, an apply's sets).
    static ConfirmedSetup confirmedSetup(const QVector<StepResult> &results);

public slots:
    // SerialMsg::ackMainMsg_signal: code as two upper-case hex digits, payload as hex.
    void answerArrived(const QString &code, const QString &data);
    // SerialMsg::answerMissing_signal: the wait for this code ended without it.
    void answerMissing(const QString &code);
    // 断开 or a lost link: the sequence ends with what it has; the step on the line is NoAnswer,
    // the rest are NotRun.
    void linkEnded();

signals:
    void commandReady(QString text);
    // A step ended: answered, refused, without an answer, or refused before the line. Steps the
    // sequence never reached are NotRun in results(), without a signal of their own.
    void stepDone(CommandSequence::StepResult result);
    // Once per start(), after the last stepDone; an empty list of steps finishes at once.
    void finished();

private:
    void sendNext();
    void endStep(StepResult::End end, const QString &data);
    void finish(bool byLink);

    QVector<deviceitems::Request> steps;
    QVector<StepResult> done;
    StepResult onLine; // the step whose answer is awaited
    StopRule rule = StopRule::RunAll;
    int awaited = -1; // the answer code of the step on the line
    bool running = false;
    bool byLinkEnd = false;
};

Q_DECLARE_METATYPE(CommandSequence::StepResult)
