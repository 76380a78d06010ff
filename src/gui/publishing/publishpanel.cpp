/*
 * Keeps one PublishService in step with the operator's choice, the serial link and the sensor, and
 * shows its status on the label. A service exists only between startService() and stopService();
 * restore() and apply() decide when it runs, and a changed choice always replaces it. The port,
 * the link state and the sensor's identity are remembered here even without a service, so that one
 * started later can be told them. Status travels back through statusChanged to show().
 */
#include "publishing/publishpanel.h"

#include "commissioning/confirmedsetup.h"
#include "program/appsettings.h"
#include "publish/publishservice.h"

#include <QLabel>
#include <QPushButton>

PublishPanel::PublishPanel(QPushButton *button, QLabel *statusLabel, QWidget *dialogParent)
    : QObject(button), button(button), statusLabel(statusLabel), dialogParent(dialogParent)
{
    connect(button, &QPushButton::clicked, this, &PublishPanel::openDialog);
    show({});
}

PublishPanel::~PublishPanel()
{
    shutdown();
}

void PublishPanel::restore()
{
    PublishChoice stored;
    stored.on = AppSettings::publish();
    BrokerSettings &broker = stored.settings.broker;
    broker.host = AppSettings::publishHost();
    broker.port = AppSettings::publishPort();
    broker.user = AppSettings::publishUser();
    broker.password = AppSettings::publishPassword();
    broker.caFile = AppSettings::publishCaFile();
    stored.settings.topicRoot = AppSettings::publishTopicRoot();
    stored.settings.readingsQos = AppSettings::publishReadingsQos();
    current = stored;
    // A stored choice that cannot be used is not started; the dialog says why.
    if (current.on && PublishDialog::problemWith(current).isEmpty())
        startService();
    else
        show({});
}

void PublishPanel::offer(const ReadingBatch &readings)
{
    // Readings that arrive while there is no service are not kept for a later one.
    if (service)
        service->offer(readings);
}

void PublishPanel::portChosen(const QString &name)
{
    portName = name;
}

void PublishPanel::linkOpened()
{
    // Noted with or without a service: startService() reads it to tell a new service of a link
    // that is already open.
    linkOpen = true;
    if (service)
        service->linkOpened(portName);
}

void PublishPanel::linkClosed()
{
    linkOpen = false;
    if (service)
        service->linkClosed();
}

void PublishPanel::showSetup(const ConfirmedSetup &setup)
{
    // What a link confirmed stays the root's name until another sensor tells its own.
    if (setup.serialNumber)
        serialNumber = setup.serialNumber;
    if (setup.version)
        softwareVersion = setup.version;
    // A setup that confirms neither value is not passed on, and the values remembered from before
    // stay.
    if (service && (setup.serialNumber || setup.version))
        service->deviceKnown(setup.serialNumber, setup.version);
}

void PublishPanel::shutdown()
{
    // The destructor calls this again after an explicit shutdown, and the flag turns that second
    // call into nothing.
    if (shutDown)
        return;
    shutDown = true;
    stopService();
}

QString PublishPanel::statusText(const PublishStatus &status)
{
    using State = PublishStatus::State;
    switch (status.state) {
    case State::Off:
        return tr("发布：关");
    case State::Connecting:
        // The reason tells a first attempt from a reconnection. Without one the text is only
        // "正在连接"; with one, and with 12 queued and 3 dropped, it ends in "排队 12 · 丢弃 3".
        return status.reason.isEmpty() ? tr("发布：正在连接")
                                       : tr("发布：连接中断，正在重连 · 排队 %1 · 丢弃 %2")
                                             .arg(status.queued)
                                             .arg(status.dropped);
    case State::Connected:
        return tr("发布：已连接 · 排队 %1 · 丢弃 %2").arg(status.queued).arg(status.dropped);
    case State::Refused:
        return tr("发布：代理拒绝连接 · 丢弃 %1").arg(status.dropped);
    case State::Unreachable:
        return tr("发布：无法连接代理 · 丢弃 %1").arg(status.dropped);
    case State::Failed:
        return tr("发布：设置无法使用");
    }
    // Reached only by a value outside the cases above. With no default case, the compiler can warn
    // when a new state is not handled.
    return {};
}

QString PublishPanel::statusDetail(const PublishStatus &status, const PublishSettings &settings)
{
    if (status.state == PublishStatus::State::Off)
        return tr("未发布到 MQTT 代理");
    QString detail = tr("代理 %1:%2，主题根 %3\n已发布 %4 个读数，排队 %5，丢弃 %6")
                         .arg(settings.broker.host)
                         .arg(settings.broker.port)
                         .arg(status.topicRoot)
                         .arg(status.published)
                         .arg(status.queued)
                         .arg(status.dropped);
    if (!status.reason.isEmpty())
        detail += QLatin1Char('\n') + status.reason;
    return detail;
}

void PublishPanel::openDialog()
{
    // Edits stay in the dialog's widgets, so cancelling leaves the choice, the stored settings and
    // a running service as they were.
    PublishDialog dialog(current, dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    apply(dialog.choice());
}

void PublishPanel::apply(const PublishChoice &choice)
{
    // Set before the service is touched: stopService() builds the tool tip from current, and
    // startService() takes its settings from it.
    current = choice;
    const BrokerSettings &broker = choice.settings.broker;
    AppSettings::setPublish(choice.on);
    AppSettings::setPublishHost(broker.host);
    AppSettings::setPublishPort(broker.port);
    AppSettings::setPublishUser(broker.user);
    AppSettings::setPublishPassword(broker.password);
    AppSettings::setPublishCaFile(broker.caFile);
    AppSettings::setPublishTopicRoot(choice.settings.topicRoot);
    AppSettings::setPublishReadingsQos(choice.settings.readingsQos);
    // A changed broker takes a new connection: the old one ends as at exit.
    stopService();
    if (choice.on)
        startService();
}

void PublishPanel::startService()
{
    PublishSettings settings = current.settings;
    // Only the service gets the cleaned root; current and setting.ini keep the root as the
    // operator entered it.
    settings.topicRoot = publishformat::cleanTopicRoot(settings.topicRoot);
    settings.program = QStringLiteral("lx40k-d");
    settings.portName = portName;
    service = std::make_unique<PublishService>(settings);
    // Connected before the calls below, so that a status change they cause can reach the label.
    connect(service.get(), &PublishService::statusChanged, this, &PublishPanel::show);
    // A new service has missed what was announced before it existed, so the sensor and the open
    // link are told again from the remembered values.
    if (serialNumber || softwareVersion)
        service->deviceKnown(serialNumber, softwareVersion);
    if (linkOpen)
        service->linkOpened(portName);
}

void PublishPanel::stopService()
{
    if (!service)
        return;
    // Publishing is ended while the object still exists. After reset() the pointer is null, which
    // is what offer() and the link methods test.
    service->end();
    service.reset();
    show({});
}

void PublishPanel::show(const PublishStatus &status)
{
    statusLabel->setText(statusText(status));
    statusLabel->setToolTip(statusDetail(status, current.settings));
    // Readings lost on the way to the broker are told in red, as the window's own drops are.
    const bool lost = status.dropped > 0 || status.state == PublishStatus::State::Refused ||
                      status.state == PublishStatus::State::Unreachable ||
                      status.state == PublishStatus::State::Failed;
    const QString style = lost ? QStringLiteral("color: #c00000;") : QString();
    // Setting a style sheet makes Qt restyle the label, so it is done only when the colour changes
    // and not at every status.
    if (statusLabel->styleSheet() != style)
        statusLabel->setStyleSheet(style);
}
