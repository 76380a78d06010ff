#pragma once

#include <QMap>
#include <QString>

class QWidget;

// What the device answers change on the main form: which outputs' window controls are enabled
// and the texts of the read-back labels.
struct DeviceFormState
{
    // Outputs whose six window controls are all enabled, "mA PNP NPN" in this order; an output
    // with only some of them enabled shows as "<output>-partly".
    QString enabled;
    QMap<QString, QString> labels;

    bool operator==(const DeviceFormState &other) const
    {
        return enabled == other.enabled && labels == other.labels;
    }
};

DeviceFormState deviceFormState(const QWidget &window);
