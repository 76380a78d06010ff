// lx40k's arguments and its get/set items, read as plain data: what each command line asks for,
// what it refuses and why, and what the sensor's answers mean.
#include "cli/arguments.h"
#include "device/deviceitems.h"
#include "expectedcommands.h"

#include <QtTest>

using arguments::Action;
using deviceitems::Verb;

// Calls the parsers directly, with no process, port or sensor. The first three pairs of slots feed
// whole command lines to arguments::parse. The last three feed the words after get or set through
// deviceitems in its order of use: parse to a request, prepare to the text to send, and interpret
// for the answer that comes back. Expected results are written out as text, so a changed default,
// message or enum order shows up as a failing row.
class TestCliArguments : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test fills the table from a _data slot, then runs the slot of the same name once a row.
    // The two are tied by name alone, so they must be renamed together.
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void profile_data();
    void profile();
    void items_data();
    void items();
    void itemsRefused_data();
    void itemsRefused();
    void answers_data();
    void answers();
};

namespace {
// The parts of Arguments that a row names, as one text.
QString summary(const arguments::Arguments &a)
{
    // Each arg() call replaces the lowest-numbered marker still left, so the order of the calls
    // must follow the numbers in the text. The action is printed as its enum value and the flags
    // as 0 or 1. A duration or count that was not given prints as "-", which keeps it apart from a
    // zero. Words are joined with "|" to show where one ends and the next begins.
    return QStringLiteral("%1 port=%2 baud=%3 json=%4 out=%5 format=%6 spf=%7 dur=%8 count=%9 "
                          "reconnect=%10 words=%11")
        .arg(int(a.action))
        .arg(a.port)
        .arg(a.baud)
        .arg(a.json)
        .arg(a.outDir, lineformat::recordFormatName(a.format))
        .arg(a.secondsPerFile)
        .arg(a.durationMs ? QString::number(*a.durationMs) : QStringLiteral("-"),
             a.count ? QString::number(*a.count) : QStringLiteral("-"))
        .arg(a.reconnect)
        .arg(a.words.join(QLatin1Char('|')));
}
} // namespace

// The expected text is the whole summary, defaults included, so an option that disturbs a field it
// has nothing to do with fails its row as well.
void TestCliArguments::accepted_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const char *args, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(args) << QString::fromUtf8(expected);
    };
    // The leading number is the Action value: 0 help, 1 version, 2 ports, 3 record, 4 get, 5 set.
    // Reordering that enum breaks these rows.
    row("help", "lx40k --help",
        "0 port= baud=921600 json=0 out= format=text spf=10 dur=- "
        "count=- reconnect=0 words=");
    // Help wins over the rest of the line: the port already given is dropped from the result, and
    // the --out that record needs is not missed.
    row("help after a subcommand", "lx40k record --port p -h",
        "0 port= baud=921600 json=0 out= format=text spf=10 dur=- count=- reconnect=0 words=");
    row("version", "lx40k --version",
        "1 port= baud=921600 json=0 out= format=text spf=10 dur=- count=- reconnect=0 words=");
    row("ports", "lx40k ports",
        "2 port= baud=921600 json=0 out= format=text spf=10 dur=- count=- reconnect=0 words=");
    row("record, defaults", "lx40k record --port /dev/ttyUSB0 --out d",
        "3 port=/dev/ttyUSB0 baud=921600 json=0 out=d format=text spf=10 dur=- count=- "
        "reconnect=0 words=");
    // Covers both ways to give a value, --out=d and --port p. The duration is given in seconds and
    // kept in milliseconds, so 2.5 becomes 2500. Zero seconds per file is a valid value here,
    // unlike a zero duration or count.
    row("record, everything",
        "lx40k record --out=d --port p --baud 115200 --format csv "
        "--seconds-per-file 0 --duration 2.5 --reconnect",
        "3 port=p baud=115200 json=0 out=d format=csv spf=0 dur=2500 count=- reconnect=1 words=");
    // Count and duration exclude each other, so the row above cannot try both and the count has
    // its own.
    row("record, count", "lx40k record --port p --out d --count 184320",
        "3 port=p baud=921600 json=0 out=d format=text spf=10 dur=- count=184320 reconnect=0 "
        "words=");
    // The item's words reach the result in order and unjudged, while the options around them are
    // taken out: "window ma --port p --json" leaves window|ma.
    row("get", "lx40k get window ma --port p --json",
        "4 port=p baud=921600 json=1 out= format=text spf=10 dur=- count=- reconnect=0 "
        "words=window|ma");
    // A negative number is a word, judged with the item, not an unknown option.
    row("set, negative number", "lx40k set --port p window pnp -5 100",
        "5 port=p baud=921600 json=0 out= format=text spf=10 dur=- count=- reconnect=0 "
        "words=window|pnp|-5|100");
}

void TestCliArguments::accepted()
{
    // QFETCH finds a column by the variable's name, so this must match addColumn. The variable
    // does not hide the namespace of the same name, because a name before :: is looked up among
    // namespaces and types.
    QFETCH(QString, arguments);
    QFETCH(QString, expected);
    // The program's own name stays first in the list, as in a real argument list. Splitting on
    // spaces means that a row cannot hold an argument that is empty or has a space in it.
    const arguments::Parsed parsed =
        arguments::parse(arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    // Must come before the dereference below. On failure it leaves the function and prints the
    // parser's own reason.
    QVERIFY2(parsed.arguments, qPrintable(parsed.error));
    QCOMPARE(summary(*parsed.arguments), expected);
}

void TestCliArguments::refused_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("error");
    // The command line doubles as the row's name, so a failure shows at once what was typed. Two
    // rows with the same line could not be told apart.
    const auto row = [](const char *args, const char *error) {
        QTest::newRow(args) << QString::fromUtf8(args) << QString::fromUtf8(error);
    };
    row("lx40k", "Which subcommand? See lx40k --help.");
    row("lx40k fetch", "Unknown subcommand 'fetch'. See lx40k --help.");
    row("lx40k ports extra", "Unexpected argument 'extra'.");
    // An option that exists but belongs to another subcommand is named together with the
    // subcommand, a different message from the one for an unknown option.
    row("lx40k ports --port p", "'ports' takes no --port.");
    row("lx40k get divider --port p --out d", "'get' takes no --out.");
    row("lx40k record --port p --out d --json", "'record' takes no --json.");
    row("lx40k get divider", "'get' needs --port: the serial port of the sensor.");
    row("lx40k get --port p", "'get' needs what to get. See lx40k --help.");
    row("lx40k get divider --port", "--port needs a value.");
    // A repeated option is refused even though both values would do; neither the first nor the
    // last one wins.
    row("lx40k get divider --port p --port q", "--port is given twice.");
    // The flag has no value form, so "=yes" is an error and is not read as true.
    row("lx40k get divider --port p --json=yes", "--json takes no value.");
    row("lx40k get divider --port p --speed 5", "Unknown option '--speed'.");
    row("lx40k get divider --port p --baud 1200",
        "--baud takes one of 9600, 19200, 38400, 115200, 230400, 256000, 460800, 921600, not "
        "'1200'.");
    row("lx40k record --port p", "'record' needs --out: the folder of the files.");
    row("lx40k record --port p --out d --format xls", "--format takes text or csv, not 'xls'.");
    // Format names are matched by case, while the output names of get and set are not: "window
    // PNP" is accepted further down.
    row("lx40k record --port p --out d --format CSV", "--format takes text or csv, not 'CSV'.");
    // The word after an option that takes a value is its value even when it starts with a dash, so
    // the complaint is about '-1' and not about an unknown option.
    row("lx40k record --port p --out d --seconds-per-file -1",
        "--seconds-per-file takes a whole number of seconds from 0 (one file) to 86400, not "
        "'-1'.");
    row("lx40k record --port p --out d --duration 0",
        "--duration takes a number of seconds above 0, not '0'.");
    // Qt reads "nan" as a number, and comparing it with anything gives false. A check for "not
    // above 0" catches it, but a check for "0 or below" would let it through.
    row("lx40k record --port p --out d --duration nan",
        "--duration takes a number of seconds above 0, not 'nan'.");
    row("lx40k record --port p --out d --count 0",
        "--count takes a whole number of readings from 1, not '0'.");
    // Both values are valid by themselves; it is the pair that is refused.
    row("lx40k record --port p --out d --count 5 --duration 5",
        "Give --duration or --count, not both.");
    // One usage text answers four mistakes: no verb, an unknown verb, no file and a file too many.
    // The shape of the line is judged before the port, which has its own message once the shape is
    // right.
    const char profileUsage[] = "Usage: lx40k profile save|apply|check FILE --port P. See lx40k "
                                "--help.";
    row("lx40k profile --port p", profileUsage);
    row("lx40k profile load f --port p", profileUsage);
    row("lx40k profile save --port p", profileUsage);
    row("lx40k profile check f g --port p", profileUsage);
    row("lx40k profile check f", "'profile' needs --port: the serial port of the sensor.");
    // The verb is known and the option exists for a sibling verb, so the message points to that
    // verb. For another subcommand, as in the last row, the plain "takes no" text is used.
    row("lx40k profile apply f --port p --json",
        "'profile apply' takes no --json; 'profile check' does.");
    row("lx40k profile save f --port p --report r.pdf",
        "'profile save' takes no --report; 'profile check' does.");
    // The value is present but empty. That is told apart from a missing value, which would read
    // "needs a value".
    row("lx40k profile check f --port p --report=", "--report needs the file of the PDF.");
    row("lx40k get divider --port p --report r.pdf", "'get' takes no --report.");
}

void TestCliArguments::refused()
{
    QFETCH(QString, arguments);
    QFETCH(QString, error);
    const arguments::Parsed parsed =
        arguments::parse(arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    // A refusal must leave no arguments behind, so a caller cannot go on with half a command line.
    // The error is then compared whole, not searched for a part.
    QVERIFY(!parsed.arguments);
    QCOMPARE(parsed.error, error);
}

void TestCliArguments::profile_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("save") << "lx40k profile save line4.json --port p"
                          << "save line4.json report= json=0 port=p baud=921600";
    // An option may stand between the subcommand and its verb: the words left after taking out
    // --baud 9600 are still apply and the file.
    QTest::newRow("apply") << "lx40k profile --baud 9600 apply line4.json --port p"
                           << "apply line4.json report= json=0 port=p baud=9600";
    QTest::newRow("check, everything")
        << "lx40k profile check line4.json --port p --json --report=r.pdf"
        << "check line4.json report=r.pdf json=1 port=p baud=921600";
}

void TestCliArguments::profile()
{
    QFETCH(QString, arguments);
    const arguments::Parsed parsed =
        arguments::parse(arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    QVERIFY2(parsed.arguments, qPrintable(parsed.error));
    const arguments::Arguments &a = *parsed.arguments;
    // Comes first because the verb below is used as an array index, and it has a meaning only for
    // this action.
    QCOMPARE(a.action, Action::Profile);
    // Indexed by the numeric value of profileVerb: 0 save, 1 apply, 2 check. A verb added to or
    // moved in the enum needs the same change here, or the index points to the wrong text or past
    // the end.
    static const char *const verbs[] = {"save", "apply", "check"};
    // QTEST compares with the named column directly, which is why "expected" is not fetched above.
    QTEST(QStringLiteral("%1 %2 report=%3 json=%4 port=%5 baud=%6")
              .arg(QLatin1String(verbs[int(a.profileVerb)]), a.profileFile, a.reportFile)
              .arg(a.json)
              .arg(a.port)
              .arg(a.baud),
          "expected");
}

// Every item names the window's button whose command it sends: the bytes are the catalogue's,
// checked here against the table of the bytes on the line.
void TestCliArguments::items_data()
{
    // The verb travels as an int, a type Qt Test can store without registration, and is cast back
    // to Verb in the test.
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("control");
    const auto row = [](Verb verb, const char *words, const char *control) {
        QTest::newRow(words) << int(verb) << QString::fromUtf8(words) << QString::fromUtf8(control);
    };
    row(Verb::Get, "divider", "frequenceGetBtn");
    row(Verb::Get, "serial", "readSerialNumberBtn");
    row(Verb::Get, "version", "versionReadBtn");
    row(Verb::Get, "window ma", "mAZoomReadBtn");
    // Upper case on purpose: the name of an output is accepted in either case.
    row(Verb::Get, "window PNP", "PNPZoomReadBtn");
    row(Verb::Get, "window npn", "NPNZoomReadBtn");
    row(Verb::Set, "baud 9600", "setBaudRateBtn");
    row(Verb::Set, "divider 999", "frequenceSetBtn");
    row(Verb::Set, "mode standby", "setPauseModeBtn");
    row(Verb::Set, "mode work", "setDataStreamModeBtn");
    row(Verb::Set, "red on", "redLaserOpenBtn");
    row(Verb::Set, "red off", "redLaserCloseBtn");
    row(Verb::Set, "red auto", "redLaserOpenAndDelayBtn");
    // Five set commands for three outputs give fifteen rows, so an output cannot miss one of them
    // by oversight.
    for (const char *output : {"ma", "pnp", "npn"}) {
        // The control names begin with mA, PNP or NPN. Plain upper case would turn ma into MA,
        // which matches no control, so that one is spelled out.
        const QString prefix = QLatin1String(output) == QLatin1String("ma")
                                   ? QStringLiteral("mA")
                                   : QString::fromLatin1(output).toUpper();
        // Puts the output into the words and the prefix before the control: "window %1 100 10000"
        // with ma gives "window ma 100 10000" and mAZoomSetBtn. The control names are compared by
        // exact text, so they must stay spelled as they are.
        const auto outputRow = [&](const char *what, const char *control) {
            const QString words = QString::fromLatin1(what).arg(QLatin1String(output));
            QTest::newRow(qPrintable(words))
                << int(Verb::Set) << words << prefix + QLatin1String(control);
        };
        outputRow("output %1 on", "SetOpenBtn");
        outputRow("output %1 off", "SetCloseBtn");
        outputRow("polarity %1 same", "ZoomPostiveBtn");
        outputRow("polarity %1 inverse", "ZoomInverBtn");
        outputRow("window %1 100 10000", "ZoomSetBtn");
    }
}

// Two things are proved for a row: the words pick the right control, and the text prepared for it
// carries the right bytes.
void TestCliArguments::items()
{
    QFETCH(int, verb);
    QFETCH(QString, words);
    QFETCH(QString, control);
    const deviceitems::Parsed parsed =
        deviceitems::parse(Verb(verb), words.split(QLatin1Char(' ')));
    QVERIFY2(parsed.request, qPrintable(parsed.error));
    QCOMPARE(QString::fromLatin1(parsed.request->command->control), control);
    // The parser accepts any whole number from 0; limits such as the divider's range are judged in
    // prepare. An empty refusal means that the text may be used.
    const deviceitems::Prepared prepared = deviceitems::prepare(*parsed.request);
    QVERIFY2(prepared.refusal.isEmpty(), qPrintable(prepared.refusal));
    // The lookup gives a pointer that can be null for a control without a row, so it is verified
    // before use.
    const expectedcommands::Row *expected = expectedcommands::find(control);
    QVERIFY(expected);
    // Letter case and blanks at the ends are ignored on both sides; spacing inside the text still
    // counts.
    QCOMPARE(prepared.text.trimmed().toUpper(),
             QString::fromLatin1(expected->text).trimmed().toUpper());
}

// Refused before anything is sent: words that name no item, and inputs the window refuses,
// with the window's reason (Chinese here: the English catalogue is not installed).
void TestCliArguments::itemsRefused_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("error");
    const auto row = [](const char *name, Verb verb, const char *words, const char *error) {
        QTest::newRow(name) << int(verb) << QString::fromUtf8(words) << QString::fromUtf8(error);
    };
    row("unknown get", Verb::Get, "speed",
        "'get speed' is not an item. get takes: divider, serial, version, window ma, window "
        "pnp, window npn.");
    // The item is known but has a word too many, so its own usage line is shown instead of the
    // list of items.
    row("get with a number", Verb::Get, "divider 5", "Usage: lx40k get divider.");
    row("set without its number", Verb::Set, "divider", "Usage: lx40k set divider N.");
    row("window with one number", Verb::Set, "window ma 5", "Usage: lx40k set window ma MIN MAX.");
    // A minus sign already fails as "not a whole number from 0", before the window's limits come
    // into play.
    row("negative", Verb::Set, "window npn -5 100",
        "'-5' is not a whole number from 0. Usage: lx40k set window npn MIN MAX.");
    // The whole word must be a number; the leading 5 is not taken by itself.
    row("not a number", Verb::Set, "divider 5x",
        "'5x' is not a whole number from 0. Usage: lx40k set divider N.");
    row("output without on/off", Verb::Set, "output ma",
        "'set output ma' is not an item. set takes: baud RATE, divider N, output ma on, output "
        "ma off, output pnp on, output pnp off, output npn on, output npn off, polarity ma "
        "same, polarity ma inverse, polarity pnp same, polarity pnp inverse, polarity npn "
        "same, polarity npn inverse, window ma MIN MAX, window pnp MIN MAX, window npn MIN "
        "MAX, mode standby, mode work, red on, red off, red auto.");
    // This row and the next sit one step outside the allowed range of 199 to 49999, so a limit
    // that is off by one would show.
    row("divider below", Verb::Set, "divider 198", "分频因子超过阈值,可设置范围:[ 199 - 49999 ]");
    row("divider above", Verb::Set, "divider 50000", "分频因子超过阈值,可设置范围:[ 199 - 49999 ]");
    row("window above the limit", Verb::Set, "window pnp 0 20501", "输入值超过阈值 [ 20500 ]");
    // Equal ends are refused too: a window must have a minimum strictly below its maximum. This
    // case and a maximum below the minimum get different messages.
    row("window min not below max", Verb::Set, "window ma 500 500", "最小值大于当前最大值");
    row("window max not above min", Verb::Set, "window npn 600 500", "最大值小于当前最小值");
    row("a rate the sensor lacks", Verb::Set, "baud 57600",
        "The sensor takes the baud rates 9600, 19200, 38400, 115200, 230400, 256000, 460800, "
        "921600, not 57600.");
}

void TestCliArguments::itemsRefused()
{
    QFETCH(int, verb);
    QFETCH(QString, words);
    QFETCH(QString, error);
    const deviceitems::Parsed parsed =
        deviceitems::parse(Verb(verb), words.split(QLatin1Char(' ')));
    // A refusal may come from either stage, parse for the words or prepare for the values, and a
    // row does not say which. If neither refuses, the text is empty and the comparison fails.
    const QString refusal =
        parsed.request ? deviceitems::prepare(*parsed.request).refusal : parsed.error;
    QCOMPARE(refusal, error);
}

// What an answer means: a set is confirmed only by exactly what was sent, a read gives its
// value.
void TestCliArguments::answers_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("json");
    const auto row = [](const char *name, Verb verb, const char *words, const char *data,
                        bool confirmed, const char *text, const char *json) {
        QTest::newRow(name) << int(verb) << QString::fromUtf8(words) << QString::fromUtf8(data)
                            << confirmed << QString::fromUtf8(text) << QString::fromUtf8(json);
    };
    // Numbers arrive with the low byte first: E703 is 0x03E7, which is 999.
    row("divider read", Verb::Get, "divider", "E703", true, "999",
        R"({"answer":"E703","get":"divider","message":"分频因子读取成功","ok":true,"value":999})");
    // A read uses the two bytes it needs and ignores what follows, but the JSON still reports the
    // answer in full.
    row("divider read, spare bytes", Verb::Get, "divider", "E70300000000", true, "999",
        R"({"answer":"E70300000000","get":"divider","message":"分频因子读取成功","ok":true,"value":999})");
    // 2A00 is 42. The printed form is padded to five digits after the S, and the JSON carries both
    // that text and the bare number.
    row("serial number", Verb::Get, "serial", "2A00", true, "S00042",
        R"({"answer":"2A00","get":"serial","message":"序列号读取成功","number":42,"ok":true,"value":"S00042"})");
    // The second byte comes first in the version: 02 01 reads as 1.2.
    row("version", Verb::Get, "version", "0201", true, "1.2",
        R"({"answer":"0201","get":"version","message":"软件版本号读取成功","ok":true,"value":"1.2"})");
    // Two numbers of two bytes, minimum first: 6400 is 100 and 1027 is 0x2710, or 10000.
    row("window read", Verb::Get, "window pnp", "64001027", true, "100 10000",
        R"({"answer":"64001027","get":"window pnp","max":10000,"message":"PNP区间距离读取成功[ 100 ] - [ 10000 ]CM","min":100,"ok":true,"output":"pnp"})");
    row("divider set", Verb::Set, "divider 999", "E703", true, "分频因子设置成功",
        R"({"answer":"E703","message":"分频因子设置成功","ok":true,"set":"divider 999"})");
    // E803 is 1000, one more than was asked for. An answer that is well formed but differs from
    // what was sent counts as a refusal, and the message shows both.
    row("divider set, another value back", Verb::Set, "divider 999", "E803", false,
        "The sensor refused 'divider 999': it answered E803, not E703.",
        R"({"answer":"E803","error":"The sensor refused 'divider 999': it answered E803, not E703.","ok":false,"set":"divider 999"})");
    row("state set", Verb::Set, "output npn on", "0100", true, "NPN打开成功",
        R"({"answer":"0100","message":"NPN打开成功","ok":true,"set":"output npn on"})");
    row("state refused", Verb::Set, "output npn on", "FFFF", false,
        "The sensor refused 'output npn on': it answered FFFF, not 0100.",
        R"({"answer":"FFFF","error":"The sensor refused 'output npn on': it answered FFFF, not 0100.","ok":false,"set":"output npn on"})");
    row("window set", Verb::Set, "window ma 100 10000", "64001027", true,
        "4-20mA区间距离设置成功[ 100 ] - [ 10000 ]CM",
        R"({"answer":"64001027","message":"4-20mA区间距离设置成功[ 100 ] - [ 10000 ]CM","ok":true,"set":"window ma 100 10000"})");
}

void TestCliArguments::answers()
{
    QFETCH(int, verb);
    QFETCH(QString, words);
    QFETCH(QString, data);
    QFETCH(bool, confirmed);
    QFETCH(QString, text);
    QFETCH(QString, json);
    const deviceitems::Parsed parsed =
        deviceitems::parse(Verb(verb), words.split(QLatin1Char(' ')));
    QVERIFY(parsed.request);
    // The text that prepare made is passed on, since interpret compares a set's answer with it.
    const QString sent = deviceitems::prepare(*parsed.request).text;
    const deviceitems::Outcome outcome = deviceitems::interpret(*parsed.request, sent, data);
    QCOMPARE(outcome.confirmed, confirmed);
    QCOMPARE(outcome.text, text);
    // Comparing text works because QJsonObject keeps its keys sorted and the compact form adds no
    // blanks. The expected rows must therefore list their keys in alphabetical order.
    QCOMPARE(QString::fromUtf8(QJsonDocument(outcome.json).toJson(QJsonDocument::Compact)), json);
}

QTEST_GUILESS_MAIN(TestCliArguments)
#include "tst_cliarguments.moc"
