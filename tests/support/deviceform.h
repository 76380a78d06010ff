#pragma once

#include "device/devicepanel.h"

#include <QMap>
#include <QString>

class QWidget;

// "key=value;key=value" as a map, for the tables of the device suites.
QMap<QString, QString> pairs(const QString &text);

// The device part's controls of a form (the main window, or the widgets below), found by their
// object names on the form.
DevicePanel::Controls deviceControlsOf(const QWidget &form);

// Real widgets standing in for the device part of the main form, children of parent: the
// form's object names, the eight sensor baud rates, spin box ranges and start values, and the
// labels' first texts. Everything starts enabled.
DevicePanel::Controls createDeviceControls(QWidget *parent);

// What the device answers change on a form: which outputs' window controls are enabled and the
// texts of the read-back labels.
struct DeviceFormState
{
    // Outputs whose six window controls are all enabled, "mA PNP NPN" in this order; an output
    // with only some of them enabled shows as "<output>-partly".
    QString enabled;
    // By the labels' object names.
    QMap<QString, QString> labels;

    bool operator==(const DeviceFormState &other) const
    {
        return enabled == other.enabled && labels == other.labels;
    }
};

DeviceFormState deviceFormState(const DevicePanel::Controls &controls);
DeviceFormState deviceFormState(const QWidget &form);
