#pragma once

#include "device/devicecommands.h"

#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace acknowledgements {
struct Acknowledgement;
}

// The controls of one switching output (4-20mA, PNP or NPN) that the device part works with,
// named after their object names on the form ("Postive" as the form spells it).
struct OutputControls
{
    QPushButton *zoomInverBtn = nullptr;
    QPushButton *zoomPostiveBtn = nullptr;
    QPushButton *zoomSetBtn = nullptr;
    QPushButton *zoomReadBtn = nullptr;
    QSpinBox *minSetBox = nullptr;
    QSpinBox *maxSetBox = nullptr;
    QLabel *minSetLabel = nullptr; // the window the sensor reported
    QLabel *maxSetLabel = nullptr;

    // The six distance-window controls, usable only while the sensor has confirmed the output
    // is on; in the form's order.
    QList<QWidget *> windowControls() const;
};

// The device configuration part of the main window: a configuration button becomes command
// text (after the link and input checks), and an answer of the sensor becomes its effect on the
// form. It shows no boxes: the window shows them when warningDue or noticeDue arrive.
class DevicePanel : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QComboBox *setBaudRateBox = nullptr;
        QSpinBox *frequenceBox = nullptr;
        QLabel *frequenceLabel = nullptr;
        QLabel *serialNumber = nullptr;
        QLabel *softwareVersion = nullptr;
        OutputControls mA;
        OutputControls PNP;
        OutputControls NPN;
    };

    // Disables the outputs' window controls: no output has been confirmed on yet.
    explicit DevicePanel(const Controls &controls, QObject *parent = nullptr);

    void setLinkOpen(bool open);

    // The command of the configuration button with this object name: emits warningDue (link
    // closed for some buttons, rejected input) or commandReady, or nothing. The entries are read
    // now and left as the operator typed them.
    void run(const QString &control);

    // An acknowledgement (code and payload as upper-case hex text): updates the read-back labels
    // or an output's window controls, then emits noticeDue with the answer's code. Unknown codes
    // and states do nothing.
    void handleAnswer(const QString &code, const QString &data);

signals:
    void commandReady(QString text);
    void warningDue(QString title, QString text);
    void noticeDue(QString text, QString code);

private:
    devicecommands::Input entriesFor(const devicecommands::Command &command) const;
    const OutputControls &output(devicecommands::Output output) const;
    void applyEffect(const acknowledgements::Acknowledgement &ack, const QString &data);
    static void showWindow(const OutputControls &output, const QString &data);
    static void enableWindowControls(const OutputControls &output, bool on);

    static constexpr int zoomLimit = devicecommands::windowLimit;

    const Controls controls;
    bool linkOpen = false;
};
