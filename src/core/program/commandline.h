#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the window at start. Each member left at its default leaves
// that part of the start as it is without arguments.
struct StartOptions
{
    // Chosen in the port list; added to it when the scan does not report it.
    QString port;
    // One of baudRates(); 0: the stored rate stays.
    int baud = 0;
    // The connect button is clicked once the window is up (a port is given then).
    bool connect = false;
    // Timed saving starts into this existing folder (absolute path); empty: off, as stored.
    QString autosaveDir;
    // "en" or "zh"; empty: the one of setting.ini.
    QString language;
};

// The outcome of the program's arguments: start (with options), print a text and end, or
// refuse them.
struct CommandLine
{
    enum Action { Start, ShowHelp, ShowVersion, Refuse };

    Action action = Start;
    StartOptions options;
    // The help or version text for stdout, or what is wrong for stderr.
    QString text;

    // Status the program ends with when it does not start: 0 for help and version, 2 for a
    // refused command line.
    int exitCode() const { return action == Refuse ? 2 : 0; }
};

namespace commandline {

// The rates of the connection panel's baud rate box, the only ones --baud takes.
const QList<int> &baudRates();

// arguments as main() gets them, the program first; Qt's own options (-platform, -style, ...)
// are let through for the application object. Needs no application object, so help, version and
// a refused command line are answered with no display. Folders given to --autosave are looked
// up in the file system.
CommandLine parse(const QStringList &arguments);

} // namespace commandline
