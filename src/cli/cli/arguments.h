#pragma once

#include "format/recordformat.h"
#include "publish/publisher.h"

#include <QString>
#include <QStringList>

#include <optional>

// What lx40k is asked to do, read from its arguments. Options may come anywhere after the
// subcommand, as "--name value" or "--name=value"; everything else is a word of the subcommand
// (a negative number too, so that it is judged as a value, not taken for an option).
namespace arguments {

enum class Action { Help, Version, Ports, Record, Get, Set, Profile };

// lx40k profile save|apply|check FILE.
enum class ProfileVerb { Save, Apply, Check };

struct Arguments
{
    Action action = Action::Help;
    QString port;
    int baud = 921600;
    bool json = false;

    // record
    QString outDir;
    lineformat::RecordFormat format = lineformat::RecordFormat::Text;
    // 0: one file for the whole record.
    int secondsPerFile = 10;
    std::optional<qint64> durationMs;
    std::optional<qint64> count;
    bool reconnect = false;
    // --mqtt-host given: the readings, statistics and status go to that broker as well.
    std::optional<PublishSettings> publish;

    // get / set: the words after the subcommand ("window", "ma", "100", "2000").
    QStringList words;

    // profile
    ProfileVerb profileVerb = ProfileVerb::Save;
    QString profileFile;
    QString reportFile; // check: the PDF to write; empty for none
};

struct Parsed
{
    std::optional<Arguments> arguments;
    // What is wrong, when arguments is empty.
    QString error;
};

// arguments as main() gets them, the program first.
Parsed parse(const QStringList &arguments);

QString helpText();
QString versionText();

} // namespace arguments
