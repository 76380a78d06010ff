#pragma once

#include "analysis/windowstatistics.h"
#include "serial/reading.h"

#include <QMetaType>
#include <QObject>

#include <optional>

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

// Keeps the readings of the history's length (distances and arrival times, compact) and, while
// active, computes the evaluation a few times a second on its own thread, handing each result
// over with resultReady. Reached only through queued signals and calls.
class EvaluationWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultCapacity = 600000;
    static constexpr int resultIntervalMs = 250;

    explicit EvaluationWorker(QObject *parent = nullptr, int capacity = defaultCapacity);

signals:
    void resultReady(EvaluationResult result);

public slots:
    void addReadings(ReadingBatch batch);
    void setSettings(EvaluationSettings settings);
    // 重置: "since reset" starts again from the next reading.
    void reset();
    // The history was emptied (清空): the kept readings go too.
    void clear();
};
