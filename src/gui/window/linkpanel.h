#pragma once

#include "serial/linkparameters.h"
#include "serial/reconnectpolicy.h"

#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The connection panel of the main window and its settings: the port list, the line parameters
// turned into a link request, and the controls following the worker's answers. It shows no
// boxes: the window shows them when criticalDue or warningDue arrive.
class LinkPanel : public QObject
{
    Q_OBJECT

public:
    // Named after their object names on the form.
    struct Controls
    {
        QComboBox *serialPortInfoListBox = nullptr;
        QComboBox *baudRateBox = nullptr;
        QComboBox *dataBitsBox = nullptr;
        QComboBox *stopBitsBox = nullptr;
        QComboBox *parityBox = nullptr;
        QPushButton *openPortBtn = nullptr;
        QPushButton *closePortBtn = nullptr;
        // Reconnect on its own after a loss, and what became of it.
        QCheckBox *autoReconnectBox = nullptr;
        QLabel *reconnectStatus = nullptr;
    };

    // Arranges the controls for a closed link.
    explicit LinkPanel(const Controls &controls, QObject *parent = nullptr);

    // setting.ini in the working directory: the stored baud rate and reconnect choice go into
    // their controls, or their defaults where the file or the key holds none that can be used;
    // each missing key is written with its default.
    void applySettings();
    // Refills the port list: the system's ports, then those of LX40K_EXTRA_PORTS and those
    // chosen by name.
    void scanPorts();
    // Chooses the port by name. One the scan does not report is appended, and kept through
    // later scans as the extra ports are.
    void selectPort(const QString &name);
    // Chooses the rate in the baud rate box; false, nothing changed, for one it does not hold.
    bool selectBaudRate(int rate);
    // Emit linkRequested with the current line parameters. Nothing changes before the worker
    // answers; an open request stores the baud rate whatever the answer. Either stops the
    // retries after a loss.
    void requestOpen();
    void requestClose();

    // The worker's answer to a request: str "open" answers an open, any other text a close.
    void handleLinkResult(const QString &str, bool succeeded);
    // The worker found the port gone and has closed it. With 自动重连 ticked the panel asks every
    // second to open the lost port again (linkRequested), showing the controls of an open link so
    // that 断开 stops it; a retry that fails shows no box, one that succeeds is told as opened.
    void handleLinkLost();

    // The link state the device commands need (the window's isSerialOpen): true only after a
    // successful open, until the next answer or the loss.
    bool isOpen() const { return linkOpen; }

signals:
    void linkRequested(LinkSettings settings, bool open);
    // The answers and the loss, once the controls show the new state.
    void opened();
    void closed();
    void lost();
    // isOpen() changed: after opened, closed or lost, or after a failed answer's box.
    void openChanged(bool open);
    // A failed open or close (critical box), the lost link (warning box).
    void criticalDue(QString title, QString text);
    void warningDue(QString title, QString text);

private:
    LinkSettings currentSettings() const;
    void arrangeControls(bool open);
    void setOpen(bool open);
    void setAutoReconnect(bool on);

    const Controls controls;
    bool linkOpen = false;
    // The line of the last open request, and of the link that open made.
    LinkSettings requestedLine;
    LinkSettings linkLine;
    ReconnectPolicy reconnect;
    QStringList namedPorts; // chosen by name, appended to every scan
};
