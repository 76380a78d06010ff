#pragma once

#include "publish/publisher.h"

#include <QDialog>

namespace Ui {
class PublishDialog;
}

// What the operator chose for publishing: on or off, and where to.
struct PublishChoice
{
    bool on = false;
    PublishSettings settings;
};

// 发布…: the broker, the login, TLS, the topic root and the readings' QoS. OK stays disabled,
// with the reason shown, while the choice cannot be used.
class PublishDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PublishDialog(const PublishChoice &choice, QWidget *parent = nullptr);
    ~PublishDialog() override;

    PublishChoice choice() const;
    // Why a choice cannot be used, for the operator; empty when it can.
    static QString problemWith(const PublishChoice &choice);

private:
    void judge();

    Ui::PublishDialog *ui;
};
