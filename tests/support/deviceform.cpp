#include "deviceform.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace {

const char *const readBackLabels[] = {"serialNumber",   "frequenceLabel", "softwareVersion",
                                      "mAMinSetLabel",  "mAMaxSetLabel",  "PNPMinSetLabel",
                                      "PNPMaxSetLabel", "NPNMinSetLabel", "NPNMaxSetLabel"};

const char *const zoomControlSuffixes[] = {"ZoomInverBtn", "ZoomPostiveBtn", "ZoomSetBtn",
                                           "ZoomReadBtn",  "MinSetBox",      "MaxSetBox"};

} // namespace

DeviceFormState deviceFormState(const QWidget &window)
{
    DeviceFormState state;
    QStringList groups;
    for (const char *output : {"mA", "PNP", "NPN"}) {
        int enabled = 0;
        for (const char *suffix : zoomControlSuffixes) {
            const QString name = QLatin1String(output) + QLatin1String(suffix);
            const QWidget *control = window.findChild<QWidget *>(name);
            enabled += control && control->isEnabled();
        }
        if (enabled == 6)
            groups << QLatin1String(output);
        else if (enabled > 0)
            groups << QLatin1String(output) + QLatin1String("-partly");
    }
    state.enabled = groups.join(QLatin1Char(' '));
    for (const char *name : readBackLabels) {
        const QLabel *label = window.findChild<QLabel *>(QLatin1String(name));
        state.labels[QLatin1String(name)] = label ? label->text() : QStringLiteral("<missing>");
    }
    return state;
}
