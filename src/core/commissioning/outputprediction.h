#pragma once

#include "commissioning/confirmedsetup.h"

// What an output would do at a distance, by the convention README states: the 4-20mA output
// gives 4 mA at its window's minimum and 20 mA at its maximum in the same sense (20 at the minimum
// and 4 at the maximum in the inverse sense), linear between and held at the end values outside;
// PNP and NPN are active inside the window (edges included) in the same sense, outside it in the
// inverse sense. A prediction, not a measurement: the sensor does not report its outputs.
namespace outputprediction {

struct Prediction
{
    enum class State {
        Unknown,  // the window is not known in this link
        Off,      // switched off in this link
        Current,  // 4-20mA: milliamps holds the current
        Active,   // PNP/NPN switched
        Inactive, // PNP/NPN not switched
    };
    State state = State::Unknown;
    double milliamps = 0;
    // The sense was not set in this link: the prediction assumes the same sense.
    bool senseAssumed = false;
    // The on/off state was not set in this link: the prediction assumes the output is on.
    bool onAssumed = false;
};

// 4 to 20 mA; min < max expected (a window with min >= max gives 4 mA below max, else 20 mA, in
// the same sense, mirrored in the inverse).
double currentMilliamps(int min, int max, bool inverse, int distance);
bool switchingActive(int min, int max, bool inverse, int distance);

Prediction predict(int output, const OutputSetup &setup, int distance);

} // namespace outputprediction
