#pragma once

#include "commissioning/profile.h"

#include <QString>

// A check row's item, values and verdict as the core names them ("window PNP", "inverse"), in the
// installed language: the words the check dialog and the report show.
namespace checkwords {

QString item(const QString &item);
QString value(const QString &value);
// A check row's read column: the value in words, marked when it was set in this link rather than
// read back; empty when there is none.
QString read(const profile::CheckRow &row);
// A check row's verdict: 通过, 不符, 无应答, 无法读回, 仅显示.
QString verdict(profile::CheckRow::Verdict verdict);

} // namespace checkwords
