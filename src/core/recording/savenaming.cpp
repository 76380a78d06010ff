#include "recording/savenaming.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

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

QStringList autoSaveSeries(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^AutoSave(\\d+)\\.txt$"));
    QVector<int> numbers;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &file : files) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            numbers << match.captured(1).toInt();
    }
    std::sort(numbers.begin(), numbers.end());
    QStringList paths;
    for (int number : qAsConst(numbers))
        paths << autoSaveFileName(folder, number);
    return paths;
}

void advanceAutoSave(int &fileIndex, int &countdown, int secondsPerFile)
{
    if (countdown <= 0) {
        countdown = secondsPerFile;
        ++fileIndex;
    }
    --countdown;
}

} // namespace savenaming
