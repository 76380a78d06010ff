// 发布 in the window: the dialog as the operator fills it, the choice kept and started again, the
// status beside the button, and the window's readings at a real broker with the topic root
// following the sensor's serial number.
#include "broker.h"
#include "publishing/publishdialog.h"
#include "publishing/publishpanel.h"
#include "windowrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace {

// Finds the dialog by its type among the application's top-level windows and returns null until it
// is visible, so a caller can poll it.
PublishDialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<PublishDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Clicks button, which opens the dialog, and runs fill on the dialog once it shows (inside its
// own event loop); fill closes it.
void throughTheDialog(QPushButton *button, const std::function<void(PublishDialog *)> &fill)
{
    bool done = false;
    // The click below does not return while the dialog runs its event loop, so the dialog has to
    // be filled from a timer that fires inside that loop. The lambda may capture locals by
    // reference, as watch ends with this function.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (PublishDialog *dialog = shownDialog()) {
            // Stopped before fill runs, so that no later tick can enter fill a second time while
            // fill handles events.
            watch.stop();
            fill(dialog);
            done = true;
            // A fill that checks without closing, or that a failed QVERIFY leaves early, would
            // keep the dialog's event loop running and the click waiting; rejecting it ends both.
            if (dialog->isVisible())
                dialog->reject();
        }
    });
    watch.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
}

void typeInto(PublishDialog *dialog, const char *name, const QString &text)
{
    // Widgets are found by object name, so renaming one in the dialog breaks these tests. A failed
    // QVERIFY marks the test as failed but leaves only this helper; the caller goes on.
    auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(name));
    QVERIFY(edit);
    // Whatever the field was filled with is selected and deleted first, so that text replaces it
    // instead of being added to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void typePort(PublishDialog *dialog, int port)
{
    auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("portSpin"));
    QVERIFY(spin);
    // Typing over the selection replaces the old number; Tab then leaves the field, which makes
    // the spin box take the typed text as its value.
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(port));
    QTest::keyClick(spin, Qt::Key_Tab);
}

QPushButton *okButton(PublishDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Ok);
}

void tick(PublishDialog *dialog)
{
    auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("publishBox"));
    // A box that is already ticked is left alone, since a click would untick it. The click goes 8
    // pixels from the left edge, onto the indicator, because the middle of a wide check box can
    // lie beyond its label, where a click does nothing.
    if (!box->isChecked())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(box->isChecked());
}

// Joins the "d" arrays of the messages in the order they arrived, so the tests need not know how
// the readings were divided into messages. A payload without such an array adds nothing.
QVector<int> distancesOf(const QVector<BrokerSubscriber::Message> &messages)
{
    QVector<int> distances;
    for (const auto &message : messages)
        for (const QJsonValue &d : QJsonDocument::fromJson(message.payload)["d"].toArray())
            distances.append(d.toInt());
    return distances;
}

// Without a message, or with a payload that is no JSON object, the result is an empty object.
// Looking up a key in it gives an undefined value, so a QTRY comparison simply keeps polling until
// the right message comes.
QJsonObject lastJson(const QVector<BrokerSubscriber::Message> &messages)
{
    return messages.isEmpty() ? QJsonObject()
                              : QJsonDocument::fromJson(messages.last().payload).object();
}

} // namespace

// Each test row gets a new rig and a running broker from init(). The tests open the window
// themselves, after writing the settings it is to start with, and wait with QTRY macros, since
// connection, messages and status arrive through the event loop.
class TestPublishPanel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        rig = std::make_unique<WindowRig>();
        broker = std::make_unique<Broker>();
        QVERIFY2(broker->start(), qPrintable(broker->errorString()));
    }
    void cleanup()
    {
        // The window goes first, while its broker is still running. Qt Test calls cleanup() after
        // a failed test as well, so the next row starts afresh.
        rig.reset();
        broker.reset();
    }

    // OK waits for a choice that can be used, and the dialog says what is missing.
    void dialogRefusesWhatCannotBeUsed_data()
    {
        // problem is compared with the label's whole text, so a change of wording in the dialog
        // has to be made here too.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("problem"); // empty: OK enabled

        QTest::newRow("usable") << "broker.local"
                                << ""
                                << ""
                                << ""
                                << ""
                                << "";
        QTest::newRow("a login and a root") << "10.0.0.5"
                                            << "line3"
                                            << "pw"
                                            << ""
                                            << "plant/line3"
                                            << "";
        QTest::newRow("no host") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "请填写代理主机";
        QTest::newRow("password without user") << "broker.local"
                                               << ""
                                               << "pw"
                                               << ""
                                               << ""
                                               << "密码需要用户名";
        QTest::newRow("CA file missing") << "broker.local"
                                         << ""
                                         << ""
                                         << "/nonexistent/ca.crt"
                                         << ""
                                         << "CA 证书文件无法读取";
        QTest::newRow("root with a wildcard") << "broker.local"
                                              << ""
                                              << ""
                                              << ""
                                              << "plant/#"
                                              << "主题根不能包含 + 或 #";
        QTest::newRow("root with a plus") << "broker.local"
                                          << ""
                                          << ""
                                          << ""
                                          << "a/+/b"
                                          << "主题根不能包含 + 或 #";
    }
    void dialogRefusesWhatCannotBeUsed()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, caFile);
        QFETCH(QString, root);
        QFETCH(QString, problem);
        rig->openWindow();
        // Label and button are read right after the last field is typed, without waiting, so the
        // dialog must judge its fields as they change. The lambda does not close the dialog;
        // throughTheDialog rejects it, which is the cancelling checked below.
        throughTheDialog(rig->button("publishBtn"), [&](PublishDialog *dialog) {
            tick(dialog);
            typeInto(dialog, "hostEdit", host);
            typeInto(dialog, "userEdit", user);
            typeInto(dialog, "passwordEdit", password);
            typeInto(dialog, "caFileEdit", caFile);
            typeInto(dialog, "topicRootEdit", root);
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("problemLabel"));
            QCOMPARE(label->text(), problem);
            QCOMPARE(okButton(dialog)->isEnabled(), problem.isEmpty());
        });
        // Cancelled: nothing kept, nothing started.
        QCOMPARE(rig->find<QLabel>("publishStatus")->text(), QStringLiteral("发布：关"));
        // The key must be there and hold the text false; a missing key would give an invalid
        // QVariant, which is not equal to it.
        QCOMPARE(QSettings("setting.ini", QSettings::IniFormat).value("globalSetting/publish"),
                 QVariant("false"));
    }

    // The operator's choice starts publishing at once, is kept, and starts it again with the
    // next window; the readings of the link reach the broker, every one in order.
    void choiceIsKeptAndPublishes()
    {
        BrokerSubscriber subscriber(*broker, QStringLiteral("panel-watch"));
        // Subscribed before the window is opened, so that no message is sent before the subscriber
        // listens. The filter lx40k/# covers any root below lx40k, whatever the port is called.
        QVERIFY(subscriber.subscribe("lx40k/#"));
        rig->startSimulator();
        rig->openWindow();
        throughTheDialog(rig->button("publishBtn"), [&](PublishDialog *dialog) {
            tick(dialog);
            typeInto(dialog, "hostEdit", broker->host());
            typePort(dialog, broker->port());
            typeInto(dialog, "userEdit", QString::fromLatin1(Broker::user));
            typeInto(dialog, "passwordEdit", QString::fromLatin1(Broker::password));
            auto *qos = dialog->findChild<QComboBox *>(QStringLiteral("qosBox"));
            // The second entry of the box stands for QoS 1, as the stored "1" further down
            // confirms.
            qos->setCurrentIndex(1);
            QVERIFY(okButton(dialog)->isEnabled());
            QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        });
        auto *status = rig->find<QLabel>("publishStatus");
        // Only the beginning is compared, so the status may go on with more text after it.
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("发布：已连接")), 15000);
        QSettings settings("setting.ini", QSettings::IniFormat);
        QCOMPARE(settings.value("globalSetting/publish").toString(), QStringLiteral("true"));
        QCOMPARE(settings.value("globalSetting/publishPort").toInt(), broker->port());
        QCOMPARE(settings.value("globalSetting/publishUser").toString(),
                 QString::fromLatin1(Broker::user));
        QCOMPARE(settings.value("globalSetting/publishReadingsQos").toString(),
                 QStringLiteral("1"));

        rig->openLink();
        const QString port = rig->sim->portName();
        // The same rule as in defaultTopicRoot without a serial number: a port /dev/pts/3 gives
        // lx40k/3.
        const QByteArray root = "lx40k/" + port.section('/', -1).toUtf8();
        // Waits until the status under this root reports the link as open before any readings are
        // sent.
        QTRY_COMPARE_WITH_TIMEOUT(lastJson(subscriber.messages(root + "/status"))["link"],
                                  QJsonValue("open"), 15000);
        // 3000 different values in rising order, 500 to 3499, so a lost, repeated or swapped
        // reading shows up when the lists are compared.
        QVector<int> readings;
        for (int i = 0; i < 3000; ++i)
            readings.append(500 + i);
        rig->stream(readings, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(distancesOf(subscriber.messages(root + "/readings")), readings,
                                  15000);
        // Polled on its own, as the tool tip need not be up to date at the moment the last message
        // reaches the subscriber.
        QTRY_VERIFY_WITH_TIMEOUT(status->toolTip().contains(QStringLiteral("已发布 3000 个读数")),
                                 15000);

        // Closed as the operator closes it: the status turns offline, retained.
        rig->window->close();
        // Closing and destroying are separate steps; the pointer must be empty of the old window
        // before the next one is opened on the same settings.
        rig->window.reset();
        QTRY_COMPARE_WITH_TIMEOUT(lastJson(subscriber.messages(root + "/status"))["state"],
                                  QJsonValue("offline"), 15000);

        // The next window starts publishing on its own.
        rig->openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(
            rig->find<QLabel>("publishStatus")->text().startsWith(QStringLiteral("发布：已连接")),
            15000);
    }

    // What goes wrong is said beside the button, in red, and the link goes on meanwhile.
    void statusSaysWhatIsWrong_data()
    {
        // Both rows keep the broker of init() running; closedPort decides whether the window is
        // sent to it or to a port where nothing listens.
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrong password") << false << "not-the-password"
                                        << "发布：代理拒绝连接";
        QTest::newRow("nothing listens") << true << ""
                                         << "发布：无法连接代理";
    }
    void statusSaysWhatIsWrong()
    {
        QFETCH(bool, closedPort);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        // Written before openWindow(), so that the window begins publishing on its own, without
        // the dialog.
        rig->setSetting("globalSetting/publish", "true");
        rig->setSetting("globalSetting/publishHost", broker->host());
        rig->setSetting("globalSetting/publishPort",
                        closedPort ? closedLoopbackPort() : broker->port());
        rig->setSetting("globalSetting/publishUser", QString::fromLatin1(Broker::user));
        rig->setSetting("globalSetting/publishPassword", password);
        rig->startSimulator();
        rig->openWindow();
        auto *status = rig->find<QLabel>("publishStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(shown), 15000);
        QVERIFY(status->styleSheet().contains(QStringLiteral("#c00000")));
        QVERIFY(!status->toolTip().isEmpty());
        rig->openLink();
        rig->stream({1, 2, 3, 4, 5}, 1000);
        // The window counts the five readings although none can be published: a failing broker
        // must not hold up the sensor's link.
        QTRY_COMPARE_WITH_TIMEOUT(rig->counted(), qint64(5), 10000);
        // Checked again after the readings, as opening the link and streaming must not replace the
        // failure in the status.
        QVERIFY(status->text().startsWith(shown));
    }

    // A broker that takes TLS only: with the CA of its certificate in the settings the window
    // connects and its readings arrive; with an unrelated CA the status says the broker cannot be
    // reached, and the tool tip why.
    void tlsWithCaFile_data()
    {
        QTest::addColumn<bool>("brokersCa");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reason"); // in the tool tip
        QTest::newRow("the CA of the broker's certificate") << true << "发布：已连接"
                                                            << "";
        QTest::newRow("an unrelated CA")
            << false << "发布：无法连接代理"
            << "TLS handshake failed: the broker's certificate is not signed by the CA file";
    }
    void tlsWithCaFile()
    {
        QFETCH(bool, brokersCa);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        // Takes the place of the broker from init(). This has to come before the settings and the
        // subscriber, which take host, port and certificate files from it.
        broker = std::make_unique<Broker>(Broker::Transport::Tls);
        QVERIFY2(broker->start(), qPrintable(broker->errorString()));
        rig->setSetting("globalSetting/publish", "true");
        rig->setSetting("globalSetting/publishHost", broker->host());
        rig->setSetting("globalSetting/publishPort", broker->port());
        rig->setSetting("globalSetting/publishUser", QString::fromLatin1(Broker::user));
        rig->setSetting("globalSetting/publishPassword", QString::fromLatin1(Broker::password));
        rig->setSetting("globalSetting/publishCaFile",
                        brokersCa ? broker->caFile() : broker->unrelatedCaFile());
        // Refers to the broker without owning it; being local, it is gone before cleanup()
        // destroys the broker.
        BrokerSubscriber subscriber(*broker, QStringLiteral("tls-watch"));
        QVERIFY2(subscriber.subscribe("lx40k/#"), broker->log().constData());
        rig->startSimulator();
        rig->openWindow();
        auto *status = rig->find<QLabel>("publishStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(shown), 15000);
        QVERIFY2(status->toolTip().contains(reason), qPrintable(status->toolTip()));
        // Red marks failure alone: it must be absent once connected with the right CA and present
        // with the unrelated one.
        QCOMPARE(status->styleSheet().contains(QStringLiteral("#c00000")), !brokersCa);
        rig->openLink();
        const QByteArray root = "lx40k/" + rig->sim->portName().section('/', -1).toUtf8();
        rig->stream({11, 12, 13, 14, 15}, 1000);
        // Waited for in both rows: the readings have then reached the window, so finding none at
        // the broker in the failing row is not due to a silent link.
        QTRY_COMPARE_WITH_TIMEOUT(rig->counted(), qint64(5), 10000);
        if (brokersCa)
            QTRY_COMPARE_WITH_TIMEOUT(distancesOf(subscriber.messages(root + "/readings")),
                                      QVector<int>({11, 12, 13, 14, 15}), 15000);
        else
            QCOMPARE(subscriber.messageCount(root + "/readings"), 0);
        QVERIFY(status->text().startsWith(shown));
    }

    // Once the sensor has told its serial number, the readings go under lx40k/S00042 and the
    // port's root keeps no status.
    void serialNumberNamesTheRoot()
    {
        rig->setSetting("globalSetting/publish", "true");
        rig->setSetting("globalSetting/publishHost", broker->host());
        rig->setSetting("globalSetting/publishPort", broker->port());
        rig->setSetting("globalSetting/publishUser", QString::fromLatin1(Broker::user));
        rig->setSetting("globalSetting/publishPassword", QString::fromLatin1(Broker::password));
        BrokerSubscriber subscriber(*broker, QStringLiteral("root-watch"));
        QVERIFY(subscriber.subscribe("lx40k/#"));
        rig->startSimulator();
        rig->openWindow();
        rig->openLink();
        // The window starts without a serial number, so the first root comes from the port.
        const QByteArray portRoot = "lx40k/" + rig->sim->portName().section('/', -1).toUtf8();
        QTRY_COMPARE_WITH_TIMEOUT(lastJson(subscriber.messages(portRoot + "/status"))["link"],
                                  QJsonValue("open"), 15000);
        // Reading the serial number while publishing is under way is what makes the root change;
        // the simulated sensor answers 42, written as S00042.
        QTest::mouseClick(rig->button("readSerialNumberBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            lastJson(subscriber.messages("lx40k/S00042/status"))["serialNumber"],
            QJsonValue("S00042"), 15000);
        // The old root's retained status is cleared: an empty retained message.
        QTRY_VERIFY_WITH_TIMEOUT(
            !subscriber.messages(portRoot + "/status").isEmpty() &&
                subscriber.messages(portRoot + "/status").last().payload.isEmpty(),
            15000);
        // Sent only after the root has changed, so these three must be the complete list under the
        // new root.
        rig->stream({7, 8, 9}, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(distancesOf(subscriber.messages("lx40k/S00042/readings")),
                                  QVector<int>({7, 8, 9}), 15000);
        QTRY_VERIFY(rig->find<QLabel>("publishStatus")->toolTip().contains("lx40k/S00042"));
    }

private:
    // Made anew by init() and released by cleanup(); a test may replace the broker or reset the
    // window in between.
    std::unique_ptr<WindowRig> rig;
    std::unique_ptr<Broker> broker;
};

// The window and the dialog are widgets, so this main creates a QApplication. The moc file is
// included because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestPublishPanel)
#include "tst_publishpanel.moc"
