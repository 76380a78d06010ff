/*
 * Sets up signal handling, icon and translations, then shows the window and runs the event loop.
 */
#include "appsettings.h"
#include "quitonsignal.h"
#include "translations.h"
#include "widget.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quitOnTerminationSignals(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/lx40k-d.svg")));
    {
        // The form takes its texts when it is built.
        QSettings settings(QString::fromLatin1(appsettings::fileName), QSettings::IniFormat);
        translations::installTranslations(app, translations::languageSetting(settings));
    }
    // Declared after app, so its destructor runs shutdown while the application object still
    // exists.
    Widget window;
    window.show();
    return app.exec();
}
