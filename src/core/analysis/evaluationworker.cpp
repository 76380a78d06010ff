/*
 * Holds a sliding window of distances and derives statistics, a histogram, an arrival rate and an
 * Allan deviation from it. Incoming batches update the window, the running sums, the band tally
 * and the arrival marks, and set two stale flags. Settings, resets, clears and the timer lead to
 * handOver, which computes a result from that shared state and emits it. The state has no lock, so
 * every call must run on the worker's own thread.
 */
#include "analysis/evaluationworker.h"

#include <QTimer>

#include <algorithm>

namespace {

// The rate is the readings that arrived over the last few seconds.
constexpr qint64 rateSpanMs = 5000;
constexpr qint64 markSpacingMs = 100;

// Both limits belong to the band: with 100 to 200, readings of 100 and 200 count as inside.
bool isInside(const analysis::ToleranceBand &band, qint32 distance)
{
    return distance >= band.lower && distance <= band.upper;
}

bool sameBand(const std::optional<analysis::ToleranceBand> &a,
              const std::optional<analysis::ToleranceBand> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->lower == b->lower && a->upper == b->upper);
}

} // namespace

EvaluationWorker::EvaluationWorker(QObject *parent, int capacity)
    : QObject(parent), capacity(qMax(capacity, 1)), resultTimer(new QTimer(this))
{
    qRegisterMetaType<ReadingBatch>();
    qRegisterMetaType<EvaluationResult>("EvaluationResult");
    qRegisterMetaType<EvaluationSettings>("EvaluationSettings");
    qRegisterMetaType<ReadingRange>("ReadingRange");
    // With a capacity of 600000 this reserves 750000, so a full vector has 150000 expired readings
    // in front. One erase then moves 600000 values once per 150000 arrivals, instead of on each
    // arrival.
    kept.reserve(size_t(this->capacity + std::max<qint64>(this->capacity / 4, 1024)));
    resultTimer->setInterval(resultIntervalMs);
    connect(resultTimer, &QTimer::timeout, this, &EvaluationWorker::handOverIfDue);
    sinceAllan.start();
}

void EvaluationWorker::addReadings(ReadingBatch batch)
{
    for (const Reading &reading : qAsConst(batch)) {
        if (kept.size() == kept.capacity()) {
            kept.erase(kept.begin(), kept.begin() + oldestKept);
            oldestKept = 0;
        }
        kept.push_back(reading.distance);
        // One reading was added, so the window is at most one over and a single step restores the
        // bound.
        if (held() > capacity)
            ++oldestKept;
        sinceReset.add(reading.distance);
        // Readings that later leave the window stay in this tally, so the share can cover more
        // than is held.
        if (settings.band) {
            ++countedForBand;
            insideBand += isInside(*settings.band, reading.distance);
        }
        noteArrival(reading.arrivalMs);
    }
    if (!batch.isEmpty())
        resultStale = allanStale = true;
}

// A mark closes each arrival time (at most one a tenth of a second): the readings that had
// arrived by then.
void EvaluationWorker::noteArrival(qint64 arrivalMs)
{
    if (readingsArrived > 0 && arrivalMs != lastArrivalMs) {
        if (arrivalMs < lastArrivalMs) {
            // The clock was set back: measure afresh.
            arrivalMarks.clear();
        } else if (arrivalMarks.empty() ||
                   lastArrivalMs - arrivalMarks.back().arrivalMs >= markSpacingMs) {
            // The mark carries the previous arrival time, because only a later time shows that its
            // count is complete. The loop below cannot empty the deque, since this newest mark is
            // never too old.
            arrivalMarks.push_back({lastArrivalMs, readingsArrived});
            while (arrivalMarks.front().arrivalMs < lastArrivalMs - rateSpanMs)
                arrivalMarks.pop_front();
        }
    }
    lastArrivalMs = arrivalMs;
    ++readingsArrived;
}

// Readings per second from the oldest mark of the last few seconds to the newest arrival; 0
// until two arrival times are apart.
double EvaluationWorker::measuredRate() const
{
    // Marks are older than the last arrival, so the divisor is positive. A mark at 1000 ms through
    // 10 readings, with 50 arrived by 3000 ms, gives 40 * 1000 / 2000 = 20 per second.
    for (const ArrivalMark &mark : arrivalMarks) {
        if (mark.arrivalMs >= lastArrivalMs - rateSpanMs)
            return double(readingsArrived - mark.readingsThrough) * 1000.0 /
                   double(lastArrivalMs - mark.arrivalMs);
    }
    return 0;
}

void EvaluationWorker::setSettings(EvaluationSettings newSettings)
{
    // The changes must be found before the settings are overwritten, and recountBand must run
    // after that, because it reads the new band.
    const bool spanChanged =
        newSettings.span != settings.span || newSettings.lastCount != settings.lastCount;
    const bool bandChanged = !sameBand(newSettings.band, settings.band);
    const bool activated = newSettings.active && !settings.active;
    settings = newSettings;
    if (bandChanged)
        recountBand();
    if (spanChanged)
        allanStale = true;
    if (!settings.active) {
        resultTimer->stop();
        return;
    }
    if (activated || spanChanged || bandChanged) {
        // A band change alone leaves the Allan deviation as it is, and reactivation without new
        // readings reuses the stored one.
        handOver(allanStale && (activated || spanChanged));
        resultTimer->start();
    }
}

// A band set on counts over the readings since reset that are still held, then on as they come.
void EvaluationWorker::recountBand()
{
    insideBand = 0;
    countedForBand = 0;
    if (!settings.band)
        return;
    const qint64 count = heldSinceReset();
    const qint32 *first = kept.data() + kept.size() - count;
    for (qint64 i = 0; i < count; ++i)
        insideBand += isInside(*settings.band, first[i]);
    countedForBand = count;
}

void EvaluationWorker::reset()
{
    sinceReset = {};
    insideBand = 0;
    countedForBand = 0;
    resultStale = true;
    // The held readings stay, so a span of last readings keeps its Allan deviation.
    const bool spanSinceReset = settings.span == EvaluationSettings::Span::SinceReset;
    if (spanSinceReset)
        allanStale = true;
    if (settings.active)
        handOver(spanSinceReset);
}

void EvaluationWorker::clear()
{
    kept.clear();
    oldestKept = 0;
    sinceReset = {};
    insideBand = 0;
    countedForBand = 0;
    arrivalMarks.clear();
    readingsArrived = 0;
    lastArrivalMs = 0;
    allan.clear();
    resultStale = allanStale = true;
    if (settings.active)
        handOver(true);
}

void EvaluationWorker::measureRange(int tag, EvaluationSettings span)
{
    ReadingRange range;
    if (span.span == EvaluationSettings::Span::SinceReset) {
        // Every reading since the reset, also those no longer held.
        const analysis::WindowStatistics statistics = sinceReset.statistics();
        range = {statistics.count, statistics.minimum, statistics.maximum};
    } else {
        // A count of 0 selects everything held. With nothing held the range keeps its count of 0,
        // and the iterators below are never dereferenced at the end.
        const qint64 count = span.lastCount > 0 ? qMin<qint64>(span.lastCount, held()) : held();
        if (count > 0) {
            const auto [lowest, highest] = std::minmax_element(kept.end() - count, kept.end());
            range = {count, *lowest, *highest};
        }
    }
    emit rangeMeasured(tag, range);
}

void EvaluationWorker::handOverIfDue()
{
    // A postponed Allan deviation is still delivered after readings stop, because its own flag
    // stays set until it is computed.
    const bool allanDue = allanStale && sinceAllan.elapsed() >= allanIntervalMs;
    if (resultStale || allanDue)
        handOver(allanDue);
}

void EvaluationWorker::handOver(bool withAllan)
{
    EvaluationResult result;
    const bool spanSinceReset = settings.span == EvaluationSettings::Span::SinceReset;
    qint64 windowCount = held();
    if (spanSinceReset)
        windowCount = heldSinceReset();
    else if (settings.lastCount > 0)
        windowCount = qMin<qint64>(settings.lastCount, held());
    // The window is the tail of the vector, and the pointer holds only until readings are next
    // added or erased.
    const qint32 *window = kept.data() + kept.size() - windowCount;

    if (spanSinceReset) {
        result.statistics = sinceReset.statistics();
        if (settings.band && countedForBand > 0)
            result.statistics.shareInside = double(insideBand) / double(countedForBand);
    } else {
        result.statistics = analysis::computeStatistics(window, windowCount, settings.band);
    }
    result.histogram = analysis::computeHistogram(window, windowCount);
    result.readingsPerSecond = measuredRate();
    if (withAllan) {
        allan = analysis::overlappingAllanDeviation(window, windowCount, result.readingsPerSecond);
        allanStale = false;
        sinceAllan.restart();
    }
    // Without a recomputation the result repeats the last Allan deviation, which may be older than
    // its other figures.
    result.allan = allan;
    result.readingsHeld = windowCount;
    resultStale = false;
    emit resultReady(result);
}
