#include "commissioning/profile.h"

// To be filled in.
namespace profile {

QByteArray toJson(const Profile &)
{
    return {};
}

Loaded fromJson(const QByteArray &)
{
    return {std::nullopt, QStringLiteral("not yet")};
}

Loaded load(const QString &)
{
    return {std::nullopt, QStringLiteral("not yet")};
}

QString save(const QString &, const Profile &)
{
    return QStringLiteral("not yet");
}

QVector<deviceitems::Request> applySteps(const ConfirmedSetup &)
{
    return {};
}

QVector<deviceitems::Request> readSteps()
{
    return {};
}

QVector<CheckRow> checkRows(const ConfirmedSetup &, const ConfirmedSetup &)
{
    return {};
}

bool checkPassed(const QVector<CheckRow> &)
{
    return false;
}

QString verdictText(CheckRow::Verdict)
{
    return {};
}

} // namespace profile
