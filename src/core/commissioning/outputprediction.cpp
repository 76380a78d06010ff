#include "commissioning/outputprediction.h"

// To be filled in.
namespace outputprediction {

double currentMilliamps(int, int, bool, int)
{
    return 4;
}

bool switchingActive(int, int, bool, int)
{
    return false;
}

Prediction predict(int, const OutputSetup &, int)
{
    return {};
}

} // namespace outputprediction
