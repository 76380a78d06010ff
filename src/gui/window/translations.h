#pragma once

#include <QString>

class QCoreApplication;

// The language of the window. Every text is written in Chinese in the sources; English comes
// from our embedded translation. Qt's own dialogs follow through Qt's translations.
namespace translations {

inline const QString chinese = QStringLiteral("zh");
inline const QString english = QStringLiteral("en");

// "zh" or "en" for a known language name (case and surrounding blanks aside), else empty.
QString languageCode(const QString &name);

// globalSetting/language of the settings: a missing key is written with "zh"; a value that
// names no known language leaves the file as it is and gives "zh".
QString languageSetting();

// A known language given on the command line wins over the setting; the setting is read (and
// a missing key written) either way.
QString chosenLanguage(const QString &commandLineValue);

// Installs the translators for language into app, before any window is built. False when a
// translation the language needs could not be loaded (the texts then stay as they are).
bool installTranslations(QCoreApplication &app, const QString &language);

} // namespace translations
