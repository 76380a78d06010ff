#include "appsettings.h"

#include <QSettings>

namespace {
// The stored value of key; a missing key is written with fallback and gives it.
QVariant storedValue(const char *key, const QVariant &fallback)
{
    QSettings settings(QString::fromLatin1(appsettings::fileName), QSettings::IniFormat);
    const QString name = QString::fromLatin1(key);
    if (settings.contains(name))
        return settings.value(name);
    settings.setValue(name, fallback);
    return fallback;
}
} // namespace

namespace appsettings {

QString readText(const char *key, const QString &fallback)
{
    return storedValue(key, fallback).toString();
}

bool readFlag(const char *key, bool fallback)
{
    // QVariant::toBool would take any text but "", "0" and "false" for true.
    const QVariant value = storedValue(key, fallback);
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return fallback;
}

void store(const char *key, const QVariant &value)
{
    QSettings(QString::fromLatin1(fileName), QSettings::IniFormat)
        .setValue(QString::fromLatin1(key), value);
}

} // namespace appsettings
