#pragma once

#include "commissioning/profile.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

// The commissioning report: one PDF per check (Qt's own PDF writer), pass or fail at the top,
// then the sensor, the profile checked and its table, a statistics snapshot and the chart. Made
// from plain data, so that the window and the command line print the same report.
namespace commissioningreport {

struct StatisticsSnapshot
{
    QString span; // what the figures are over, as the evaluation window names it
    qint64 count = 0;
    double mean = 0;
    double deviation = 0; // sample standard deviation
    int minimum = 0;
    int maximum = 0;
    double ratePerSecond = 0;
};

struct Content
{
    QDateTime checkedAt;
    QString port;
    QString profilePath;
    profile::Profile profile;                     // what was checked against
    ConfirmedSetup read;                          // what the reads confirmed
    QVector<profile::CheckRow> rows;              // profile::checkRows(profile.setup, read, ...)
    bool passed = false;                          // profile::checkPassed(rows)
    std::optional<StatisticsSnapshot> statistics; // none when no readings were taken
    QImage chart;                                 // the chart as shown; null for none
};

// The default file name: "lx40k-report-S00042-20261218-140211.pdf" (the serial number read, or
// "unknown", and the check's time).
QString defaultFileName(const Content &content);

// Writes the PDF; returns the reason it could not, or an empty text. Needs a QGuiApplication
// (fonts); the command line makes one on the offscreen platform for --report.
QString write(const QString &path, const Content &content);

// A chart of distances in the order they arrived, drawn without widgets (for a report made
// without the window's chart): the line through them against their number, the Y axis from the
// lowest to the highest with both named, the X axis from the first to the last. A single reading
// is a dot. Null when there are none. Needs a QGuiApplication (fonts).
QImage readingsChart(const QVector<int> &distances);

} // namespace commissioningreport
