#include "commissioning/confirmedsetup.h"

// To be filled in: the answers' effects.

bool OutputSetup::operator==(const OutputSetup &other) const
{
    return on == other.on && inverse == other.inverse && min == other.min && max == other.max;
}

bool ConfirmedSetup::noteAnswer(const QString &sentText, int code, const QString &data)
{
    Q_UNUSED(sentText);
    Q_UNUSED(code);
    Q_UNUSED(data);
    return false;
}

bool ConfirmedSetup::isEmpty() const
{
    return *this == ConfirmedSetup();
}

bool ConfirmedSetup::operator==(const ConfirmedSetup &other) const
{
    return baudRate == other.baudRate && divider == other.divider &&
           serialNumber == other.serialNumber && version == other.version &&
           outputs == other.outputs;
}

QString ConfirmedSetup::outputName(int output)
{
    static const char *const names[] = {"4-20mA", "PNP", "NPN"};
    return QString::fromLatin1(names[output]);
}
