#pragma once

#include <QtGlobal>

// The statistics of the reading window.
namespace statistics {

constexpr int windowSize = 1000;

struct MeanStd
{
    float mean = 0;
    float std = 0;
};

// Mean and sample standard deviation of readings[0..count). The sum is taken in double and the
// mean rounded to float; the deviations are taken against that float mean. Fewer than two
// readings give 0 and 0. sum must be the exact sum of the readings (callers keep it running).
MeanStd meanAndStd(const int *readings, int count, qint64 sum);
MeanStd meanAndStd(const int *readings, int count);

} // namespace statistics
