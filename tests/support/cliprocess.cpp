/*
 * Runs the program named by LX40K_CLI and gathers its exit code and output. runCli is startCli
 * followed by finishCli on a process of its own; a caller that must act in between makes the two
 * calls itself.
 */
#include "cliprocess.h"

#include <QSignalSpy>

QString cliProgram()
{
    return qEnvironmentVariable("LX40K_CLI");
}

void startCli(QProcess &process, const QStringList &arguments)
{
    qRegisterMetaType<QProcess::ExitStatus>();
    process.setProgram(cliProgram());
    process.setArguments(arguments);
    process.start();
}

CliRun finishCli(QProcess &process, int timeoutMs)
{
    // The spy hears only a later signal, so for a run already over it would wait out the whole
    // timeout.
    if (process.state() != QProcess::NotRunning) {
        QSignalSpy finished(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        if (!finished.wait(timeoutMs)) {
            process.kill();
            process.waitForFinished();
        }
    }
    CliRun run;
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

CliRun runCli(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    startCli(process, arguments);
    return finishCli(process, timeoutMs);
}
