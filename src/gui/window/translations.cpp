/*
 * Settles on a language code and loads the translation for it. Names go through languageCode, so
 * an unknown command-line value counts as not given and an unknown stored one ends as Chinese.
 * installTranslations compares the code exactly: "EN" passed straight in would take the Chinese
 * branch.
 */
#include "window/translations.h"

#include "program/appsettings.h"
#include "program/englishcatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "lx40k.translations")

bool installTranslator(QCoreApplication &app, const QString &fileName, const QString &directory)
{
    // Installing does not hand over ownership, so app as parent keeps the translator alive; one
    // that fails to load is deleted at once.
    auto *translator = new QTranslator(&app);
    if (!translator->load(fileName, directory)) {
        qCWarning(lcTranslations) << "translation not found:" << fileName << directory;
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
} // namespace

namespace translations {

QString languageCode(const QString &name)
{
    const QString code = name.trimmed().toLower();
    return code == chinese || code == english ? code : QString();
}

QString languageSetting()
{
    const QString code = languageCode(AppSettings::language());
    return code.isEmpty() ? chinese : code;
}

QString chosenLanguage(const QString &commandLineValue)
{
    // Read even when the command line decides, because this read writes a missing key.
    const QString stored = languageSetting();
    const QString given = languageCode(commandLineValue);
    return given.isEmpty() ? stored : given;
}

bool installTranslations(QCoreApplication &app, const QString &language)
{
    const QString qtTranslations = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (language == english)
        return installEnglishCatalogue(app);
    // Our texts are Chinese already; only Qt's own buttons and dialogs need translating.
    return installTranslator(app, QStringLiteral("qtbase_zh_CN"), qtTranslations);
}

} // namespace translations
