#pragma once

#include <QString>

// Where and under which name the chart image is saved.
namespace plotimagename {

// The chosen name with ".png" appended unless it already ends so (in any letter case).
QString withPngSuffix(const QString &chosenName);

// The folder of the last saved image, or the working directory before the first save.
QString startDirectory(const QString &lastSavedFile);

} // namespace plotimagename
