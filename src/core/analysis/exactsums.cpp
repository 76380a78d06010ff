#include "analysis/exactsums.h"

#include <algorithm>
#include <cmath>

namespace analysis {

WideInt WideInt::product(qint64 a, qint64 b)
{
    const bool negative = (a < 0) != (b < 0);
    const quint64 ua = a < 0 ? 0 - quint64(a) : quint64(a);
    const quint64 ub = b < 0 ? 0 - quint64(b) : quint64(b);
    // Four products of 32-bit halves; the middle column carries into the high word.
    const quint64 a0 = ua & 0xFFFFFFFFu, a1 = ua >> 32;
    const quint64 b0 = ub & 0xFFFFFFFFu, b1 = ub >> 32;
    const quint64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const quint64 middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    WideInt result;
    result.low = (middle << 32) | (p00 & 0xFFFFFFFFu);
    result.high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    return negative ? -result : result;
}

long double WideInt::toLongDouble() const
{
    if (isNegative())
        return -(-*this).toLongDouble();
    return std::ldexp((long double)high, 64) + (long double)low;
}

Moments momentsFromSums(qint64 count, qint64 q, qint64 below, WideInt squaresAbout)
{
    Moments moments;
    if (count <= 0)
        return moments;
    const long double n = count;
    moments.mean = double(q + below / n);
    if (count < 2)
        return moments;
    // The sum of squares about the mean is squaresAbout - below^2 / count: squaresAbout is an
    // integer at most count above it, so nothing large cancels.
    const long double aboutMean = squaresAbout.toLongDouble() - (long double)below * below / n;
    moments.standardDeviation = double(std::sqrt(std::max(aboutMean, 0.0L) / (n - 1)));
    return moments;
}

WindowStatistics RunningSums::statistics() const
{
    WindowStatistics result;
    if (readings == 0)
        return result;
    // q near the mean (the sum's rounding moves it by one at most); below and the squares about
    // q then follow from the sums exactly: sum (x - q)^2 = sum x^2 - n q^2 - 2 q below.
    const qint64 q = qint64(std::floor(sum.toLongDouble() / readings));
    const qint64 below = (sum - WideInt::product(readings, q)).toInt64();
    const WideInt squaresAbout =
        sumOfSquares - WideInt::product(readings, q * q) - WideInt::product(2 * q, below);
    const Moments moments = momentsFromSums(readings, q, below, squaresAbout);
    result.count = readings;
    result.mean = moments.mean;
    result.standardDeviation = moments.standardDeviation;
    result.minimum = minimum;
    result.maximum = maximum;
    result.peakToPeak = qint64(maximum) - minimum;
    return result;
}

} // namespace analysis
