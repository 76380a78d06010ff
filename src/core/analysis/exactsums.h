#pragma once

#include "analysis/windowstatistics.h"

#include <QtGlobal>

// Integer sums of readings kept exact where 64 bits do not reach: the square of a reading near
// 2^24 is near 2^48, so 64 bits hold the squares of only 2^15 of them.
namespace analysis {

// A two's complement integer of 128 bits with only what the sums need; portable (MSVC has no
// __int128).
class WideInt
{
public:
    WideInt() = default;
    WideInt(qint64 value) : low(quint64(value)), high(value < 0 ? ~quint64(0) : 0) {}

    static WideInt product(qint64 a, qint64 b);

    WideInt &addUnsigned(quint64 value)
    {
        low += value;
        high += low < value;
        return *this;
    }
    WideInt &operator+=(WideInt other)
    {
        low += other.low;
        high += other.high + (low < other.low);
        return *this;
    }
    WideInt operator-() const
    {
        WideInt negated;
        negated.low = ~low + 1;
        negated.high = ~high + (negated.low == 0);
        return negated;
    }
    friend WideInt operator+(WideInt a, WideInt b) { return a += b; }
    friend WideInt operator-(WideInt a, WideInt b) { return a += -b; }

    bool isNegative() const { return (high >> 63) != 0; }
    // The value when it fits 64 bits (the caller knows it does).
    qint64 toInt64() const { return qint64(low); }
    long double toLongDouble() const;

private:
    quint64 low = 0;
    quint64 high = 0;
};

// Mean and sample deviation of count readings from exact integers: q, any integer near the mean;
// below, their sum minus count * q; squaresAbout, the sum of (reading - q)^2. The only roundings
// are those of the last few floating operations.
struct Moments
{
    double mean = 0;
    double standardDeviation = 0;
};
Moments momentsFromSums(qint64 count, qint64 q, qint64 below, WideInt squaresAbout);

// Running sums of every reading since they were started: exact for any number of 32-bit
// readings the program could see (the squares overflow 128 bits after 2^65 readings).
class RunningSums
{
public:
    void add(qint32 distance)
    {
        if (readings == 0 || distance < minimum)
            minimum = distance;
        if (readings == 0 || distance > maximum)
            maximum = distance;
        ++readings;
        sum += distance;
        sumOfSquares.addUnsigned(quint64(qint64(distance) * distance));
    }
    qint64 count() const { return readings; }
    // Count, mean, deviation, minimum, maximum, peak-to-peak; no share (the caller counts it).
    WindowStatistics statistics() const;

private:
    qint64 readings = 0;
    WideInt sum;
    WideInt sumOfSquares;
    qint32 minimum = 0;
    qint32 maximum = 0;
};

} // namespace analysis
