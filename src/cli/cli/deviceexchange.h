#pragma once

#include "device/deviceitems.h"
#include "serial/linkparameters.h"

#include <QString>

// One get or set: opens the link, sends the command, waits the full second for its own answer
// (readings stream on meanwhile and are let go), closes the link. Runs an event loop of its
// own; SIGINT or SIGTERM (QCoreApplication::quit) ends the wait.
namespace deviceexchange {

struct Result
{
    int exitCode = 0;
    QString output; // for stdout: the value read or the confirmation, or the JSON object
    QString error;  // for stderr
};

Result run(const LinkSettings &line, const deviceitems::Request &request, bool json);

} // namespace deviceexchange
