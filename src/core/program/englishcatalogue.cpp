#include "program/englishcatalogue.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

// A static library's resources are registered only when asked for by name, from outside any
// namespace.
static void registerCatalogues()
{
    Q_INIT_RESOURCE(translations);
}

namespace {
Q_LOGGING_CATEGORY(lcCatalogue, "lx40k.translations")
}

bool installEnglishCatalogue(QCoreApplication &app)
{
    registerCatalogues();
    const QString catalogue = QStringLiteral(":/translations/lx40k-d_en.qm");
    auto *translator = new QTranslator(&app);
    if (!translator->load(catalogue)) {
        qCWarning(lcCatalogue) << "translation not found:" << catalogue;
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
