#pragma once

#include "commissioning/commandsequence.h"
#include "commissioning/confirmedsetup.h"
#include "commissioning/profile.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What the commissioning boxes and the check dialog say about the sensor's items, in the
// operator's language: a step as the form's buttons name it, the value a read brought as the
// labels show it, how a step ended, a check's verdict.
class CommissioningTexts
{
    Q_DECLARE_TR_FUNCTIONS(CommissioningTexts)

public:
    // "分频因子", "PNP距离区间 [ 100 ] - [ 2000 ]CM", "波特率 921600", ...
    static QString step(const deviceitems::Request &request);
    // The value of a read's answer as the read-back labels show it ("999", "S00042", "1.2",
    // "[ 0 ] - [ 20500 ]CM"); empty for a set.
    static QString valueRead(const deviceitems::Request &request, const QString &data);
    // Why a step did not go through; empty for a confirmed one.
    static QString failure(const CommandSequence::StepResult &result);
    static QString verdict(profile::CheckRow::Verdict verdict);
    // A check row's item and values as the core names them ("window PNP", "inverse"), in the
    // operator's language.
    static QString checkItem(const QString &item);
    static QString checkValue(const QString &value);
    // The row's read column, marked when the value was set in this link; empty when none.
    static QString checkRead(const profile::CheckRow &row);
    // The values of setup that were never confirmed, one a line ("PNP 极性").
    static QStringList unconfirmed(const ConfirmedSetup &setup);
};
