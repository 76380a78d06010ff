/*
 * Puts requests, step results and check rows into the operator's words. A request is recognised by
 * the object name of its button: controlOf() splits off the output's prefix, and what remains
 * selects the text in step() or the decoding in valueRead(). This lets one table row serve all
 * three outputs. Words for check rows are taken from checkwords, and unconfirmed() names the gaps
 * in a setup. Nothing here keeps state.
 */
#include "commissioning/commissioningtexts.h"

#include "device/acknowledgements.h"
#include "report/checkwords.h"

#include <QLatin1String>

#include <iterator>

namespace {

using End = CommandSequence::StepResult::End;

// A step's text by its button's object name, the output's prefix taken off ("mA", "PNP", "NPN"):
// %1 is the output's name for an output's step; the values the step sends follow.
struct StepText
{
    // Compared exactly, case included, with the name left after the prefix is removed.
    const char *control;
    // The source text, only marked for translation; translated() looks it up when it is used.
    const char *text;
};

// Placeholders must match what step() fills in: first the output's name, if there is one, then the
// values of the step's payload. A button without a row here is shown by its request's item
// instead.
constexpr StepText stepTexts[] = {
    {"frequenceGetBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "分频因子")},
    {"readSerialNumberBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "序列号")},
    {"versionReadBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "软件版本号")},
    {"ZoomReadBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "%1距离区间")},
    {"setBaudRateBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "波特率 %1")},
    {"frequenceSetBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "分频因子 %1")},
    {"SetOpenBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "%1输出打开")},
    {"SetCloseBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "%1输出关闭")},
    {"ZoomPostiveBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "%1距离区间同向")},
    {"ZoomInverBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "%1距离区间反向")},
    {"ZoomSetBtn", QT_TRANSLATE_NOOP("CommissioningTexts", "%1距离区间 [ %2 ] - [ %3 ]CM")},
};

// Ties a button name's prefix to the output's index in ConfirmedSetup.
struct OutputPrefix
{
    const char *prefix;
    int output;
};
constexpr OutputPrefix outputPrefixes[] = {
    {"mA", ConfirmedSetup::MA}, {"PNP", ConfirmedSetup::PNP}, {"NPN", ConfirmedSetup::NPN}};

struct Control
{
    QString rest;   // the object name without the output's prefix
    QString output; // the output's name; empty for the sensor's own items
};

// "PNPZoomSetBtn" gives the rest "ZoomSetBtn" and the name of the PNP output; "setBaudRateBtn" has
// no prefix and comes back whole with an empty output. A request without a command gives two empty
// texts.
Control controlOf(const deviceitems::Request &request)
{
    const QString control =
        request.command ? QLatin1String(request.command->control) : QLatin1String();
    for (const OutputPrefix &prefix : outputPrefixes) {
        const QLatin1String name(prefix.prefix);
        if (control.startsWith(name))
            return {control.mid(name.size()), ConfirmedSetup::outputName(prefix.output)};
    }
    return {control, QString()};
}

// The context has to be the one used in QT_TRANSLATE_NOOP above, or the lookup finds nothing and
// returns the source text.
QString translated(const char *text)
{
    return QCoreApplication::translate("CommissioningTexts", text);
}

} // namespace

QString CommissioningTexts::step(const deviceitems::Request &request)
{
    const Control control = controlOf(request);
    const auto row =
        std::find_if(std::begin(stepTexts), std::end(stepTexts), [&](const StepText &text) {
            return control.rest == QLatin1String(text.control);
        });
    // Also covers a request without a command: its empty name matches no row, so the command is
    // not dereferenced below.
    if (row == std::end(stepTexts))
        return request.item;
    QString text = translated(row->text);
    // arg() replaces the lowest number still present, so the output must go in first. For a window
    // from 10 to 50 the name takes %1, then 10 and 50 take %2 and %3. Without an output, %1 is
    // left for the value itself.
    if (!control.output.isEmpty())
        text = text.arg(control.output);
    switch (request.command->payload) {
    case devicecommands::Payload::BaudRate:
        return text.arg(request.input.baudRateText);
    case devicecommands::Payload::Divider:
        return text.arg(request.input.divider);
    case devicecommands::Payload::Window:
        return text.arg(request.input.minText, request.input.maxText);
    // These payloads add no value to the text, which is complete as it stands.
    case devicecommands::Payload::Word:
    case devicecommands::Payload::Filler:
        break;
    }
    return text;
}

// Decodes the answer's data according to the button that asked for it: words 10 and 50 of a window
// read as "[ 10 ] - [ 50 ]CM". A request that is not one of the four reads gives an empty text.
QString CommissioningTexts::valueRead(const deviceitems::Request &request, const QString &data)
{
    using namespace acknowledgements;
    const QString rest = controlOf(request).rest;
    if (rest == QLatin1String("frequenceGetBtn"))
        return QString::number(firstWord(data));
    if (rest == QLatin1String("readSerialNumberBtn"))
        return serialNumberText(firstWord(data));
    if (rest == QLatin1String("versionReadBtn"))
        return versionText(data);
    if (rest == QLatin1String("ZoomReadBtn"))
        return QStringLiteral("[ %1 ] - [ %2 ]CM").arg(firstWord(data)).arg(secondWord(data));
    return QString();
}

// A confirmed step has no failure and gives an empty text. NotRun leaves the switch and takes the
// last return.
QString CommissioningTexts::failure(const CommandSequence::StepResult &result)
{
    switch (result.end) {
    case End::Confirmed:
        return QString();
    case End::Refused:
        return tr("传感器拒绝（应答 %1）").arg(result.data);
    case End::NoAnswer:
        return tr("无应答");
    case End::BadInput:
        return tr("输入被拒绝：%1").arg(result.refusal);
    case End::NotRun:
        break;
    }
    return tr("未执行");
}

QString CommissioningTexts::verdict(profile::CheckRow::Verdict verdict)
{
    return checkwords::verdict(verdict);
}

QString CommissioningTexts::checkItem(const QString &item)
{
    return checkwords::item(item);
}

QString CommissioningTexts::checkValue(const QString &value)
{
    return checkwords::value(value);
}

QString CommissioningTexts::checkRead(const profile::CheckRow &row)
{
    return checkwords::read(row);
}

// Lists the sensor's own items first, then switch, polarity and window for each output in index
// order. An empty list means the setup is complete.
QStringList CommissioningTexts::unconfirmed(const ConfirmedSetup &setup)
{
    QStringList missing;
    const std::pair<bool, QString> sensorItems[] = {
        {setup.baudRate.has_value(), tr("波特率")},
        {setup.divider.has_value(), tr("分频因子")},
        {setup.serialNumber.has_value(), tr("序列号")},
        {setup.version.has_value(), tr("软件版本号")},
    };
    for (const auto &[known, name] : sensorItems) {
        if (!known)
            missing << name;
    }
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const OutputSetup &values = setup.outputs[std::size_t(output)];
        const QString name = ConfirmedSetup::outputName(output);
        // Asks whether a value is known, not what it is: an output confirmed as off is not
        // missing. The window counts as one item.
        const std::pair<bool, QString> outputItems[] = {
            {values.on.has_value(), tr("%1 开关").arg(name)},
            {values.inverse.has_value(), tr("%1 极性").arg(name)},
            {values.windowKnown(), tr("%1 距离区间").arg(name)},
        };
        for (const auto &[known, text] : outputItems) {
            if (!known)
                missing << text;
        }
    }
    return missing;
}
