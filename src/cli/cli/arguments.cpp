/*
 * Turns a command line into a filled Arguments value or one error text, and supplies the help and
 * version texts. parse() settles the subcommand first, then sorts what follows into plain words
 * and a table of option values, checking names against a static rule list. After that it judges
 * the values, handing profile lines to profileArguments() and record lines to publishArguments(),
 * which take the partly filled result by value and return it completed. The first problem found
 * ends the work through refuse(). Nothing is printed here, so main() can run parse() both before
 * and after the application object exists.
 */
#include "cli/arguments.h"

#include "cli/exitcodes.h"
#include "program/commandline.h"

#include <QFileInfo>
#include <QHash>

#include <limits>

namespace arguments {

namespace {

// Which subcommand takes which option; a flag takes no value.
struct OptionRule
{
    // Without the leading "--", since findRule() compares it with the name already cut out of the
    // argument.
    const char *name;
    bool takesValue;
    // parse() checks this list against the action it has already set, which is why the subcommand
    // has to stand before its options.
    QList<Action> actions;
};

// A new option needs its row here, code that reads its value in parse() or a helper, and a line in
// helpText(). The "mqtt-" prefix carries meaning: publishArguments() uses it to find broker
// options given without a host. No row lists Ports or Help, so those two subcommands refuse every
// option but --help and -h.
const QList<OptionRule> &optionRules()
{
    static const QList<OptionRule> rules = {
        {"port", true, {Action::Record, Action::Get, Action::Set, Action::Profile}},
        {"baud", true, {Action::Record, Action::Get, Action::Set, Action::Profile}},
        {"json", false, {Action::Get, Action::Set, Action::Profile}},
        {"report", true, {Action::Profile}},
        {"out", true, {Action::Record}},
        {"format", true, {Action::Record}},
        {"seconds-per-file", true, {Action::Record}},
        {"duration", true, {Action::Record}},
        {"count", true, {Action::Record}},
        {"reconnect", false, {Action::Record}},
        {"mqtt-host", true, {Action::Record}},
        {"mqtt-port", true, {Action::Record}},
        {"mqtt-user", true, {Action::Record}},
        {"mqtt-password", true, {Action::Record}},
        {"mqtt-ca", true, {Action::Record}},
        {"mqtt-root", true, {Action::Record}},
        {"mqtt-qos", true, {Action::Record}},
        {"mqtt-queue", true, {Action::Record}},
    };
    return rules;
}

// The pointer leads into the static list and so stays valid after the return; null means that no
// such option exists. The comparison is exact, case included.
const OptionRule *findRule(const QString &name)
{
    for (const OptionRule &rule : optionRules())
        if (name == QLatin1String(rule.name))
            return &rule;
    return nullptr;
}

// Version is missing from this table because it is reached through --version alone, which parse()
// handles before looking here.
const QHash<QString, Action> &subcommands()
{
    static const QHash<QString, Action> actions = {
        {QStringLiteral("ports"), Action::Ports}, {QStringLiteral("record"), Action::Record},
        {QStringLiteral("get"), Action::Get},     {QStringLiteral("set"), Action::Set},
        {QStringLiteral("help"), Action::Help},   {QStringLiteral("profile"), Action::Profile},
    };
    return actions;
}

// Used by both the --baud refusal and the help, so the two texts follow commandline::baudRates()
// when a rate is added.
QString rateList()
{
    QStringList texts;
    for (int rate : commandline::baudRates())
        texts << QString::number(rate);
    return texts.join(QStringLiteral(", "));
}

// A result without arguments is the failure signal: main() tests for that, prints the text and
// exits with badCommandLine.
Parsed refuse(const QString &text)
{
    return {std::nullopt, text};
}

// A whole number from min to max, or nothing.
std::optional<qint64> wholeNumber(const QString &text, qint64 min, qint64 max)
{
    // The conversion clears ok for empty text, for fractions such as "10.5" and for numbers beyond
    // 64 bits, so these end up refused just like a value outside the range. Both limits are
    // themselves allowed.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// profile save|apply|check FILE, and the options only check takes.
Parsed profileArguments(Arguments result, const QHash<QString, QString> &values)
{
    static const QHash<QString, ProfileVerb> verbs = {
        {QStringLiteral("save"), ProfileVerb::Save},
        {QStringLiteral("apply"), ProfileVerb::Apply},
        {QStringLiteral("check"), ProfileVerb::Check}};
    // value(0) gives an empty string when there are no words, which matches no verb. A bare
    // "profile" therefore gets the usage text here, and parse() lets it through for that purpose.
    const auto verb = verbs.constFind(result.words.value(0));
    if (verb == verbs.constEnd() || result.words.size() != 2)
        return refuse(QStringLiteral("Usage: lx40k profile save|apply|check FILE --port P. See "
                                     "lx40k --help."));
    // With "profile check a.json" the words are "check" and "a.json"; they move into profileVerb
    // and profileFile, and the list is emptied because nothing is left in it to interpret.
    result.profileVerb = *verb;
    result.profileFile = result.words.at(1);
    result.words.clear();
    // The rule table knows subcommands but not verbs, so it admits --json and --report for any
    // profile line. The narrowing to 'check' has to happen here.
    if (result.profileVerb != ProfileVerb::Check) {
        for (const char *option : {"json", "report"})
            if (values.contains(QLatin1String(option)))
                return refuse(QStringLiteral("'profile %1' takes no --%2; 'profile check' does.")
                                  .arg(verb.key(), QLatin1String(option)));
    }
    result.reportFile = values.value(QStringLiteral("report"));
    // An empty reportFile means that no report is wanted, so "--report=" would silently drop the
    // report if it were not refused.
    if (values.contains(QStringLiteral("report")) && result.reportFile.isEmpty())
        return refuse(QStringLiteral("--report needs the file of the PDF."));
    return {result, {}};
}

// record's --mqtt-… options: all or none of them with --mqtt-host.
Parsed publishArguments(Arguments result, const QHash<QString, QString> &values)
{
    const QString host = values.value(QStringLiteral("mqtt-host"));
    // Without a host nothing is published, and a stray broker option is refused rather than
    // ignored. When several are given, the one named in the message is arbitrary, as a QHash has
    // no fixed order.
    if (!values.contains(QStringLiteral("mqtt-host"))) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().startsWith(QLatin1String("mqtt-")))
                return refuse(QStringLiteral("--%1 needs --mqtt-host.").arg(it.key()));
        return {result, {}};
    }
    if (host.isEmpty())
        return refuse(QStringLiteral("--mqtt-host takes the broker's host name or address."));
    // Starts from the defaults of PublishSettings; the optional settings below overwrite a field
    // when their option is present and otherwise leave the default standing.
    PublishSettings publish;
    publish.broker.host = host;
    publish.program = QStringLiteral("lx40k");
    if (values.contains(QStringLiteral("mqtt-port"))) {
        const QString text = values.value(QStringLiteral("mqtt-port"));
        const std::optional<qint64> port = wholeNumber(text, 1, 65535);
        if (!port)
            return refuse(
                QStringLiteral("--mqtt-port takes a port from 1 to 65535, not '%1'.").arg(text));
        publish.broker.port = int(*port);
    }
    publish.broker.user = values.value(QStringLiteral("mqtt-user"));
    // The password from the environment keeps it out of the process list.
    publish.broker.password = values.contains(QStringLiteral("mqtt-password"))
                                  ? values.value(QStringLiteral("mqtt-password"))
                                  : qEnvironmentVariable("LX40K_MQTT_PASSWORD");
    // This covers a password from the environment too: with LX40K_MQTT_PASSWORD set, --mqtt-host
    // alone is refused until a user is named. An option given as "--mqtt-password=" counts as
    // present, so its empty value wins over the environment.
    if (!publish.broker.password.isEmpty() && publish.broker.user.isEmpty())
        return refuse(QStringLiteral("A broker password needs --mqtt-user."));
    // Checked now so that a wrong path ends the run as a bad command line, before main() makes the
    // record folder or opens the link. An empty path is not a file and is refused as well.
    if (values.contains(QStringLiteral("mqtt-ca"))) {
        publish.broker.caFile = values.value(QStringLiteral("mqtt-ca"));
        if (!QFileInfo(publish.broker.caFile).isFile() ||
            !QFileInfo(publish.broker.caFile).isReadable())
            return refuse(QStringLiteral("--mqtt-ca: '%1' is not a readable file.")
                              .arg(publish.broker.caFile));
    }
    if (values.contains(QStringLiteral("mqtt-root"))) {
        const QString text = values.value(QStringLiteral("mqtt-root"));
        // An empty result stands for a root that cannot be used. The message quotes the text as
        // typed, since the cleaned one is empty by then.
        publish.topicRoot = publishformat::cleanTopicRoot(text);
        if (publish.topicRoot.isEmpty())
            return refuse(
                QStringLiteral("--mqtt-root takes a topic without the wildcards + and #, not '%1'.")
                    .arg(text));
    }
    if (values.contains(QStringLiteral("mqtt-qos"))) {
        const QString text = values.value(QStringLiteral("mqtt-qos"));
        const std::optional<qint64> qos = wholeNumber(text, 0, 1);
        if (!qos)
            return refuse(QStringLiteral("--mqtt-qos takes 0 or 1, not '%1'.").arg(text));
        publish.readingsQos = int(*qos);
    }
    if (values.contains(QStringLiteral("mqtt-queue"))) {
        const QString text = values.value(QStringLiteral("mqtt-queue"));
        // The upper limit is a hundred times ReadingFlow::lineRate, and the message computes the
        // same product; change both together.
        const std::optional<qint64> readings = wholeNumber(text, 1, 100 * ReadingFlow::lineRate);
        if (!readings)
            return refuse(QStringLiteral("--mqtt-queue takes a number of readings from 1 to %1, "
                                         "not '%2'.")
                              .arg(100 * ReadingFlow::lineRate)
                              .arg(text));
        publish.queueReadings = *readings;
    }
    // Set at the end, so a result carries publish settings only after each given broker option has
    // passed its check.
    result.publish = publish;
    return {result, {}};
}

} // namespace

// Errors come in a fixed order: unknown, misplaced, repeated or incomplete options while reading
// from left to right, then words, port and baud rate, then what belongs to the single subcommand.
// Since main() calls this once before any application object exists, it must not come to depend on
// one.
Parsed parse(const QStringList &arguments)
{
    Arguments result;
    // Drops the program name. mid(1) of an empty list is an empty list, so a call without even
    // that name is refused below instead of reading past the end.
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return refuse(QStringLiteral("Which subcommand? See lx40k --help."));
    const QString first = args.constFirst();
    // The result goes back as constructed, so the initial action of Arguments decides what main()
    // does with it.
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return {result, {}};
    if (first == QLatin1String("--version")) {
        result.action = Action::Version;
        return {result, {}};
    }
    const auto subcommand = subcommands().constFind(first);
    if (subcommand == subcommands().constEnd())
        return refuse(QStringLiteral("Unknown subcommand '%1'. See lx40k --help.").arg(first));
    result.action = *subcommand;

    // Holds the options seen so far by bare name. Flags are entered with an empty value, so their
    // presence is asked with contains(), not by looking at the value.
    QHash<QString, QString> values;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Help wins over whatever follows it and over missing options, as the later checks are
        // skipped. A bad option further left has already been refused by then.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.action = Action::Help;
            return {result, {}};
        }
        // A word: anything that is not --name (negative numbers included, judged later).
        if (!arg.startsWith(QLatin1String("--"))) {
            // "set window ma -5 10" yields the words window, ma, -5 and 10. A single-dash argument
            // such as "-b" lands here too, and 'record' later refuses it as unexpected.
            result.words << arg;
            continue;
        }
        // Both "--baud 9600" and "--baud=9600" are accepted. In the second the equals sign is at
        // index 6, so mid(2, 4) cuts out "baud"; without one the length -1 takes the rest of the
        // argument.
        const int equals = arg.indexOf(QLatin1Char('='));
        const QString name = arg.mid(2, equals < 0 ? -1 : equals - 2);
        const OptionRule *rule = findRule(name);
        if (!rule)
            return refuse(QStringLiteral("Unknown option '--%1'.").arg(name));
        if (!rule->actions.contains(result.action))
            return refuse(QStringLiteral("'%1' takes no --%2.").arg(first, name));
        // insert() would replace the earlier value without a word, so a repeated option has to be
        // caught before it.
        if (values.contains(name))
            return refuse(QStringLiteral("--%1 is given twice.").arg(name));
        QString value;
        // The attached form may leave the value empty, as in "--out=", and the later checks deal
        // with that. The separate form takes the next argument as it stands, even one starting
        // with dashes, and ++i keeps the loop from reading it again.
        if (rule->takesValue) {
            if (equals >= 0)
                value = arg.mid(equals + 1);
            else if (i + 1 < args.size())
                value = args.at(++i);
            else
                return refuse(QStringLiteral("--%1 needs a value.").arg(name));
        } else if (equals >= 0) {
            return refuse(QStringLiteral("--%1 takes no value.").arg(name));
        }
        values.insert(name, value);
    }

    const Action action = result.action;
    // Reached by the subcommand 'help'. Leaving before the word check lets "lx40k help record"
    // show the help instead of an unexpected argument.
    if (action == Action::Help)
        return {result, {}};
    const bool wantsWords =
        action == Action::Get || action == Action::Set || action == Action::Profile;
    if (!wantsWords && !result.words.isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(result.words.constFirst()));
    // Profile is excepted because profileArguments() answers a missing verb with its own usage
    // line. What the words of get and set mean is judged later, by deviceitems::parse() in
    // main.cpp.
    if (wantsWords && result.words.isEmpty() && action != Action::Profile)
        return refuse(QStringLiteral("'%1' needs what to %1. See lx40k --help.").arg(first));

    // Help has returned and Version cannot get this far, so this means record, get, set and
    // profile. Trimming makes a port of blanks count as missing.
    if (action != Action::Ports) {
        result.port = values.value(QStringLiteral("port")).trimmed();
        if (result.port.isEmpty())
            return refuse(
                QStringLiteral("'%1' needs --port: the serial port of the sensor.").arg(first));
    }
    if (values.contains(QStringLiteral("baud"))) {
        const QString text = values.value(QStringLiteral("baud"));
        // The int maximum as upper limit keeps the cast below from wrapping: 4294976896 would
        // otherwise turn into 9600 and could pass as a listed rate.
        const std::optional<qint64> rate = wholeNumber(text, 1, std::numeric_limits<int>::max());
        if (!rate || !commandline::baudRates().contains(int(*rate)))
            return refuse(
                QStringLiteral("--baud takes one of %1, not '%2'.").arg(rateList(), text));
        result.baud = int(*rate);
    }
    result.json = values.contains(QStringLiteral("json"));
    if (action == Action::Profile)
        return profileArguments(result, values);
    // Get, set and ports are complete here; what follows concerns record alone.
    if (action != Action::Record)
        return {result, {}};

    result.outDir = values.value(QStringLiteral("out"));
    // Only an empty name is refused here. Whether the folder exists or can be written is tried in
    // main.cpp, as that may create it.
    if (result.outDir.isEmpty())
        return refuse(QStringLiteral("'record' needs --out: the folder of the files."));
    if (values.contains(QStringLiteral("format"))) {
        const QString text = values.value(QStringLiteral("format"));
        const std::optional<lineformat::RecordFormat> format =
            lineformat::recordFormatFromName(text);
        if (!format)
            return refuse(QStringLiteral("--format takes text or csv, not '%1'.").arg(text));
        result.format = *format;
    }
    if (values.contains(QStringLiteral("seconds-per-file"))) {
        const QString text = values.value(QStringLiteral("seconds-per-file"));
        // Zero is a valid answer meaning one single file, so the range starts there and not at 1.
        const std::optional<qint64> seconds = wholeNumber(text, 0, 24 * 3600);
        if (!seconds)
            return refuse(QStringLiteral("--seconds-per-file takes a whole number of seconds from "
                                         "0 (one file) to 86400, not '%1'.")
                              .arg(text));
        result.secondsPerFile = int(*seconds);
    }
    const bool hasDuration = values.contains(QStringLiteral("duration"));
    const bool hasCount = values.contains(QStringLiteral("count"));
    // The two are rival ends of a record. With neither given, durationMs and count keep their
    // initial values.
    if (hasDuration && hasCount)
        return refuse(QStringLiteral("Give --duration or --count, not both."));
    if (hasDuration) {
        const QString text = values.value(QStringLiteral("duration"));
        bool ok = false;
        // "!(seconds > 0)" is not the same as "seconds <= 0": a NaN fails every comparison, so
        // this form refuses it while the other would let it through. Infinity is stopped by the
        // upper limit.
        const double seconds = text.toDouble(&ok);
        // Up to a year; a timer takes no more than 24 days at a time, the recorder rearms it.
        if (!ok || !(seconds > 0) || seconds > 366.0 * 24 * 3600)
            return refuse(QStringLiteral("--duration takes a number of seconds above 0, not '%1'.")
                              .arg(text));
        // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0126 seconds give 12.6,
        // then 13.1, and are stored as 13.
        result.durationMs = qint64(seconds * 1000 + 0.5);
    }
    if (hasCount) {
        const QString text = values.value(QStringLiteral("count"));
        // The optional is stored directly, so an empty count after this line means a bad input,
        // while without the option it is not touched.
        result.count = wholeNumber(text, 1, std::numeric_limits<qint64>::max());
        if (!result.count)
            return refuse(
                QStringLiteral("--count takes a whole number of readings from 1, not '%1'.")
                    .arg(text));
    }
    result.reconnect = values.contains(QStringLiteral("reconnect"));
    return publishArguments(result, values);
}

QString helpText()
{
    // Each arg() call fills the lowest numbered marker still left, so the calls must follow the
    // numbers and not the places in the text: %7 stands above %1 but is filled last. The queue
    // default is read from PublishSettings, whereas 921600, 1883 and the 10 seconds are typed in
    // and must be kept in step by hand.
    return QStringLiteral(
               "Usage: lx40k SUBCOMMAND [OPTIONS]\n"
               "The LX40K laser distance sensor on a serial line, without a window.\n"
               "\n"
               "Subcommands:\n"
               "  ports                       The serial ports of this system, one a line.\n"
               "  record --port P --out DIR   Record every reading into files in DIR.\n"
               "      [--baud B] [--format text|csv] [--seconds-per-file N]\n"
               "      [--duration S | --count N] [--reconnect]\n"
               "      Files AutoSave0.txt, AutoSave1.txt, ... (.csv with --format csv), a new one\n"
               "      every N seconds (default 10; 0: one file). DIR is made when missing.\n"
               "      Ends after S seconds, after N readings, or on SIGINT/SIGTERM, with every\n"
               "      reading received written and a summary. --reconnect opens a lost link\n"
               "      again every second instead of ending.\n"
               "      On a terminal a status line on stderr once a second.\n"
               "      [--mqtt-host H [--mqtt-port P] [--mqtt-user U] [--mqtt-password W]\n"
               "       [--mqtt-ca FILE] [--mqtt-root TOPIC] [--mqtt-qos 0|1] [--mqtt-queue N]]\n"
               "      Publishes the readings, a second's statistics and the status to the MQTT\n"
               "      broker H (port 1883; TLS with --mqtt-ca; the password also from\n"
               "      LX40K_MQTT_PASSWORD) under TOPIC (default lx40k/<port name>): "
               "TOPIC/readings\n"
               "      (QoS 0, or 1), TOPIC/stats, TOPIC/status (retained). While the broker is\n"
               "      away up to N readings wait (default %7, ten seconds); older ones are\n"
               "      dropped and counted. The record goes on whatever the broker does.\n"
               "  get ITEM --port P [--baud B] [--json]\n"
               "      divider | serial | version | window ma|pnp|npn\n"
               "  set ITEM --port P [--baud B] [--json]\n"
               "      baud B | divider N | output ma|pnp|npn on|off |\n"
               "      polarity ma|pnp|npn same|inverse | window ma|pnp|npn MIN MAX |\n"
               "      mode standby|work | red on|off|auto\n"
               "      Each sends its command and waits a second for the sensor's answer.\n"
               "  profile save FILE --port P [--baud B]\n"
               "      Reads divider, serial number, version and windows into a profile (JSON).\n"
               "  profile apply FILE --port P [--baud B]\n"
               "      Sets what the profile holds, each set waiting for its confirmation; stops\n"
               "      at the first refusal or missing answer. The baud rate goes last.\n"
               "  profile check FILE --port P [--baud B] [--json] [--report PDF]\n"
               "      Reads back and compares: a table of item, expected, read and verdict.\n"
               "      On/off, polarity and baud rate cannot be read back: never passed.\n"
               "\n"
               "Options:\n"
               "  --port P     Serial port (/dev/ttyUSB0, ttyUSB0, COM3, ...).\n"
               "  --baud B     Baud rate of the link: %1 (default 921600).\n"
               "  --json       get/set/profile check: print the answer as one JSON object.\n"
               "  --report PDF profile check: write the commissioning report.\n"
               "  -h, --help   This help.    --version   The version.\n"
               "\n"
               "Exit status:\n"
               "  %2  done\n"
               "  %3  the sensor refused a command or did not answer; a check failed\n"
               "  %4  bad command line (an input the sensor would refuse, a bad profile file)\n"
               "  %5  the link could not be opened, or was lost\n"
               "  %6  record: readings received could not all be written; profile: the file or\n"
               "      the report could not be written\n")
        .arg(rateList())
        .arg(exitcodes::done)
        .arg(exitcodes::sensorFailed)
        .arg(exitcodes::badCommandLine)
        .arg(exitcodes::linkFailed)
        .arg(exitcodes::notWritten)
        .arg(PublishSettings().queueReadings);
}

QString versionText()
{
    // LX40K_VERSION has to be defined as a quoted string, because QStringLiteral accepts nothing
    // but a literal.
    return QStringLiteral("lx40k %1\n").arg(QStringLiteral(LX40K_VERSION));
}

} // namespace arguments
