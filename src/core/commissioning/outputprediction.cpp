/*
 * Computes what an output does at a distance. predict() settles the switched-off output and the
 * unknown window first, then hands the window to currentMilliamps() for the 4-20mA output or to
 * switchingActive() for the others.
 */
#include "commissioning/outputprediction.h"

#include <QtGlobal>

namespace outputprediction {

namespace {

constexpr double lowMilliamps = 4;
constexpr double highMilliamps = 20;

} // namespace

double currentMilliamps(int min, int max, bool inverse, int distance)
{
    double share; // 0 at the minimum, 1 at the maximum, held outside
    // Taken apart from the linear case, which would divide by zero when min equals max.
    if (min >= max)
        share = distance < max ? 0 : 1;
    else
        share = qBound(0.0, double(distance - min) / double(max - min), 1.0);
    if (inverse)
        share = 1 - share;
    // With a window of 100 to 500, distance 200 gives a share of 0.25: 4 + 0.25 * 16 = 8 mA, or 16
    // mA inverse.
    return lowMilliamps + share * (highMilliamps - lowMilliamps);
}

bool switchingActive(int min, int max, bool inverse, int distance)
{
    const bool inside = distance >= min && distance <= max;
    return inside != inverse;
}

Prediction predict(int output, const OutputSetup &setup, int distance)
{
    Prediction prediction;
    // Only a known false matches; an empty optional goes on and is assumed on.
    if (setup.on == false) {
        prediction.state = Prediction::State::Off;
        return prediction;
    }
    if (!setup.windowKnown())
        return prediction;
    prediction.onAssumed = !setup.on.has_value();
    prediction.senseAssumed = !setup.inverse.has_value();
    const bool inverse = setup.inverse.value_or(false);
    if (output == ConfirmedSetup::MA) {
        prediction.state = Prediction::State::Current;
        prediction.milliamps = currentMilliamps(*setup.min, *setup.max, inverse, distance);
    } else {
        prediction.state = switchingActive(*setup.min, *setup.max, inverse, distance)
                               ? Prediction::State::Active
                               : Prediction::State::Inactive;
    }
    return prediction;
}

} // namespace outputprediction
