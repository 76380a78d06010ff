#include "window/translations.h"

#include "program/appsettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

// A static library's resources are registered only when asked for by name, from outside any
// namespace.
static void registerCatalogues()
{
    Q_INIT_RESOURCE(translations);
}

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "lx40k.translations")

// Built from translations/lx40k-d_en.ts and embedded in the GUI library.
const QString englishCatalogue = QStringLiteral(":/translations/lx40k-d_en.qm");

bool installTranslator(QCoreApplication &app, const QString &fileName, const QString &directory)
{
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
    const QString stored = languageSetting();
    const QString given = languageCode(commandLineValue);
    return given.isEmpty() ? stored : given;
}

bool installTranslations(QCoreApplication &app, const QString &language)
{
    registerCatalogues();
    const QString qtTranslations = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (language == english)
        return installTranslator(app, englishCatalogue, QString());
    // Our texts are Chinese already; only Qt's own buttons and dialogs need translating.
    return installTranslator(app, QStringLiteral("qtbase_zh_CN"), qtTranslations);
}

} // namespace translations
