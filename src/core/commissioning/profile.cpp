/*
 * Moves a setup between JSON text, a ConfirmedSetup and lists of device requests. fromJson()
 * checks the text in stages and passes the keys to Reader, whose first reason for refusal decides
 * whether a profile comes back; toJson() writes the same keys. applySteps() and readSteps() build
 * requests from command words through item(), and Reader puts the divider, baud and window words
 * through the input checks while reading, so a value they refuse is found before any step is
 * built. checkRows() compares expected, read and set values, and checkPassed() reduces its rows to
 * one result.
 */
#include "commissioning/profile.h"

#include "device/acknowledgements.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace profile {

namespace {

// The marker toJson() writes and fromJson() requires; with another text here, files already saved
// would be refused.
const QString formatName = QStringLiteral("lx40k-profile");

// The words `lx40k set` and `get` give each output.
const char *const outputWords[] = {"ma", "pnp", "npn"};

// These words serve in the file, in the polarity command of applySteps() and in the rows of
// checkRows(), so a change here reaches all three.
QString polarityWord(bool inverse)
{
    return inverse ? QStringLiteral("inverse") : QStringLiteral("same");
}

// checkRows() compares windows as this text, so the expected and the read window must both be
// formatted here.
QString windowText(int min, int max)
{
    return QStringLiteral("%1 - %2").arg(min).arg(max);
}

deviceitems::Request item(deviceitems::Verb verb, const QString &words)
{
    // Every text given here names an item: a miss is a mistake in this file.
    const deviceitems::Parsed parsed = deviceitems::parse(verb, words.split(QLatin1Char(' ')));
    // The assertion is compiled out when QT_NO_DEBUG is defined, so callers must pass only words
    // that parse.
    Q_ASSERT(parsed.request);
    return *parsed.request;
}

// The reason the window's input checks give for refusing a set, or empty text.
QString refusalOf(const QString &words)
{
    // Only the refusal of the prepared command is used here; its text is dropped.
    return deviceitems::prepare(item(deviceitems::Verb::Set, words)).refusal;
}

// Renders a wrong value for a message: text in quotes, objects and arrays compact on one line. An
// undefined value would come out as 0, so callers test for a missing key first.
QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.isObject() || value.isArray()) {
        const QJsonDocument document =
            value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
        return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return QStringLiteral("null");
    // Seventeen significant digits tell any two doubles apart, at the price of long forms: 0.1
    // reads 0.10000000000000001.
    return QString::number(value.toDouble(), 'g', 17);
}

// The reasons a file is refused, in the installed language (the command line's English from the
// catalogue).
QString translated(const char *text)
{
    // The context must be the one given to QT_TRANSLATE_NOOP, or the lookup misses and the Chinese
    // source text is returned.
    return QCoreApplication::translate("profile", text);
}

// Why a text is not JSON, in the installed language: the English is Qt's own.
QString parseErrorText(const QJsonParseError &error)
{
    using Error = QJsonParseError;
    // The table is built once, so it holds the marked source texts; translation happens at the
    // lookup and follows the language installed by then.
    static const std::pair<Error::ParseError, const char *> reasons[] = {
        {Error::UnterminatedObject, QT_TRANSLATE_NOOP("profile", "对象未结束")},
        {Error::MissingNameSeparator, QT_TRANSLATE_NOOP("profile", "缺少名称分隔符")},
        {Error::UnterminatedArray, QT_TRANSLATE_NOOP("profile", "数组未结束")},
        {Error::MissingValueSeparator, QT_TRANSLATE_NOOP("profile", "缺少值分隔符")},
        {Error::IllegalValue, QT_TRANSLATE_NOOP("profile", "非法的值")},
        {Error::TerminationByNumber, QT_TRANSLATE_NOOP("profile", "以数字意外结束")},
        {Error::IllegalNumber, QT_TRANSLATE_NOOP("profile", "非法的数字")},
        {Error::IllegalEscapeSequence, QT_TRANSLATE_NOOP("profile", "无效的转义序列")},
        {Error::IllegalUTF8String, QT_TRANSLATE_NOOP("profile", "无效的 UTF-8 字符串")},
        {Error::UnterminatedString, QT_TRANSLATE_NOOP("profile", "字符串未结束")},
        {Error::MissingObject, QT_TRANSLATE_NOOP("profile", "逗号后缺少对象")},
        {Error::DeepNesting, QT_TRANSLATE_NOOP("profile", "嵌套过深")},
        {Error::DocumentTooLarge, QT_TRANSLATE_NOOP("profile", "文档过大")},
        {Error::GarbageAtEnd, QT_TRANSLATE_NOOP("profile", "文档末尾有多余内容")},
    };
    for (const auto &[code, text] : reasons) {
        if (error.error == code)
            return translated(text);
    }
    // An error code without a row above falls back to Qt's text.
    return error.errorString();
}

// Reads the keys of a profile's object, or stops at the first one that is wrong; every message
// names the key by its path ("outputs.PNP.min").
class Reader
{
public:
    // Empty means no refusal so far. Once set it stays, and ok() is false for the rest of the
    // reading.
    QString error;

    bool ok() const { return error.isEmpty(); }

    // The first reason is kept: reason is a text with %1 for the key (and %2 for what is wrong).
    bool refuse(const QString &key, const char *reason)
    {
        if (ok())
            error = translated(reason).arg(key);
        // The result is false in every case, so that a check can refuse and return in one
        // statement.
        return false;
    }
    bool refuse(const QString &key, const char *reason, const QString &detail)
    {
        // Both texts go through one arg() call, so a "%2" inside the key is kept as it stands and
        // not replaced by the detail.
        if (ok())
            error = translated(reason).arg(key, detail);
        return false;
    }

    // path is the prefix with its closing dot, or empty at the root: "outputs.PNP." and the key
    // "mn" are reported as "outputs.PNP.mn".
    bool onlyKnownKeys(const QJsonObject &object, const QString &path, const QStringList &keys)
    {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!keys.contains(it.key()))
                return refuse(
                    path + it.key(),
                    QT_TRANSLATE_NOOP("profile", "\"%1\" 不是配置文件的键；可用的键：%2。"),
                    keys.join(QStringLiteral(", ")));
        return true;
    }

    // A missing key and a refused value both give an empty optional; only ok() tells them apart.
    // The same holds for text() and flag().
    std::optional<int> whole(const QJsonObject &object, const QString &name, const QString &path)
    {
        const QJsonValue value = object.value(name);
        if (value.isUndefined())
            return std::nullopt;
        // 100.0 passes as 100, while 100.5 fails the floor test. The limit 0x7FFFFFFF is the
        // largest 32-bit int, so the conversion below cannot overflow.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number > 0x7FFFFFFF ||
            std::floor(number) != number) {
            refuse(path + name,
                   QT_TRANSLATE_NOOP("profile", "\"%1\" 必须是从 0 起的整数，不能是 %2。"),
                   jsonText(value));
            return std::nullopt;
        }
        return int(number);
    }

    std::optional<QString> text(const QJsonObject &object, const QString &name, const QString &path)
    {
        const QJsonValue value = object.value(name);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString()) {
            refuse(path + name, QT_TRANSLATE_NOOP("profile", "\"%1\" 必须是文本，不能是 %2。"),
                   jsonText(value));
            return std::nullopt;
        }
        return value.toString();
    }

    // Only JSON true and false pass; 0, 1 and the text "true" are refused.
    std::optional<bool> flag(const QJsonObject &object, const QString &name, const QString &path)
    {
        const QJsonValue value = object.value(name);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool()) {
            refuse(path + name,
                   QT_TRANSLATE_NOOP("profile", "\"%1\" 必须是 true 或 false，不能是 %2。"),
                   jsonText(value));
            return std::nullopt;
        }
        return value.toBool();
    }

    // A set the window's input checks would refuse is refused here with their reason.
    void judgeSet(const QString &key, const QString &words)
    {
        const QString refusal = refusalOf(words);
        if (!refusal.isEmpty())
            refuse(key, QT_TRANSLATE_NOOP("profile", "\"%1\" 被拒绝：%2"), refusal);
    }

    // Shared by "outputs" and the single outputs. It is only marked here, as refuse() does the
    // translation.
    static constexpr const char *mustBeAnObject =
        QT_TRANSLATE_NOOP("profile", "\"%1\" 必须是对象，不能是 %2。");

    // Fills setup key by key, so after a refusal it may be half filled; fromJson() then returns no
    // profile at all.
    void readOutput(int output, const QJsonValue &value, OutputSetup &setup)
    {
        const QString name = ConfirmedSetup::outputName(output);
        const QString path = QStringLiteral("outputs.") + name + QLatin1Char('.');
        if (!value.isObject()) {
            refuse(QStringLiteral("outputs.") + name, mustBeAnObject, jsonText(value));
            return;
        }
        const QJsonObject object = value.toObject();
        if (!onlyKnownKeys(object, path,
                           {QStringLiteral("on"), QStringLiteral("polarity"), QStringLiteral("min"),
                            QStringLiteral("max")}))
            return;
        setup.on = flag(object, QStringLiteral("on"), path);
        if (const std::optional<QString> polarity =
                text(object, QStringLiteral("polarity"), path)) {
            // Without the key the sense stays empty, which means unknown and not "same".
            if (*polarity == polarityWord(false) || *polarity == polarityWord(true))
                setup.inverse = *polarity == polarityWord(true);
            else
                refuse(path + QStringLiteral("polarity"),
                       QT_TRANSLATE_NOOP("profile",
                                         "\"%1\" 必须是 \"same\" 或 \"inverse\"，不能是 \"%2\"。"),
                       *polarity);
        }
        setup.min = whole(object, QStringLiteral("min"), path);
        setup.max = whole(object, QStringLiteral("max"), path);
        // After a refusal an empty min may stand for a bad value instead of a missing key, so the
        // pair is not judged.
        if (!ok())
            return;
        // One command sets both ends of a window, so a single end could not be applied.
        if (setup.min.has_value() != setup.max.has_value()) {
            refuse(QStringLiteral("outputs.") + name,
                   setup.min
                       ? QT_TRANSLATE_NOOP("profile",
                                           "\"%1\" 有 \"min\" 而没有 \"max\"：距离区间须有两端。")
                       : QT_TRANSLATE_NOOP("profile",
                                           "\"%1\" 有 \"max\" 而没有 \"min\"：距离区间须有两端。"));
            return;
        }
        // The file's key is "4-20mA" where the command word is "ma"; the same index picks both, so
        // outputWords must keep the order of ConfirmedSetup::Output.
        if (setup.windowKnown())
            judgeSet(QStringLiteral("outputs.") + name, QStringLiteral("window %1 %2 %3")
                                                            .arg(QLatin1String(outputWords[output]))
                                                            .arg(*setup.min)
                                                            .arg(*setup.max));
    }

    void readOutputs(const QJsonObject &root, ConfirmedSetup &setup)
    {
        // Without this key the outputs stay empty, which is a valid profile.
        const QJsonValue value = root.value(QStringLiteral("outputs"));
        if (value.isUndefined())
            return;
        if (!value.isObject()) {
            refuse(QStringLiteral("outputs"), mustBeAnObject, jsonText(value));
            return;
        }
        const QJsonObject outputs = value.toObject();
        QStringList names;
        for (int output = 0; output < ConfirmedSetup::outputCount; ++output)
            names << ConfirmedSetup::outputName(output);
        // Names are checked first, since the loop below looks up only the known ones and would
        // silently pass over a key such as "pnp" in lower case.
        for (auto it = outputs.begin(); it != outputs.end(); ++it)
            if (!names.contains(it.key())) {
                refuse(QStringLiteral("outputs.") + it.key(),
                       QT_TRANSLATE_NOOP("profile", "\"%1\" 不是输出；输出有：%2。"),
                       names.join(QStringLiteral(", ")));
                return;
            }
        for (int output = 0; output < ConfirmedSetup::outputCount && ok(); ++output) {
            const QJsonValue entry = outputs.value(names.at(output));
            if (!entry.isUndefined())
                readOutput(output, entry, setup.outputs[output]);
        }
    }
};

// Members in the order written; each value as its JSON text.
using Members = QVector<QPair<QString, QByteArray>>;

// QJsonDocument holds an array or an object but no single value, so the value is wrapped in an
// array and the brackets are cut off: ["same"] leaves "same" with its quotes, and Qt does the
// escaping.
QByteArray valueText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The separator stands between members only, because JSON allows no comma after the last one.
QByteArray membersText(const Members &members, const QByteArray &indent, const char *separator)
{
    QByteArrayList texts;
    for (const auto &[key, value] : members)
        texts << indent + valueText(key) + ": " + value;
    return texts.join(separator);
}

// {"on": true, "polarity": "same", "min": 100, "max": 2000} on one line.
QByteArray outputText(const OutputSetup &output)
{
    Members members;
    if (output.on)
        members << qMakePair(QStringLiteral("on"), valueText(*output.on));
    if (output.inverse)
        members << qMakePair(QStringLiteral("polarity"), valueText(polarityWord(*output.inverse)));
    // Written as a pair or left out, because readOutput() refuses a single end.
    if (output.windowKnown()) {
        members << qMakePair(QStringLiteral("min"), valueText(*output.min));
        members << qMakePair(QStringLiteral("max"), valueText(*output.max));
    }
    // Empty text instead of "{}" tells toJson() to leave the output out.
    return members.isEmpty() ? QByteArray() : "{" + membersText(members, {}, ", ") + "}";
}

} // namespace

QByteArray toJson(const Profile &profile)
{
    // Written in this order, one value a line, so that a person reads it as the header shows.
    const ConfirmedSetup &setup = profile.setup;
    // Both are written even for an empty setup, since fromJson() refuses a file without them.
    Members root{{QStringLiteral("format"), valueText(formatName)},
                 {QStringLiteral("version"), valueText(formatVersion)}};
    // An empty optional adds no key, and a missing key is read back as an empty optional, so
    // unknown values survive saving and loading.
    const auto add = [&root](const char *key, const auto &value) {
        if (value)
            root << qMakePair(QLatin1String(key), valueText(*value));
    };
    // savedAt and port are plain strings, so an empty one is turned into an empty optional that
    // add() skips.
    const auto unlessEmpty = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    add("savedAt", unlessEmpty(profile.savedAt));
    add("port", unlessEmpty(profile.port));
    add("serialNumber", setup.serialNumber);
    add("softwareVersion", setup.version);
    add("baudRate", setup.baudRate);
    add("divider", setup.divider);
    Members outputs;
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const QByteArray text = outputText(setup.outputs[output]);
        if (!text.isEmpty())
            outputs << qMakePair(ConfirmedSetup::outputName(output), text);
    }
    // With no known output the key is left out, which readOutputs() accepts.
    if (!outputs.isEmpty())
        root << qMakePair(QStringLiteral("outputs"),
                          "{\n" + membersText(outputs, "        ", ",\n") + "\n    }");
    return "{\n" + membersText(root, "    ", ",\n") + "\n}\n";
}

// The order of the checks matters: format and version are judged before the other keys, so a
// foreign or newer file is refused for what it is and not for a key unknown here.
Loaded fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt,
                QCoreApplication::translate("profile", "文件不是 JSON：%1（第 %2 个字符）。")
                    .arg(parseErrorText(parseError), QString::number(parseError.offset))};
    if (!document.isObject())
        return {std::nullopt,
                QCoreApplication::translate("profile", "文件不是配置文件：其中没有 JSON 对象。")};
    const QJsonObject root = document.object();

    const QJsonValue format = root.value(QStringLiteral("format"));
    if (format.isUndefined())
        return {std::nullopt, QCoreApplication::translate(
                                  "profile", "文件不是配置文件：缺少 \"format\"，应为 \"%1\"。")
                                  .arg(formatName)};
    // A format that is not text converts to an empty string and is refused here too, while
    // jsonText() shows the value the file really holds.
    if (format.toString() != formatName)
        return {std::nullopt, QCoreApplication::translate(
                                  "profile", "文件不是配置文件：\"format\" 为 %1，应为 \"%2\"。")
                                  .arg(jsonText(format), formatName)};
    Reader reader;
    // Tested apart because whole() accepts a missing key. After this test and ok(), version holds
    // a value and may be dereferenced.
    const QJsonValue versionValue = root.value(QStringLiteral("version"));
    if (versionValue.isUndefined())
        return {std::nullopt, QCoreApplication::translate(
                                  "profile", "缺少 \"version\"：配置文件须注明其格式的版本。")};
    const std::optional<int> version = reader.whole(root, QStringLiteral("version"), {});
    if (!reader.ok())
        return {std::nullopt, reader.error};
    if (*version > formatVersion)
        return {std::nullopt,
                QCoreApplication::translate(
                    "profile", "\"version\" 为 %1：配置文件比本程序新，本程序读取版本 %2。")
                    .arg(QString::number(*version), QString::number(formatVersion))};
    // Versions from 1 to formatVersion all go on to the same rules below.
    if (*version < 1)
        return {std::nullopt,
                QCoreApplication::translate("profile", "\"version\" 为 %1：版本从 1 开始。")
                    .arg(*version)};

    // The result is not needed: a refusal stays in reader, the reads that follow cannot replace
    // its reason, and ok() decides at the end.
    reader.onlyKnownKeys(
        root, {},
        {QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("savedAt"),
         QStringLiteral("port"), QStringLiteral("serialNumber"), QStringLiteral("softwareVersion"),
         QStringLiteral("baudRate"), QStringLiteral("divider"), QStringLiteral("outputs")});
    Profile profile;
    ConfirmedSetup &setup = profile.setup;
    profile.savedAt = reader.text(root, QStringLiteral("savedAt"), {}).value_or(QString());
    profile.port = reader.text(root, QStringLiteral("port"), {}).value_or(QString());
    setup.serialNumber = reader.whole(root, QStringLiteral("serialNumber"), {});
    // whole() lets values up to 2147483647 through. No set command exists here for the serial
    // number, so its range is tested directly instead of by judgeSet().
    if (setup.serialNumber && *setup.serialNumber > 0xFFFF)
        reader.refuse(QStringLiteral("serialNumber"),
                      QT_TRANSLATE_NOOP("profile", "\"%1\" 必须在 0 到 65535 之间，不能是 %2。"),
                      QString::number(*setup.serialNumber));
    setup.version = reader.text(root, QStringLiteral("softwareVersion"), {});
    setup.divider = reader.whole(root, QStringLiteral("divider"), {});
    // After an earlier refusal the input checks are skipped, as their reason would be dropped
    // anyway.
    if (setup.divider && reader.ok())
        reader.judgeSet(QStringLiteral("divider"),
                        QStringLiteral("divider %1").arg(*setup.divider));
    setup.baudRate = reader.whole(root, QStringLiteral("baudRate"), {});
    if (setup.baudRate && reader.ok())
        reader.judgeSet(QStringLiteral("baudRate"), QStringLiteral("baud %1").arg(*setup.baudRate));
    if (reader.ok())
        reader.readOutputs(root, setup);
    // All or nothing: one refused key discards the values already read.
    if (!reader.ok())
        return {std::nullopt, reader.error};
    return {profile, {}};
}

// A file that cannot be opened and a file with wrong content are reported alike: no profile, and
// the reason as text.
Loaded load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QCoreApplication::translate("profile", "无法读取 %1：%2。")
                                  .arg(path, file.errorString())};
    return fromJson(file.readAll());
}

namespace {
QString cannotWrite(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("profile", "无法写入 %1：%2。").arg(path, reason);
}
} // namespace

// Returns the reason for a failure, or empty text on success.
QString save(const QString &path, const Profile &profile)
{
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed write
    // leaves an earlier profile in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path, file.errorString());
    const QByteArray json = toJson(profile);
    // A short write skips commit(), and the destructor then discards the temporary file.
    if (file.write(json) != json.size() || !file.commit())
        return cannotWrite(path, file.errorString());
    return {};
}

// Gives one set for each known value and none for the rest, which the sensor keeps as they are. A
// divider, PNP on and a PNP window make three steps, in that order. The serial number and the
// version are never set.
QVector<deviceitems::Request> applySteps(const ConfirmedSetup &setup)
{
    using deviceitems::Verb;
    QVector<deviceitems::Request> steps;
    if (setup.divider)
        steps << item(Verb::Set, QStringLiteral("divider %1").arg(*setup.divider));
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const OutputSetup &out = setup.outputs[output];
        const QString word = QLatin1String(outputWords[output]);
        // Tests whether the state is known, not whether it is on: a known false still gives
        // "output pnp off".
        if (out.on)
            steps << item(Verb::Set,
                          QStringLiteral("output %1 %2")
                              .arg(word, *out.on ? QStringLiteral("on") : QStringLiteral("off")));
        if (out.inverse)
            steps << item(Verb::Set,
                          QStringLiteral("polarity %1 %2").arg(word, polarityWord(*out.inverse)));
        if (out.windowKnown())
            steps << item(Verb::Set,
                          QStringLiteral("window %1 %2 %3").arg(word).arg(*out.min).arg(*out.max));
    }
    // Last: from its answer on, the sensor talks at the new rate.
    if (setup.baudRate)
        steps << item(Verb::Set, QStringLiteral("baud %1").arg(*setup.baudRate));
    return steps;
}

// Asks for the divider, the serial number, the version and the three windows. The on/off state,
// the polarity and the baud rate are missing because the sensor does not report them; checkRows()
// marks those as NotReadable.
QVector<deviceitems::Request> readSteps()
{
    QVector<deviceitems::Request> steps;
    for (const char *words :
         {"divider", "serial", "version", "window ma", "window pnp", "window npn"})
        steps << item(deviceitems::Verb::Get, QLatin1String(words));
    return steps;
}

// The serial number and version rows are present in every result, with empty text for an unknown
// value; each other row appears only for a value that expected holds.
QVector<CheckRow> checkRows(const ConfirmedSetup &expected, const ConfirmedSetup &read,
                            const ConfirmedSetup &setInThisLink)
{
    using Verdict = CheckRow::Verdict;
    QVector<CheckRow> rows;
    // An unknown value becomes empty text, which notReadable() takes as not set in this link.
    const auto optionalText = [](const auto &value, const auto &toText) {
        return value ? toText(*value) : QString();
    };
    const auto serialText = [](int number) {
        return acknowledgements::serialNumberText(number);
    };
    const auto plain = [](const QString &text) {
        return text;
    };
    rows << CheckRow{QStringLiteral("serial number"),
                     optionalText(expected.serialNumber, serialText),
                     optionalText(read.serialNumber, serialText), Verdict::Shown};
    rows << CheckRow{QStringLiteral("software version"), optionalText(expected.version, plain),
                     optionalText(read.version, plain), Verdict::Shown};

    // A readable value: passed when read and equal, failed when read and not, else unanswered.
    const auto judged = [&rows](const QString &item, const QString &expectedText,
                                const std::optional<QString> &readText) {
        // With "100 - 2000" expected, the same text read passes, "100 - 1999" fails, and an empty
        // optional gives NoAnswer.
        const Verdict verdict = !readText                   ? Verdict::NoAnswer
                                : *readText == expectedText ? Verdict::Pass
                                                            : Verdict::Fail;
        rows << CheckRow{item, expectedText, readText.value_or(QString()), verdict};
    };
    const auto onText = [](bool on) {
        return on ? QStringLiteral("on") : QStringLiteral("off");
    };
    // Never judged: what was set in this link, if anything, is shown as such.
    const auto notReadable = [&rows](const QString &item, const QString &expectedText,
                                     const QString &setText) {
        // The last member is true only when setText holds something, which separates a value set
        // in this link from an unknown one.
        rows << CheckRow{item, expectedText, setText, Verdict::NotReadable, !setText.isEmpty()};
    };
    if (expected.divider)
        judged(QStringLiteral("divider"), QString::number(*expected.divider),
               read.divider ? std::optional<QString>(QString::number(*read.divider))
                            : std::nullopt);
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const QString name = ConfirmedSetup::outputName(output);
        // want decides which rows exist, got supplies the window read back, and set supplies the
        // on/off state and polarity.
        const OutputSetup &want = expected.outputs[output];
        const OutputSetup &got = read.outputs[output];
        const OutputSetup &set = setInThisLink.outputs[output];
        if (want.on)
            notReadable(QStringLiteral("on/off ") + name, onText(*want.on),
                        optionalText(set.on, onText));
        if (want.inverse)
            notReadable(QStringLiteral("polarity ") + name, polarityWord(*want.inverse),
                        optionalText(set.inverse, polarityWord));
        if (want.windowKnown())
            judged(QStringLiteral("window ") + name, windowText(*want.min, *want.max),
                   got.windowKnown() ? std::optional<QString>(windowText(*got.min, *got.max))
                                     : std::nullopt);
    }
    if (expected.baudRate)
        notReadable(
            QStringLiteral("baud rate"), QString::number(*expected.baudRate),
            optionalText(setInThisLink.baudRate, [](int rate) { return QString::number(rate); }));
    return rows;
}

// Rows that are Shown or NotReadable do not count against the check, so a profile holding only
// on/off states passes, and so does an empty list. A missing answer counts as much as a wrong
// value.
bool checkPassed(const QVector<CheckRow> &rows)
{
    for (const CheckRow &row : rows)
        if (row.verdict == CheckRow::Verdict::Fail || row.verdict == CheckRow::Verdict::NoAnswer)
            return false;
    return true;
}

QString verdictText(CheckRow::Verdict verdict)
{
    switch (verdict) {
    case CheckRow::Verdict::Pass:
        return QStringLiteral("pass");
    case CheckRow::Verdict::Fail:
        return QStringLiteral("FAIL");
    case CheckRow::Verdict::NoAnswer:
        return QStringLiteral("no answer");
    case CheckRow::Verdict::NotReadable:
        return QStringLiteral("not readable");
    case CheckRow::Verdict::Shown:
        return QStringLiteral("not judged");
    }
    // Reached only by a value outside the enum. Leaving out a default case lets compilers warn
    // when a new verdict has no text.
    return {};
}

} // namespace profile
