#pragma once

#include "device/devicecommands.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// What `lx40k get` and `lx40k set` can ask of the sensor: each item is a row of the window's
// command catalogue (the same command bytes, the same input checks), named in words.
namespace deviceitems {

enum class Verb { Get, Set };

struct Request
{
    Verb verb = Verb::Get;
    QString item; // the words, as one text ("window ma 100 2000")
    const devicecommands::Command *command = nullptr;
    devicecommands::Input input;
};

struct Parsed
{
    std::optional<Request> request;
    QString error; // what is wrong with the words, when there is no request
};

// The words after get or set.
Parsed parse(Verb verb, const QStringList &words);

// The command text to send, or the reason the window gives for refusing the input (in the
// installed language: English once the catalogue is installed).
struct Prepared
{
    QString text;
    QString refusal;
};
Prepared prepare(const Request &request);

// The sensor's answer to the command sent as text (its code as the serial worker hands it on,
// its payload as upper-case hex). A set is confirmed when the answer carries exactly what was
// sent; a read always carries its value.
struct Outcome
{
    bool confirmed = false;
    QString text; // one line for stdout: the value read, or what the sensor confirmed
    QJsonObject json;
};
Outcome interpret(const Request &request, const QString &sentText, const QString &data);

// The answer code the command sent as text awaits; -1 for none.
int awaitedAnswer(const QString &sentText);

// The items get and set take, for the help and error texts.
QString itemList(Verb verb);

} // namespace deviceitems
