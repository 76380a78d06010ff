#pragma once

#include "linkparameters.h"

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// The connection panel of the main window and setting.ini: the port list, the line parameters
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
        // The saving locations, restored from setting.ini at start.
        QLabel *manualFilePath = nullptr;
        QLabel *saveHistPath = nullptr;
    };

    // Arranges the controls for a closed link.
    explicit LinkPanel(const Controls &controls, QObject *parent = nullptr);

    // setting.ini in the working directory: the stored baud rate and locations go into their
    // controls, and each missing key is written with its default.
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
    // answers; an open request stores the baud rate whatever the answer.
    void requestOpen();
    void requestClose();

    // The worker's answer to a request: str "open" answers an open, any other text a close.
    void handleLinkResult(const QString &str, bool succeeded);
    // The worker found the port gone and has closed it.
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

    const Controls controls;
    bool linkOpen = false;
    QStringList namedPorts; // chosen by name, appended to every scan
};
