#pragma once

#include "analysis/exactsums.h"
#include "analysis/windowstatistics.h"
#include "serial/reading.h"

#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>

#include <deque>
#include <optional>
#include <vector>

class QTimer;

// What the evaluation window asks for.
struct EvaluationSettings
{
    enum class Span {
        LastReadings, // the last `lastCount` readings (0: all the history holds)
        SinceReset,   // every reading since the last reset
    };
    Span span = Span::LastReadings;
    int lastCount = 1000; // 100, 1,000, 10,000, 100,000 or 0
    std::optional<analysis::ToleranceBand> band;
    // Off while the evaluation window is closed: readings are kept, nothing is computed.
    bool active = false;
};
Q_DECLARE_METATYPE(EvaluationSettings)

struct EvaluationResult
{
    analysis::WindowStatistics statistics;
    analysis::Histogram histogram;
    // Recomputed less often than the rest (it is the dearest); empty until first computed.
    QVector<analysis::AllanPoint> allan;
    double readingsPerSecond = 0; // measured from the readings' arrival times
    // The readings the window asked for that are held (a window longer than the history
    // covers what the history holds).
    qint64 readingsHeld = 0;
};
Q_DECLARE_METATYPE(EvaluationResult)

// The lowest and highest of a span's readings, for a window taught from them (由数据设定).
struct ReadingRange
{
    qint64 count = 0; // none: no range
    qint32 lowest = 0;
    qint32 highest = 0;
};
Q_DECLARE_METATYPE(ReadingRange)

// Keeps the readings of the history's length (the distances in 32 bits; of the arrival times only
// what the rate needs) and, while active, computes the evaluation a few times a second on its own
// thread, handing each result over with resultReady. Reached only through queued signals and calls.
//
// A result comes at once when the worker is made active, when the span or the band changes and
// on reset and clear; then every resultIntervalMs while readings come (none while nothing
// changed). The Allan deviation, the dearest, is recomputed at most once a second, and at once
// when the span changes. "Since reset" reaches beyond what is held: its statistics come from
// running sums of every reading since the reset, its share inside the band from the readings
// held when the band was set on and every one after; its histogram and Allan deviation cover
// what is held of them (readingsHeld).
class EvaluationWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultCapacity = 600000;
    static constexpr int resultIntervalMs = 250;
    static constexpr int allanIntervalMs = 1000;

    explicit EvaluationWorker(QObject *parent = nullptr, int capacity = defaultCapacity);

signals:
    void resultReady(EvaluationResult result);
    // The answer to measureRange, with its tag.
    void rangeMeasured(int tag, ReadingRange range);

public slots:
    void addReadings(ReadingBatch batch);
    void setSettings(EvaluationSettings settings);
    // 重置: "since reset" starts again from the next reading.
    void reset();
    // The history was emptied (清空): the kept readings go too.
    void clear();
    // The range of the span settings names (its band and activity aside), whatever is active:
    // the readings stay here, none is copied to the asker.
    void measureRange(int tag, EvaluationSettings span);

private:
    struct ArrivalMark
    {
        qint64 arrivalMs = 0;
        qint64 readingsThrough = 0; // readings arrived up to and including arrivalMs
    };

    void noteArrival(qint64 arrivalMs);
    double measuredRate() const;
    qint64 held() const { return qint64(kept.size()) - oldestKept; }
    qint64 heldSinceReset() const { return qMin(held(), sinceReset.count()); }
    void recountBand();
    void handOverIfDue();
    void handOver(bool withAllan);

    const qint64 capacity;
    EvaluationSettings settings;
    QTimer *resultTimer;

    // The last `capacity` distances are kept[oldestKept..]; the room before them is reclaimed in
    // one move when the vector reaches its reserved size (a quarter more than the capacity).
    std::vector<qint32> kept;
    qint64 oldestKept = 0;

    analysis::RunningSums sinceReset;
    // The band's count since reset, from the readings held when the band was set on.
    qint64 insideBand = 0;
    qint64 countedForBand = 0;

    // One mark a tenth of a second over the last few seconds is all the rate needs.
    std::deque<ArrivalMark> arrivalMarks;
    qint64 readingsArrived = 0;
    qint64 lastArrivalMs = 0;

    QVector<analysis::AllanPoint> allan;
    QElapsedTimer sinceAllan;
    bool resultStale = true;
    bool allanStale = true;
};
