#pragma once

#include <QString>

// A check row's item and values as the core names them ("window PNP", "inverse"), in the
// installed language: the words the check dialog and the report show.
namespace checkwords {

QString item(const QString &item);
QString value(const QString &value);

} // namespace checkwords
