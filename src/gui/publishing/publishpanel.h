#pragma once

#include "publish/publisher.h"
#include "publishing/publishdialog.h"
#include "serial/reading.h"

#include <QObject>

#include <memory>

class PublishService;
class QLabel;
class QPushButton;
class QWidget;
struct ConfirmedSetup;

// 发布: the window's publishing to an MQTT broker. The button opens the dialog; the label says
// what the publisher is doing (connected, queued, dropped), with the whole story in its tool
// tip. The choice is kept in setting.ini and publishing starts with the window when it is on.
// The publisher runs on threads of its own; the readings are offered as the window takes them.
class PublishPanel : public QObject
{
    Q_OBJECT

public:
    PublishPanel(QPushButton *button, QLabel *statusLabel, QWidget *dialogParent);
    ~PublishPanel() override;

    // The stored choice; publishing starts when it is on.
    void restore();
    void offer(const ReadingBatch &readings);
    // The port asked to open, before the link is open.
    void portChosen(const QString &portName);
    void linkOpened();
    void linkClosed();
    // What the sensor confirmed in this link: its serial number names the topic root.
    void showSetup(const ConfirmedSetup &setup);
    // Ends publishing: what waits goes out while the broker takes it, then "offline".
    void shutdown();

    // The label's text and tool tip for a status.
    static QString statusText(const PublishStatus &status);
    static QString statusDetail(const PublishStatus &status, const PublishSettings &settings);

    bool isPublishing() const { return service != nullptr; }
    PublishChoice choice() const { return current; }

private:
    void openDialog();
    void apply(const PublishChoice &choice);
    void startService();
    void stopService();
    void show(const PublishStatus &status);

    QPushButton *button;
    QLabel *statusLabel;
    QWidget *dialogParent;
    PublishChoice current;
    std::unique_ptr<PublishService> service;
    QString portName;
    bool linkOpen = false;
    std::optional<int> serialNumber;
    std::optional<QString> softwareVersion;
    bool shutDown = false;
};
