/*
 * Builds the names of history files, lists a saved series in number order and steps the timed save
 * from one file to the next. The pattern in autoSaveSeries has to match what autoSaveFileName
 * builds, because the paths are put together again from the parsed number and suffix.
 */
#include "recording/savenaming.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace savenaming {

QString manualSaveFileName(const QString &chosen, RecordFormat format)
{
    if (format == RecordFormat::Csv) {
        if (lineformat::recordFormatOfFile(chosen) == RecordFormat::Csv)
            return chosen;
        return chosen + QLatin1String(".csv");
    }
    if (chosen.endsWith(QLatin1String("txt"), Qt::CaseSensitive))
        return chosen;
    return chosen + QLatin1String(".txt");
}

QString autoSaveFileName(const QString &folder, int index, RecordFormat format)
{
    return folder + QLatin1String("/AutoSave") + QString::number(index) + QLatin1Char('.') +
           lineformat::fileSuffix(format);
}

QStringList autoSaveSeries(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^AutoSave(\\d+)\\.(txt|csv)$"));
    // The number, then false for text and true for CSV.
    QVector<std::pair<int, bool>> files;
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (match.hasMatch())
            files.append({match.captured(1).toInt(), match.captured(2) == QLatin1String("csv")});
    }
    // Sorting by number puts AutoSave2 before AutoSave10, which a sort by name would not; false
    // sorts before true.
    std::sort(files.begin(), files.end());
    QStringList paths;
    for (const auto &[number, csv] : qAsConst(files))
        paths << autoSaveFileName(folder, number, csv ? RecordFormat::Csv : RecordFormat::Text);
    return paths;
}

void advanceAutoSave(int &fileIndex, int &countdown, int secondsPerFile)
{
    // With 3 seconds per file and a countdown of 3, three ticks leave 2, 1 and 0 on the same file;
    // the fourth moves to the next and leaves 2.
    if (countdown <= 0) {
        countdown = secondsPerFile;
        ++fileIndex;
    }
    --countdown;
}

} // namespace savenaming
