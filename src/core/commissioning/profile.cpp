#include "commissioning/profile.h"

#include "device/acknowledgements.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace profile {

namespace {

const QString formatName = QStringLiteral("lx40k-profile");

// The words `lx40k set` and `get` give each output.
const char *const outputWords[] = {"ma", "pnp", "npn"};

QString polarityWord(bool inverse)
{
    return inverse ? QStringLiteral("inverse") : QStringLiteral("same");
}

QString windowText(int min, int max)
{
    return QStringLiteral("%1 - %2").arg(min).arg(max);
}

deviceitems::Request item(deviceitems::Verb verb, const QString &words)
{
    // Every text given here names an item: a miss is a mistake in this file.
    const deviceitems::Parsed parsed = deviceitems::parse(verb, words.split(QLatin1Char(' ')));
    Q_ASSERT(parsed.request);
    return *parsed.request;
}

// The reason the window's input checks give for refusing a set, or empty text.
QString refusalOf(const QString &words)
{
    return deviceitems::prepare(item(deviceitems::Verb::Set, words)).refusal;
}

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
    return QString::number(value.toDouble(), 'g', 17);
}

// Reads the keys of a profile's object, or stops at the first one that is wrong; every message
// names the key by its path ("outputs.PNP.min").
class Reader
{
public:
    QString error;

    bool ok() const { return error.isEmpty(); }

    bool refuse(const QString &key, const QString &reason)
    {
        if (ok())
            error = QStringLiteral("\"%1\" %2").arg(key, reason);
        return false;
    }

    bool onlyKnownKeys(const QJsonObject &object, const QString &path, const QStringList &keys)
    {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!keys.contains(it.key()))
                return refuse(path + it.key(),
                              QStringLiteral("is not a key of a profile here; the keys are %1.")
                                  .arg(keys.join(QStringLiteral(", "))));
        return true;
    }

    std::optional<int> whole(const QJsonObject &object, const QString &name, const QString &path)
    {
        const QJsonValue value = object.value(name);
        if (value.isUndefined())
            return std::nullopt;
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number > 0x7FFFFFFF ||
            std::floor(number) != number) {
            refuse(path + name,
                   QStringLiteral("must be a whole number from 0, not %1.").arg(jsonText(value)));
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
            refuse(path + name, QStringLiteral("must be text, not %1.").arg(jsonText(value)));
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<bool> flag(const QJsonObject &object, const QString &name, const QString &path)
    {
        const QJsonValue value = object.value(name);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool()) {
            refuse(path + name,
                   QStringLiteral("must be true or false, not %1.").arg(jsonText(value)));
            return std::nullopt;
        }
        return value.toBool();
    }

    // A set the window's input checks would refuse is refused here with their reason.
    void judgeSet(const QString &key, const QString &words)
    {
        const QString refusal = refusalOf(words);
        if (!refusal.isEmpty())
            refuse(key, QStringLiteral("is refused: %1").arg(refusal));
    }

    void readOutput(int output, const QJsonValue &value, OutputSetup &setup)
    {
        const QString name = ConfirmedSetup::outputName(output);
        const QString path = QStringLiteral("outputs.") + name + QLatin1Char('.');
        if (!value.isObject()) {
            refuse(QStringLiteral("outputs.") + name,
                   QStringLiteral("must be an object, not %1.").arg(jsonText(value)));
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
            if (*polarity == polarityWord(false) || *polarity == polarityWord(true))
                setup.inverse = *polarity == polarityWord(true);
            else
                refuse(
                    path + QStringLiteral("polarity"),
                    QStringLiteral("must be \"same\" or \"inverse\", not \"%1\".").arg(*polarity));
        }
        setup.min = whole(object, QStringLiteral("min"), path);
        setup.max = whole(object, QStringLiteral("max"), path);
        if (!ok())
            return;
        if (setup.min.has_value() != setup.max.has_value()) {
            const bool hasMin = setup.min.has_value();
            refuse(QStringLiteral("outputs.") + name,
                   QStringLiteral("has \"%1\" without \"%2\": a window needs both ends.")
                       .arg(hasMin ? QStringLiteral("min") : QStringLiteral("max"),
                            hasMin ? QStringLiteral("max") : QStringLiteral("min")));
            return;
        }
        if (setup.windowKnown())
            judgeSet(QStringLiteral("outputs.") + name, QStringLiteral("window %1 %2 %3")
                                                            .arg(QLatin1String(outputWords[output]))
                                                            .arg(*setup.min)
                                                            .arg(*setup.max));
    }

    void readOutputs(const QJsonObject &root, ConfirmedSetup &setup)
    {
        const QJsonValue value = root.value(QStringLiteral("outputs"));
        if (value.isUndefined())
            return;
        if (!value.isObject()) {
            refuse(QStringLiteral("outputs"),
                   QStringLiteral("must be an object, not %1.").arg(jsonText(value)));
            return;
        }
        const QJsonObject outputs = value.toObject();
        QStringList names;
        for (int output = 0; output < ConfirmedSetup::outputCount; ++output)
            names << ConfirmedSetup::outputName(output);
        for (auto it = outputs.begin(); it != outputs.end(); ++it)
            if (!names.contains(it.key())) {
                refuse(QStringLiteral("outputs.") + it.key(),
                       QStringLiteral("is not an output; the outputs are %1.")
                           .arg(names.join(QStringLiteral(", "))));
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

QByteArray valueText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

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
    if (output.windowKnown()) {
        members << qMakePair(QStringLiteral("min"), valueText(*output.min));
        members << qMakePair(QStringLiteral("max"), valueText(*output.max));
    }
    return members.isEmpty() ? QByteArray() : "{" + membersText(members, {}, ", ") + "}";
}

} // namespace

QByteArray toJson(const Profile &profile)
{
    // Written in this order, one value a line, so that a person reads it as the header shows.
    const ConfirmedSetup &setup = profile.setup;
    Members root{{QStringLiteral("format"), valueText(formatName)},
                 {QStringLiteral("version"), valueText(formatVersion)}};
    const auto add = [&root](const char *key, const auto &value) {
        if (value)
            root << qMakePair(QLatin1String(key), valueText(*value));
    };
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
    if (!outputs.isEmpty())
        root << qMakePair(QStringLiteral("outputs"),
                          "{\n" + membersText(outputs, "        ", ",\n") + "\n    }");
    return "{\n" + membersText(root, "    ", ",\n") + "\n}\n";
}

Loaded fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("The file is not JSON: %1 at character %2.")
                                  .arg(parseError.errorString())
                                  .arg(parseError.offset)};
    if (!document.isObject())
        return {std::nullopt,
                QStringLiteral("The file is not a profile: it holds no JSON object.")};
    const QJsonObject root = document.object();

    const QJsonValue format = root.value(QStringLiteral("format"));
    if (format.toString() != formatName)
        return {std::nullopt,
                QStringLiteral("The file is not a profile: \"format\" is %1, not "
                               "\"%2\".")
                    .arg(format.isUndefined() ? QStringLiteral("missing") : jsonText(format),
                         formatName)};
    Reader reader;
    const QJsonValue versionValue = root.value(QStringLiteral("version"));
    if (versionValue.isUndefined())
        return {std::nullopt, QStringLiteral("\"version\" is missing: a profile says which "
                                             "version of the format it is.")};
    const std::optional<int> version = reader.whole(root, QStringLiteral("version"), {});
    if (!reader.ok())
        return {std::nullopt, reader.error};
    if (*version > formatVersion)
        return {std::nullopt,
                QStringLiteral("\"version\" is %1: the profile is newer than this program, which "
                               "reads version %2.")
                    .arg(*version)
                    .arg(formatVersion)};
    if (*version < 1)
        return {std::nullopt,
                QStringLiteral("\"version\" is %1: versions start at 1.").arg(*version)};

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
    if (setup.serialNumber && *setup.serialNumber > 0xFFFF)
        reader.refuse(QStringLiteral("serialNumber"),
                      QStringLiteral("must be from 0 to 65535, not %1.").arg(*setup.serialNumber));
    setup.version = reader.text(root, QStringLiteral("softwareVersion"), {});
    setup.divider = reader.whole(root, QStringLiteral("divider"), {});
    if (setup.divider && reader.ok())
        reader.judgeSet(QStringLiteral("divider"),
                        QStringLiteral("divider %1").arg(*setup.divider));
    setup.baudRate = reader.whole(root, QStringLiteral("baudRate"), {});
    if (setup.baudRate && reader.ok())
        reader.judgeSet(QStringLiteral("baudRate"), QStringLiteral("baud %1").arg(*setup.baudRate));
    if (reader.ok())
        reader.readOutputs(root, setup);
    if (!reader.ok())
        return {std::nullopt, reader.error};
    return {profile, {}};
}

Loaded load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString())};
    return fromJson(file.readAll());
}

QString save(const QString &path, const Profile &profile)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2.").arg(path, file.errorString());
    const QByteArray json = toJson(profile);
    if (file.write(json) != json.size() || !file.commit())
        return QStringLiteral("Cannot write %1: %2.").arg(path, file.errorString());
    return {};
}

QVector<deviceitems::Request> applySteps(const ConfirmedSetup &setup)
{
    using deviceitems::Verb;
    QVector<deviceitems::Request> steps;
    if (setup.divider)
        steps << item(Verb::Set, QStringLiteral("divider %1").arg(*setup.divider));
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const OutputSetup &out = setup.outputs[output];
        const QString word = QLatin1String(outputWords[output]);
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

QVector<deviceitems::Request> readSteps()
{
    QVector<deviceitems::Request> steps;
    for (const char *words :
         {"divider", "serial", "version", "window ma", "window pnp", "window npn"})
        steps << item(deviceitems::Verb::Get, QLatin1String(words));
    return steps;
}

QVector<CheckRow> checkRows(const ConfirmedSetup &expected, const ConfirmedSetup &read)
{
    using Verdict = CheckRow::Verdict;
    QVector<CheckRow> rows;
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
        const Verdict verdict = !readText                   ? Verdict::NoAnswer
                                : *readText == expectedText ? Verdict::Pass
                                                            : Verdict::Fail;
        rows << CheckRow{item, expectedText, readText.value_or(QString()), verdict};
    };
    const auto onText = [](bool on) {
        return on ? QStringLiteral("on") : QStringLiteral("off");
    };
    if (expected.divider)
        judged(QStringLiteral("divider"), QString::number(*expected.divider),
               read.divider ? std::optional<QString>(QString::number(*read.divider))
                            : std::nullopt);
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const QString name = ConfirmedSetup::outputName(output);
        const OutputSetup &want = expected.outputs[output];
        const OutputSetup &got = read.outputs[output];
        // Shown as set in this link when it was; never judged.
        if (want.on)
            rows << CheckRow{QStringLiteral("on/off ") + name, onText(*want.on),
                             optionalText(got.on, onText), Verdict::NotReadable};
        if (want.inverse)
            rows << CheckRow{QStringLiteral("polarity ") + name, polarityWord(*want.inverse),
                             optionalText(got.inverse, polarityWord), Verdict::NotReadable};
        if (want.windowKnown())
            judged(QStringLiteral("window ") + name, windowText(*want.min, *want.max),
                   got.windowKnown() ? std::optional<QString>(windowText(*got.min, *got.max))
                                     : std::nullopt);
    }
    if (expected.baudRate)
        rows << CheckRow{
            QStringLiteral("baud rate"), QString::number(*expected.baudRate),
            optionalText(read.baudRate, [](int rate) { return QString::number(rate); }),
            Verdict::NotReadable};
    return rows;
}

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
    return {};
}

} // namespace profile
