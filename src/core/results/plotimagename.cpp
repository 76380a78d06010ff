/*
 * Works out the file name and the starting folder for saving an image; neither function checks
 * that the path it returns exists.
 */
#include "results/plotimagename.h"

#include <QDir>
#include <QFileInfo>

namespace plotimagename {

QString withPngSuffix(const QString &chosenName)
{
    if (chosenName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QLatin1String(".png");
}

QString startDirectory(const QString &lastSavedFile)
{
    if (lastSavedFile.isEmpty())
        return QDir::currentPath();
    return QFileInfo(lastSavedFile).absolutePath();
}

} // namespace plotimagename
