/*
 * Finds, builds and reads the device controls of a form. One list of members and object names
 * serves both finding and building, so widgets made here are found again by the same names.
 * Reading turns the controls into a comparable state, in which a control missing from the form is
 * tolerated.
 */
#include "deviceform.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// Calls visit(member, objectName) for every control of the device part, with the object name
// it has on the form.
template <typename Visit> void forEachDeviceControl(DevicePanel::Controls &controls, Visit visit)
{
    visit(controls.setBaudRateBox, QStringLiteral("setBaudRateBox"));
    visit(controls.frequenceBox, QStringLiteral("frequenceBox"));
    visit(controls.frequenceLabel, QStringLiteral("frequenceLabel"));
    visit(controls.serialNumber, QStringLiteral("serialNumber"));
    visit(controls.softwareVersion, QStringLiteral("softwareVersion"));
    // The pairs hold pointers, so visit writes into the caller's controls and not into copies.
    for (auto [output, prefix] : {std::pair(&controls.mA, "mA"), std::pair(&controls.PNP, "PNP"),
                                  std::pair(&controls.NPN, "NPN")}) {
        // A structured binding cannot be captured directly in C++17, hence the capture with an
        // initialiser. "mA" and "ZoomSetBtn" give "mAZoomSetBtn".
        const auto named = [prefix = QLatin1String(prefix)](const char *suffix) {
            return prefix + QLatin1String(suffix);
        };
        visit(output->zoomInverBtn, named("ZoomInverBtn"));
        visit(output->zoomPostiveBtn, named("ZoomPostiveBtn"));
        visit(output->zoomSetBtn, named("ZoomSetBtn"));
        visit(output->zoomReadBtn, named("ZoomReadBtn"));
        visit(output->minSetBox, named("MinSetBox"));
        visit(output->maxSetBox, named("MaxSetBox"));
        visit(output->minSetLabel, named("MinSetLabel"));
        visit(output->maxSetLabel, named("MaxSetLabel"));
    }
}

// Inside the visitors decltype(control) is a reference to a pointer, such as QComboBox *&; decay
// drops the reference and remove_pointer leaves QComboBox.
template <typename Control> using ControlType = std::remove_pointer_t<std::decay_t<Control>>;

// The pointers lead into controls, so the list must not outlive it. The order here is the order of
// the names in DeviceFormState::enabled.
const QList<std::pair<QString, const OutputControls *>>
outputsOf(const DevicePanel::Controls &controls)
{
    return {{QStringLiteral("mA"), &controls.mA},
            {QStringLiteral("PNP"), &controls.PNP},
            {QStringLiteral("NPN"), &controls.NPN}};
}

} // namespace

DevicePanel::Controls deviceControlsOf(const QWidget &form)
{
    DevicePanel::Controls controls;
    forEachDeviceControl(controls, [&form](auto *&control, const QString &name) {
        // The search covers all descendants and needs both type and name to match; otherwise the
        // member becomes null.
        control = form.findChild<ControlType<decltype(control)> *>(name);
    });
    return controls;
}

DevicePanel::Controls createDeviceControls(QWidget *parent)
{
    DevicePanel::Controls controls;
    forEachDeviceControl(controls, [parent](auto *&control, const QString &name) {
        // The parent owns the widget and deletes it; the returned Controls only point to it.
        control = new ControlType<decltype(control)>(parent);
        control->setObjectName(name);
    });
    // The first item added to an empty combo box becomes the current one, so the form starts at
    // 9600.
    for (const char *rate :
         {"9600", "19200", "38400", "115200", "230400", "256000", "460800", "921600"})
        controls.setBaudRateBox->addItem(QLatin1String(rate));
    // The boxes take more than the commands accept: the handlers check the ranges.
    controls.frequenceBox->setRange(0, 100000);
    // Set after the range: a spin box goes up to 99 by default and would cut 999 down to that.
    controls.frequenceBox->setValue(999);
    for (QLabel *label : {controls.frequenceLabel, controls.serialNumber, controls.softwareVersion})
        label->setText(QStringLiteral("-"));
    for (const auto &[name, output] : outputsOf(controls)) {
        output->minSetBox->setRange(0, 100000);
        output->maxSetBox->setRange(0, 100000);
        output->minSetLabel->setText(QStringLiteral("Min"));
        output->maxSetLabel->setText(QStringLiteral("Max"));
    }
    return controls;
}

DeviceFormState deviceFormState(const DevicePanel::Controls &controls)
{
    DeviceFormState state;
    QStringList groups;
    QList<const QLabel *> labels = {controls.serialNumber, controls.frequenceLabel,
                                    controls.softwareVersion};
    for (const auto &[name, output] : outputsOf(controls)) {
        const QList<QWidget *> windowControls = output->windowControls();
        // A missing control counts as not enabled, so it keeps its output from showing as whole.
        // With six controls, six enabled give "mA", three give "mA-partly" and none leave the
        // output out.
        const auto enabled =
            std::count_if(windowControls.begin(), windowControls.end(),
                          [](const QWidget *control) { return control && control->isEnabled(); });
        if (enabled == windowControls.size())
            groups << name;
        else if (enabled > 0)
            groups << name + QLatin1String("-partly");
        labels << output->minSetLabel << output->maxSetLabel;
    }
    state.enabled = groups.join(QLatin1Char(' '));
    // A label missing from the form gets no entry, so such a state differs from one where the
    // label is there but empty.
    for (const QLabel *label : labels)
        if (label)
            state.labels[label->objectName()] = label->text();
    return state;
}

DeviceFormState deviceFormState(const QWidget &form)
{
    return deviceFormState(deviceControlsOf(form));
}

QMap<QString, QString> pairs(const QString &text)
{
    QMap<QString, QString> map;
    // Empty parts are skipped, so a closing semicolon adds no entry. When a key comes twice, the
    // later value wins.
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first equals sign splits: "a=b=c" gives key "a" and value "b=c". Without one
        // the index is -1, and the whole item becomes both key and value.
        const int eq = item.indexOf(QLatin1Char('='));
        map.insert(item.left(eq), item.mid(eq + 1));
    }
    return map;
}
