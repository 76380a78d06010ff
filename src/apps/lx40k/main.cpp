// lx40k: the sensor on a serial line without a window, for scripts and line PCs without a
// desktop. Messages in English; the exit status says how it went (lx40k --help).

#include "cli/arguments.h"
#include "cli/deviceexchange.h"
#include "cli/exitcodes.h"
#include "cli/profilecommands.h"
#include "cli/recorder.h"
#include "device/deviceitems.h"
#include "program/englishcatalogue.h"
#include "program/quitonsignal.h"
#include "serial/linkparameters.h"
#include "serial/portcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSerialPortInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

void print(FILE *stream, const QString &text)
{
    // The text goes out as UTF-8 whatever the locale. A line break is added only where the text
    // lacks one, so versionText(), which ends in one, gets no blank line after it; an empty text
    // prints as one empty line.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    // Flushed at once: stdout into a pipe or a file is buffered, and a script reading it would
    // otherwise get the text late.
    std::fflush(stream);
}

// Each line of the text as a message of its own.
void printError(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        print(stderr, QStringLiteral("lx40k: %1").arg(line));
}

int refuse(const QString &text)
{
    printError(text);
    return exitcodes::badCommandLine;
}

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    // Off Unix a terminal is not looked for, so a record shows no status line there.
    return false;
#endif
}

int listPorts()
{
    QStringList systemPorts;
    // Keyed by the system location, the same name that goes into the list to be merged, so that a
    // description is found again afterwards.
    QHash<QString, QString> descriptions;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        systemPorts << port.systemLocation();
        descriptions.insert(port.systemLocation(), port.description());
    }
    const QStringList ports = linkparameters::mergePortNames(
        systemPorts,
        linkparameters::extraPortNames(qEnvironmentVariable(linkparameters::extraPortsVariable)));
    for (const QString &port : ports) {
        // A port known only from the environment variable has no entry here; value() then gives an
        // empty string and the name is printed alone, without a tab.
        const QString description = descriptions.value(port);
        print(stdout, description.isEmpty() ? port : port + QLatin1Char('\t') + description);
    }
    return exitcodes::done;
}

// The folder of a record: made when missing, and tried with a file of our own, so that a
// folder we may not write into is found before the link opens. Empty when fine.
QString unusableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("--out %1 is not a folder.").arg(folder);
    // mkpath() makes missing parent folders too.
    if (!info.exists() && !QDir().mkpath(folder))
        return QStringLiteral("--out %1: the folder cannot be made.").arg(folder);
    // The Xs are replaced to give a name not yet in use, so no existing file is touched, and the
    // probe removes its file when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".lx40k-probe-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("--out %1: cannot write there (%2).")
            .arg(folder, probe.errorString());
    return {};
}

LinkSettings lineOf(const arguments::Arguments &args)
{
    LinkSettings line;
    line.portName = args.port;
    line.baudRate = args.baud;
    return line;
}

int record(QCoreApplication &app, const arguments::Arguments &args)
{
    // A name that cannot be a port is told before the folder is made: a refused run leaves no
    // empty folder behind.
    const QString notAPort = portcheck::notAPortReason(args.port);
    if (!notAPort.isEmpty()) {
        printError(QStringLiteral("Cannot open %1: %2.").arg(args.port, notAPort));
        return exitcodes::linkFailed;
    }
    const QString folderProblem = unusableFolder(args.outDir);
    if (!folderProblem.isEmpty())
        return refuse(folderProblem);

    Recorder::Options options;
    options.line = lineOf(args);
    options.folder = QDir::cleanPath(QFileInfo(args.outDir).absoluteFilePath());
    options.format = args.format;
    options.secondsPerFile = args.secondsPerFile;
    options.durationMs = args.durationMs;
    options.count = args.count;
    options.reconnect = args.reconnect;
    options.statusLine = stderrIsTerminal();
    options.publish = args.publish;

    Recorder recorder(options);
    quitOnTerminationSignals(app);
    if (!recorder.start()) {
        print(stderr, QStringLiteral("lx40k: %1").arg(recorder.error()));
        return exitcodes::linkFailed;
    }
    int status = app.exec();
    const Recorder::Summary summary = recorder.finish();
    print(stdout, QStringLiteral("%1 readings recorded into %2 file(s) in %3; %4 dropped on the "
                                 "way from the port; %5 not written.")
                      .arg(summary.readings)
                      .arg(summary.files)
                      .arg(QDir::toNativeSeparators(options.folder))
                      .arg(summary.dropped)
                      .arg(summary.notWritten));
    if (summary.publishing) {
        const PublishStatus &published = *summary.publishing;
        // What was still queued at the end is not published.
        print(stdout, QStringLiteral("Published to the broker under %1: %2 readings; %3 dropped, "
                                     "%4 not sent.")
                          .arg(published.topicRoot)
                          .arg(published.published)
                          .arg(published.dropped)
                          .arg(published.queued));
    }
    if (summary.notWritten > 0) {
        print(stderr, QStringLiteral("lx40k: %1 readings received could not be written.")
                          .arg(summary.notWritten));
        if (status == exitcodes::done)
            status = exitcodes::notWritten;
    }
    return status;
}

int exchange(QCoreApplication &app, const arguments::Arguments &args)
{
    // Only Get and Set lead here, so what is not Get is Set.
    const deviceitems::Verb verb =
        args.action == arguments::Action::Get ? deviceitems::Verb::Get : deviceitems::Verb::Set;
    const deviceitems::Parsed parsed = deviceitems::parse(verb, args.words);
    if (!parsed.request) {
        // With --json, every get or set answers with one object, this one too.
        if (args.json)
            print(stdout, QString::fromUtf8(
                              QJsonDocument(QJsonObject{{QStringLiteral("ok"), false},
                                                        {QStringLiteral("error"), parsed.error}})
                                  .toJson(QJsonDocument::Compact)));
        return refuse(parsed.error);
    }
    quitOnTerminationSignals(app);
    const deviceexchange::Result result =
        deviceexchange::run(lineOf(args), *parsed.request, args.json);
    // With --json a failure fills both texts, the object for stdout and the reason for stderr.
    // Empty ones are skipped, since print() would write an empty line for them.
    if (!result.output.isEmpty())
        print(stdout, result.output);
    if (!result.error.isEmpty())
        print(stderr, QStringLiteral("lx40k: %1").arg(result.error));
    return result.exitCode;
}

int profileCommand(QCoreApplication &app, const arguments::Arguments &args)
{
    quitOnTerminationSignals(app);
    const QString &file = args.profileFile;
    profilecommands::Result result;
    switch (args.profileVerb) {
    case arguments::ProfileVerb::Save:
        result = profilecommands::save(lineOf(args), file);
        break;
    case arguments::ProfileVerb::Apply:
        result = profilecommands::apply(lineOf(args), file);
        break;
    case arguments::ProfileVerb::Check:
        result = profilecommands::check(lineOf(args), file, args.json, args.reportFile);
        break;
    }
    if (!result.output.isEmpty())
        print(stdout, result.output);
    printError(result.error);
    return result.exitCode;
}

// The arguments before there is an application object, to choose its kind: the report's PDF
// needs a QGuiApplication, the rest of the program none. (Read again from the object after.)
QStringList argumentsOf(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    const arguments::Parsed early = arguments::parse(argumentsOf(argc, argv));
    const bool drawsReport = early.arguments &&
                             early.arguments->action == arguments::Action::Profile &&
                             !early.arguments->reportFile.isEmpty();
    // The report is drawn without a display, unless one is asked for.
    if (drawsReport && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application(
        drawsReport ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("lx40k"));
    // The debug log is for asking (QT_LOGGING_RULES, which overrides this): off a terminal
    // nothing but errors.
    QLoggingCategory::setFilterRules(QStringLiteral("lx40k.*.debug=false"));
    // The window's texts (the reasons an input is refused, the sensor's confirmations) in English.
    installEnglishCatalogue(app);

    const arguments::Parsed parsed = arguments::parse(QCoreApplication::arguments());
    if (!parsed.arguments)
        return refuse(parsed.error);
    const arguments::Arguments &args = *parsed.arguments;
    switch (args.action) {
    case arguments::Action::Help:
        print(stdout, arguments::helpText());
        return exitcodes::done;
    case arguments::Action::Version:
        print(stdout, arguments::versionText());
        return exitcodes::done;
    case arguments::Action::Ports:
        return listPorts();
    case arguments::Action::Record:
        return record(app, args);
    case arguments::Action::Get:
    case arguments::Action::Set:
        return exchange(app, args);
    case arguments::Action::Profile:
        return profileCommand(app, args);
    }
    return exitcodes::badCommandLine;
}
