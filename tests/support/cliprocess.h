#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// lx40k (LX40K_CLI) run as the operator's scripts run it, while this process's event loop goes
// on (a simulator served from here keeps answering).
struct CliRun
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

QString cliProgram();

// Runs it to its end; a run that outlasts timeoutMs is killed and reported as crashed.
CliRun runCli(const QStringList &arguments, int timeoutMs = 60000);

// Starts it and returns at once; the caller waits for what it expects.
void startCli(QProcess &process, const QStringList &arguments);
// Waits for the end of a started run (the event loop runs meanwhile).
CliRun finishCli(QProcess &process, int timeoutMs = 60000);
