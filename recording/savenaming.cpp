/*
 * Builds the names of saved files and decides when the timed save moves to the next one.
 */
#include "savenaming.h"

namespace savenaming {

QString manualSaveFileName(const QString &chosen)
{
    if (chosen.endsWith(QLatin1String("txt"), Qt::CaseSensitive))
        return chosen;
    return chosen + QLatin1String(".txt");
}

QString autoSaveFileName(const QString &folder, int index)
{
    return folder + QLatin1String("/AutoSave") + QString::number(index) + QLatin1String(".txt");
}

void advanceAutoSave(int &fileIndex, int &countdown, int secondsPerFile)
{
    // With secondsPerFile 3 and countdown 0, the index rises and countdown ends at 2; two more
    // calls keep that file.
    if (countdown <= 0) {
        countdown = secondsPerFile;
        ++fileIndex;
    }
    --countdown;
}

} // namespace savenaming
