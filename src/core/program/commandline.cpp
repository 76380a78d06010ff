/*
 * Turns the program's arguments into one outcome: start with options, print a text, or refuse. The
 * parse function describes the options to a QCommandLineParser and then decides in a fixed order:
 * syntax errors, help, version, stray arguments, and last the value of each start option. The
 * first case that applies returns. Nothing is connected or saved here; the options are only
 * checked and handed back, and baudRates is the one list behind the check, the help and the error
 * message.
 */
#include "program/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace commandline {

// The list is built on the first call, so code that runs during static initialisation can use it
// as well, and the reference stays valid afterwards.
const QList<int> &baudRates()
{
    static const QList<int> rates = {9600, 19200, 38400, 115200, 230400, 256000, 460800, 921600};
    return rates;
}

namespace {

QString rateList()
{
    QStringList texts;
    for (int rate : baudRates())
        texts << QString::number(rate);
    return texts.join(QStringLiteral(", "));
}

// Qt's own options (the application object's, the X11 plugin's), taken here as the window's
// application object takes them: the options are decided before it exists. Accepted with one
// dash or two, as Qt does, and left out of the help.
const QStringList qtOptionsWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("title"),
    QStringLiteral("qwindowicon"),     QStringLiteral("icon"),
    QStringLiteral("session"),         QStringLiteral("qmljsdebugger"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),
    QStringLiteral("display"),         QStringLiteral("name"),
    QStringLiteral("visual")};
// Options that take no value. The split matters: if "style" stood here, the "fusion" of "-style
// fusion" would be left over as a positional argument and parse would refuse the command line.
const QStringList qtFlagOptions = {QStringLiteral("reverse"), QStringLiteral("testability"),
                                   QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb")};

QList<QCommandLineOption> qtOwnOptions()
{
    QList<QCommandLineOption> options;
    for (const QString &name : qtOptionsWithValue)
        options << QCommandLineOption(name, QString(), QStringLiteral("value"));
    for (const QString &name : qtFlagOptions)
        options << QCommandLineOption(name, QString());
    // Taken by non-const reference, as the flag has to be set on the list's own elements.
    for (QCommandLineOption &option : options)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    return options;
}

// Qt's help text names the program from the application object. When the options are decided
// no window's one exists yet; a plain one stands in, and the program ends after the help.
QString helpTextOf(const QCommandLineParser &parser, const QString &program)
{
    if (QCoreApplication::instance())
        return parser.helpText();
    // QCoreApplication keeps references to argc and argv, so these locals are declared before
    // standIn and outlive it. The byte array supplies the writable buffer that a char * needs.
    QByteArray programName = program.toLocal8Bit();
    int argc = 1;
    char *argv[] = {programName.data(), nullptr};
    const QCoreApplication standIn(argc, argv);
    return parser.helpText();
}

// Starts from a fresh CommandLine, so options already filled in before the error do not travel
// with the refusal.
CommandLine refuse(const QString &text)
{
    CommandLine line;
    line.action = CommandLine::Refuse;
    line.text = text;
    return line;
}

} // namespace

CommandLine parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // By default "-platform" would be read as the single letters p, l, a and so on. With this mode
    // it is the long option, and "-port COM3" works like "--port COM3".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("LX40K-D: configures the LX40K laser distance sensor on a serial line, "
                       "shows its readings and saves them.\nWithout options the window starts "
                       "as set in setting.ini."));
    // Not Qt's help option: it adds --help-all (Qt's options too), a text only the parser's own
    // exit path prints.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays this help."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Choose this serial port (COM3, ttyUSB0, /dev/pts/4, ...), also one the "
                       "port scan does not list."),
        QStringLiteral("name"));
    const QCommandLineOption baudOption(
        QStringLiteral("baud"), QStringLiteral("Choose this baud rate: %1.").arg(rateList()),
        QStringLiteral("rate"));
    const QCommandLineOption connectOption(
        QStringLiteral("connect"), QStringLiteral("Connect to the --port once the window is up."));
    const QCommandLineOption autosaveOption(
        QStringLiteral("autosave"),
        QStringLiteral("Start timed saving into this existing folder (for this run; the folder "
                       "stored in setting.ini stays)."),
        QStringLiteral("folder"));
    const QCommandLineOption langOption(
        QStringLiteral("lang"),
        QStringLiteral("Language of the window: zh (Chinese) or en (English)."),
        QStringLiteral("language"));
    parser.addOptions({portOption, baudOption, connectOption, autosaveOption, langOption});
    // Registered so that the parser knows them and which of them consume a value. Their values are
    // not read here.
    parser.addOptions(qtOwnOptions());

    // parse() reports an error to the caller, while process() would print it and end the program
    // itself. An unknown option is refused here even when --help is given too.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Help and version come before the checks of the values, so "--help --baud 1" shows the help.
    if (parser.isSet(helpOption))
        return {CommandLine::ShowHelp, {}, helpTextOf(parser, arguments.value(0))};
    if (parser.isSet(versionOption))
        return {CommandLine::ShowVersion,
                {},
                QStringLiteral("lx40k-d %1\n").arg(QStringLiteral(LX40K_VERSION))};
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.")
                          .arg(parser.positionalArguments().constFirst()));

    CommandLine line;
    StartOptions &options = line.options;
    if (parser.isSet(portOption)) {
        // A name of blanks alone becomes empty and is refused. An empty port in the options
        // therefore means that --port was not given, which the --connect check relies on.
        options.port = parser.value(portOption).trimmed();
        if (options.port.isEmpty())
            return refuse(QStringLiteral("--port needs a port name."));
    }
    if (parser.isSet(baudOption)) {
        bool ok = false;
        const int rate = parser.value(baudOption).toInt(&ok);
        // Being a number is not enough: 57600 is refused because it is not in the list. As 0 is
        // not in it either, options.baud stays 0 only when --baud is absent.
        if (!ok || !baudRates().contains(rate))
            return refuse(QStringLiteral("--baud takes one of %1, not '%2'.")
                              .arg(rateList(), parser.value(baudOption)));
        options.baud = rate;
    }
    options.connect = parser.isSet(connectOption);
    // Has to follow the reading of --port. The order of the two on the command line does not
    // matter.
    if (options.connect && options.port.isEmpty())
        return refuse(QStringLiteral("--connect needs --port: which port to connect to."));
    if (parser.isSet(autosaveOption)) {
        const QString given = parser.value(autosaveOption);
        const QFileInfo folder(given);
        // Existence is tested before the kind, so that a missing path and a path to a file get
        // different messages.
        if (given.isEmpty() || !folder.exists())
            return refuse(QStringLiteral("--autosave: no folder '%1'.").arg(given));
        if (!folder.isDir())
            return refuse(QStringLiteral("--autosave: '%1' is not a folder.").arg(given));
        // Made absolute now, so a later change of the working directory does not move the target.
        // Started in /data, "saves/../log" becomes "/data/log".
        options.autosaveDir = QDir::cleanPath(folder.absoluteFilePath());
    }
    if (parser.isSet(langOption)) {
        // Lower-cased before the comparison, so "EN" is accepted and stored as "en"; the message
        // quotes the text as it was typed.
        options.language = parser.value(langOption).toLower();
        if (options.language != QLatin1String("en") && options.language != QLatin1String("zh"))
            return refuse(
                QStringLiteral("--lang takes en or zh, not '%1'.").arg(parser.value(langOption)));
    }
    return line;
}

} // namespace commandline
