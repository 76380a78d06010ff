#pragma once

class QCoreApplication;

// SIGINT and SIGTERM end the event loop the way closing the window does, so the window's
// orderly shutdown runs instead of the process dying with its threads. Before the event loop
// runs they end the process at once, as by default. No-op off POSIX.
void quitOnTerminationSignals(QCoreApplication &app);

// True once a caught SIGINT or SIGTERM has ended the event loops. From then on a modal dialog
// returns at once, unanswered: code that asks in a loop must stop asking.
bool quittingOnSignal();
