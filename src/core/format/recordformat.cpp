/*
 * Ties each record format to its stored name and its file suffix through one table, searched in
 * both directions. A new format needs a row there, and recordFormatOfFile tests the ending on its
 * own.
 */
#include "format/recordformat.h"

namespace lineformat {

namespace {
const struct
{
    RecordFormat format;
    const char *name;
    const char *suffix;
} formats[] = {{RecordFormat::Text, "text", "txt"}, {RecordFormat::Csv, "csv", "csv"}};

const auto &entryOf(RecordFormat format)
{
    for (const auto &entry : formats)
        if (entry.format == format)
            return entry;
    // Reached by a value that has no row; the text row then answers, so the reference returned is
    // valid.
    return formats[0];
}
} // namespace

std::optional<RecordFormat> recordFormatFromName(const QString &name)
{
    for (const auto &entry : formats)
        if (name == QLatin1String(entry.name))
            return entry.format;
    return std::nullopt;
}

QString recordFormatName(RecordFormat format)
{
    return QLatin1String(entryOf(format).name);
}

QString fileSuffix(RecordFormat format)
{
    return QLatin1String(entryOf(format).suffix);
}

RecordFormat recordFormatOfFile(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? RecordFormat::Csv
                                                                         : RecordFormat::Text;
}

} // namespace lineformat
