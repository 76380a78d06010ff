#include "results/statistics.h"

#include <cmath>

namespace statistics {

MeanStd meanAndStd(const int *readings, int count, qint64 sum)
{
    if (count <= 1)
        return {};
    // Every partial sum of up to 1000 32-bit readings is an integer below 2^53, exact in double,
    // so the running integer sum gives the same quotient as summing in double.
    const float mean = float(double(sum) / count);
    const double m = mean;
    double squares = 0;
    for (int i = 0; i < count; ++i) {
        const double d = readings[i] - m;
        squares += d * d;
    }
    return {mean, float(std::sqrt(squares / (count - 1)))};
}

MeanStd meanAndStd(const int *readings, int count)
{
    qint64 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += readings[i];
    return meanAndStd(readings, count, sum);
}

} // namespace statistics
