/*
 * Keeps the program's settings in an INI file, with one typed getter and setter per key. A getter
 * goes through readText, readFlag or readNumber to storedValue, which fetches the raw value or
 * writes the default; the typed reader or the getter then judges it. Setters hand their value to
 * store unchecked, so limits apply when a value is read, not when it is saved. Both directions
 * pass through openSettings, which decides on every access whether the file may be touched. No
 * setting is cached in this class, so calls need no set order.
 */
#include "program/appsettings.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace {
// The top of the fixed Y axis's range: as far as the form's distance boxes go.
constexpr int plotYTop = 100000;

Q_LOGGING_CATEGORY(lcSettings, "lx40k.app")

// The file opened for one access, or nothing when it is refused.
std::optional<QSettings> openSettings()
{
    // The relative name is resolved against the working directory at each access. A missing file
    // passes the test below, so that the first write can create it.
    const QFileInfo file(QString::fromLatin1(AppSettings::fileName));
    // exists() and isFile() follow a symbolic link; one that leads nowhere is a missing file.
    if (!file.exists() || file.isFile())
        return std::optional<QSettings>(std::in_place, file.filePath(), QSettings::IniFormat);
    // Shared by reads and writes for the life of the process, so a file refused on every access
    // gives one log line, not one per setting.
    static bool warned = false;
    if (!warned) {
        warned = true;
        qCWarning(lcSettings).noquote()
            << file.absoluteFilePath()
            << "is not a regular file: the settings are neither read nor written, the defaults "
               "are used";
    }
    return std::nullopt;
}

// The stored value of key; a missing key is written with fallback and gives it.
QVariant storedValue(const char *key, const QVariant &fallback)
{
    // This object lives until the function returns; its destructor then writes a newly added
    // default to disk.
    std::optional<QSettings> settings = openSettings();
    if (!settings)
        return fallback;
    const QString name = QString::fromLatin1(key);
    // A key present with an empty value counts as stored: it is returned as it is, not replaced by
    // the fallback.
    if (settings->contains(name))
        return settings->value(name);
    settings->setValue(name, fallback);
    return fallback;
}
} // namespace

QString AppSettings::baudRateIndex()
{
    // Read as text, unlike the other numbers stored here, so neither digits nor range are checked
    // on the way.
    return readText(baudRateKey, QStringLiteral("0"));
}

void AppSettings::setBaudRateIndex(int index)
{
    store(baudRateKey, QString::number(index));
}

QString AppSettings::autoSaveDir()
{
    return readText(autoSaveDirKey, QString());
}

void AppSettings::setAutoSaveDir(const QString &folder)
{
    store(autoSaveDirKey, folder);
}

QString AppSettings::manualFileSavePath()
{
    return readText(manualFileSavePathKey, QString());
}

void AppSettings::setManualFileSavePath(const QString &path)
{
    store(manualFileSavePathKey, path);
}

QString AppSettings::language()
{
    return readText(languageKey, QStringLiteral("zh"));
}

bool AppSettings::autoReconnect()
{
    return readFlag(autoReconnectKey, false);
}

void AppSettings::setAutoReconnect(bool on)
{
    store(autoReconnectKey, on);
}

lineformat::RecordFormat AppSettings::recordFormat()
{
    const lineformat::RecordFormat fallback = lineformat::RecordFormat::Text;
    // The fallback serves twice: its name is written when the key is missing, and value_or
    // supplies it when the stored name is unknown.
    return lineformat::recordFormatFromName(
               readText(recordFormatKey, lineformat::recordFormatName(fallback)))
        .value_or(fallback);
}

void AppSettings::setRecordFormat(lineformat::RecordFormat format)
{
    // Stored by name, so reordering the enum does not change what existing files mean.
    store(recordFormatKey, lineformat::recordFormatName(format));
}

// Taking a name out of this list makes files that hold it read as the default, while their text
// stays as it is.
const QStringList AppSettings::evaluationSpans = {
    QStringLiteral("100"),    QStringLiteral("1000"), QStringLiteral("10000"),
    QStringLiteral("100000"), QStringLiteral("all"),  QStringLiteral("sinceReset")};

QString AppSettings::evaluationSpan()
{
    const QString fallback = QStringLiteral("1000");
    const QString name = readText(evaluationSpanKey, fallback);
    // The match is whole and case-sensitive: "1000" and "all" pass, "500" and "All" give "1000".
    return evaluationSpans.contains(name) ? name : fallback;
}

void AppSettings::setEvaluationSpan(const QString &name)
{
    store(evaluationSpanKey, name);
}

bool AppSettings::evaluationBand()
{
    return readFlag(evaluationBandKey, false);
}

void AppSettings::setEvaluationBand(bool on)
{
    store(evaluationBandKey, on);
}

int AppSettings::evaluationBandLower()
{
    // Each limit is checked by itself; the two are not compared here. The highest, 16777215, has
    // eight digits and so fits readNumber's limit of nine.
    return readNumber(evaluationBandLowerKey, 0, 0, evaluationLimitMax);
}

void AppSettings::setEvaluationBandLower(int cm)
{
    store(evaluationBandLowerKey, QString::number(cm));
}

int AppSettings::evaluationBandUpper()
{
    return readNumber(evaluationBandUpperKey, 20500, 0, evaluationLimitMax);
}

void AppSettings::setEvaluationBandUpper(int cm)
{
    store(evaluationBandUpperKey, QString::number(cm));
}

int AppSettings::plotPoints()
{
    return readNumber(plotPointsKey, 500, 1, 600000);
}

void AppSettings::setPlotPoints(int count)
{
    store(plotPointsKey, QString::number(count));
}

bool AppSettings::plotYAuto()
{
    return readFlag(plotYAutoKey, true);
}

void AppSettings::setPlotYAuto(bool on)
{
    store(plotYAutoKey, on);
}

int AppSettings::plotYMin()
{
    return readNumber(plotYMinKey, 0, 0, plotYTop);
}

void AppSettings::setPlotYMin(int cm)
{
    store(plotYMinKey, QString::number(cm));
}

int AppSettings::plotYMax()
{
    return readNumber(plotYMaxKey, 1000, 0, plotYTop);
}

void AppSettings::setPlotYMax(int cm)
{
    store(plotYMaxKey, QString::number(cm));
}

QString AppSettings::profileDir()
{
    return readText(profileDirKey, QString());
}

void AppSettings::setProfileDir(const QString &folder)
{
    store(profileDirKey, folder);
}

namespace {
// The position is the output's number, so the order must stay MA, PNP, NPN; another order would
// swap the outputs' stored flags.
const char *const plotBandKeys[] = {AppSettings::plotBandMAKey, AppSettings::plotBandPNPKey,
                                    AppSettings::plotBandNPNKey};
} // namespace

bool AppSettings::plotBand(int output)
{
    // The number indexes the array directly: callers must pass 0, 1 or 2.
    return readFlag(plotBandKeys[output], true);
}

void AppSettings::setPlotBand(int output, bool on)
{
    store(plotBandKeys[output], on);
}

int AppSettings::teachMargin()
{
    return readNumber(teachMarginKey, 10, 0, 20500);
}

void AppSettings::setTeachMargin(int cm)
{
    store(teachMarginKey, QString::number(cm));
}

QString AppSettings::teachSource()
{
    const QString fallback = QStringLiteral("evaluation");
    const QString name = readText(teachSourceKey, fallback);
    // Only "recent" needs a test, since "evaluation" and any unknown name both end in the
    // fallback.
    return name == QLatin1String("recent") ? name : fallback;
}

void AppSettings::setTeachSource(const QString &name)
{
    store(teachSourceKey, name);
}

int AppSettings::teachCount()
{
    return readNumber(teachCountKey, 1000, 1, 600000);
}

void AppSettings::setTeachCount(int count)
{
    store(teachCountKey, QString::number(count));
}

bool AppSettings::publish()
{
    return readFlag(publishKey, false);
}

void AppSettings::setPublish(bool on)
{
    store(publishKey, on);
}

QString AppSettings::publishHost()
{
    return readText(publishHostKey, QStringLiteral("localhost"));
}

void AppSettings::setPublishHost(const QString &host)
{
    store(publishHostKey, host);
}

int AppSettings::publishPort()
{
    // Port 0 is outside the range: "0" and "70000" both give 1883.
    return readNumber(publishPortKey, 1883, 1, 65535);
}

void AppSettings::setPublishPort(int port)
{
    store(publishPortKey, QString::number(port));
}

QString AppSettings::publishUser()
{
    return readText(publishUserKey, QString());
}

void AppSettings::setPublishUser(const QString &user)
{
    store(publishUserKey, user);
}

QString AppSettings::publishPassword()
{
    return readText(publishPasswordKey, QString());
}

void AppSettings::setPublishPassword(const QString &password)
{
    store(publishPasswordKey, password);
}

QString AppSettings::publishCaFile()
{
    return readText(publishCaFileKey, QString());
}

void AppSettings::setPublishCaFile(const QString &path)
{
    store(publishCaFileKey, path);
}

QString AppSettings::publishTopicRoot()
{
    return readText(publishTopicRootKey, QString());
}

void AppSettings::setPublishTopicRoot(const QString &root)
{
    store(publishTopicRootKey, root);
}

int AppSettings::publishReadingsQos()
{
    return readNumber(publishReadingsQosKey, 0, 0, 1);
}

void AppSettings::setPublishReadingsQos(int qos)
{
    store(publishReadingsQosKey, QString::number(qos));
}

QString AppSettings::readText(const char *key, const QString &fallback)
{
    return storedValue(key, fallback).toString();
}

bool AppSettings::readFlag(const char *key, bool fallback)
{
    // QVariant::toBool would take any text but "", "0" and "false" for true.
    const QVariant value = storedValue(key, fallback);
    // INI text comes back as a string; a real bool arrives, for one, when the key was missing and
    // storedValue returned the fallback itself.
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    // Exact, lower-case words only: "True", "1" or "yes" fall through to the fallback.
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return fallback;
}

int AppSettings::readNumber(const char *key, int fallback, int lowest, int highest)
{
    // Digits only: toInt would also take a sign, spaces around them and, for some, other digits.
    const QString text = readText(key, QString::number(fallback));
    // Nine digits reach at most 999999999, below the int maximum of 2147483647, so toInt below
    // cannot overflow. Leading zeros count towards the nine: "007" gives 7, but "0000000007" gives
    // the fallback.
    if (text.isEmpty() || text.size() > 9)
        return fallback;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return fallback;
    }
    const int value = text.toInt();
    // Out of range means the fallback, not the nearest limit: 700000 plot points give 500, not
    // 600000.
    return value >= lowest && value <= highest ? value : fallback;
}

void AppSettings::store(const char *key, const QVariant &value)
{
    // The settings object ends with this statement, and its destructor writes the change out. When
    // openSettings refuses the file, the value is dropped and the caller is not told.
    if (std::optional<QSettings> settings = openSettings())
        settings->setValue(QString::fromLatin1(key), value);
}
