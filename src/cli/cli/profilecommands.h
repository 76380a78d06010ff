#pragma once

#include "serial/linkparameters.h"

#include <QString>

// lx40k profile save, apply and check: the window's command sequences (read all, apply, check)
// over a link opened here, each step waiting the full second for its own answer while the
// readings stream on. Runs an event loop of its own; SIGINT or SIGTERM (QCoreApplication::quit)
// ends it.
namespace profilecommands {

struct Result
{
    int exitCode = 0;
    QString output; // for stdout
    QString error;  // for stderr, one message a line
};

// Reads everything readable and saves what the reads confirmed, with the port and the time.
Result save(const LinkSettings &line, const QString &file);
// Refuses a bad file before the line; then the set commands, stopping at the first failure.
Result apply(const LinkSettings &line, const QString &file);
// Reads back and compares; with reportFile, writes the commissioning report (needs a
// QGuiApplication).
Result check(const LinkSettings &line, const QString &file, bool json, const QString &reportFile);

} // namespace profilecommands
