#include "program/commandline.h"
#include "program/quitonsignal.h"
#include "window/screenfit.h"
#include "window/translations.h"
#include "window/widget.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Decided before the window system starts: help, version and a refused command line need no
    // display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = commandline::parse(arguments);
    if (commandLine.action == CommandLine::Refuse) {
        std::fprintf(stderr, "lx40k-d: %s\nTry 'lx40k-d --help'.\n", qPrintable(commandLine.text));
        return commandLine.exitCode();
    }
    if (commandLine.action != CommandLine::Start) {
        std::fputs(qPrintable(commandLine.text), stdout);
        return commandLine.exitCode();
    }

    // These take effect only when set before the application object exists. A screen's factor
    // is rounded to the nearest whole one, a half down: at 100 dpi the window stays as drawn at
    // 96, and at 150 % it is not made too large for a 1920 by 1080 laptop screen (Qt's usual
    // rounding gives 2 there). QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough keeps 1.5.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    QApplication app(argc, argv);

    quitOnTerminationSignals(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/lx40k-d.svg")));
    // The form takes its texts when it is built.
    translations::installTranslations(app,
                                      translations::chosenLanguage(commandLine.options.language));
    Widget window;
    window.applyStartOptions(commandLine.options);
    // The form's size is more than some screens hold once scaled (1442 by 800 at 200 % on a
    // 2560 by 1600 panel); such a window is fitted to the screen and its layouts share the room.
    // Where that is less than the form's minimum (150 % on a 1366 by 768 screen) the form scrolls.
    screenfit::fitToScreen(&window);
    window.show();
    return app.exec();
}
