/*
 * Lets the operator edit a PublishChoice and withholds OK while problemWith() finds fault with it.
 * The constructor copies the given choice into the widgets, and choice() builds a new one from
 * them. A change to a text field or to the on/off box runs judge(), which tests that new choice
 * and updates the message and the button. Nothing is stored or started here; the caller takes
 * choice() once the dialog is accepted.
 */
#include "publishing/publishdialog.h"
#include "ui_publishdialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

PublishDialog::PublishDialog(const PublishChoice &choice, QWidget *parent)
    : QDialog(parent), ui(new Ui::PublishDialog)
{
    ui->setupUi(this);
    const BrokerSettings &broker = choice.settings.broker;
    ui->publishBox->setChecked(choice.on);
    ui->hostEdit->setText(broker.host);
    ui->portSpin->setValue(broker.port);
    ui->userEdit->setText(broker.user);
    ui->passwordEdit->setText(broker.password);
    ui->caFileEdit->setText(broker.caFile);
    ui->topicRootEdit->setText(choice.settings.topicRoot);
    // The list position is the QoS number itself, here and in choice(), so the order of the
    // entries carries meaning.
    ui->qosBox->setCurrentIndex(choice.settings.readingsQos);

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->caFileBtn, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, tr("选择 CA 证书"), ui->caFileEdit->text(),
                                         tr("证书 (*.crt *.pem);;所有文件 (*)"));
        // Cancelling gives an empty name, which must not wipe the path already entered.
        if (!file.isEmpty())
            ui->caFileEdit->setText(file);
    });
    // The port and the QoS are not connected because problemWith() tests neither.
    for (QLineEdit *edit :
         {ui->hostEdit, ui->userEdit, ui->passwordEdit, ui->caFileEdit, ui->topicRootEdit})
        connect(edit, &QLineEdit::textChanged, this, &PublishDialog::judge);
    connect(ui->publishBox, &QCheckBox::toggled, this, &PublishDialog::judge);
    judge();
}

PublishDialog::~PublishDialog()
{
    delete ui;
}

PublishChoice PublishDialog::choice() const
{
    PublishChoice choice;
    choice.on = ui->publishBox->isChecked();
    BrokerSettings &broker = choice.settings.broker;
    broker.host = ui->hostEdit->text().trimmed();
    broker.port = ui->portSpin->value();
    // User and password are taken as typed, since a space may belong to them; the host is trimmed,
    // so spaces alone count as empty.
    broker.user = ui->userEdit->text();
    broker.password = ui->passwordEdit->text();
    broker.caFile = ui->caFileEdit->text().trimmed();
    choice.settings.topicRoot = ui->topicRootEdit->text().trimmed();
    choice.settings.readingsQos = ui->qosBox->currentIndex();
    return choice;
}

QString PublishDialog::problemWith(const PublishChoice &choice)
{
    const BrokerSettings &broker = choice.settings.broker;
    // A choice that is off passes whatever the fields hold, so publishing can be switched off with
    // the broker settings incomplete.
    if (!choice.on)
        return {};
    if (broker.host.isEmpty())
        return tr("请填写代理主机");
    if (!broker.password.isEmpty() && broker.user.isEmpty())
        return tr("密码需要用户名");
    if (!broker.caFile.isEmpty()) {
        const QFileInfo file(broker.caFile);
        if (!file.isFile() || !file.isReadable())
            return tr("CA 证书文件无法读取");
    }
    // An empty root is accepted; a filled one is refused when cleaning leaves nothing of it.
    if (!choice.settings.topicRoot.isEmpty() &&
        publishformat::cleanTopicRoot(choice.settings.topicRoot).isEmpty())
        return tr("主题根不能包含 + 或 #");
    return {};
}

void PublishDialog::judge()
{
    const QString problem = problemWith(choice());
    ui->problemLabel->setText(problem);
    ui->problemLabel->setVisible(!problem.isEmpty());
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}
