/*
 * Clicks the button of each command in devicecommands::catalogue() on a window whose link was not
 * opened, and checks that neither serial signal leaves the window and that the listed buttons
 * raise one warning box each. The rows come from the catalogue itself, so a command added there is
 * tested at once and is expected to stay silent unless its control joins the warning list. The
 * move to a temporary working directory must come before the first window is made.
 */
#include "devicecommands.h"
#include "testsupport.h"
#include "widget.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestCommandHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linkClosed_data();
    void linkClosed();

private:
    QTemporaryDir workDir; // the window keeps its settings file in the working directory
};

void TestCommandHandlers::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestCommandHandlers::linkClosed_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("warns");

    const QStringList warning = {
        "mASetOpenBtn",    "mASetCloseBtn",        "PNPSetOpenBtn",
        "PNPSetCloseBtn",  "NPNSetOpenBtn",        "NPNSetCloseBtn",
        "setPauseModeBtn", "setDataStreamModeBtn", "redLaserOpenAndDelayBtn"};
    for (const devicecommands::Command &command : devicecommands::catalogue()) {
        const QString control = QLatin1String(command.control);
        QTest::newRow(command.control) << control << warning.contains(control);
    }
}

// With the link closed nothing reaches the serial worker; nine buttons say why.
void TestCommandHandlers::linkClosed()
{
    QFETCH(QString, control);
    QFETCH(bool, warns);

    Widget window;
    MessageBoxCatcher catcher;
    QSignalSpy modes(&window, &Widget::setDataMode_signal);
    QSignalSpy sent(&window, &Widget::sendSerial_signal);
    // Calls the click slot by name, for example on_mASetOpenBtn_clicked. invokeMethod returns
    // false when there is no such slot, so a catalogue control without a handler fails here.
    const QByteArray slot = "on_" + control.toLatin1() + "_clicked";
    QVERIFY(QMetaObject::invokeMethod(&window, slot.constData()));

    QVERIFY(modes.isEmpty());
    QVERIFY(sent.isEmpty());
    QCOMPARE(catcher.boxes.size(), warns ? 1 : 0);
    if (warns) {
        QCOMPARE(catcher.boxes.at(0).title, QStringLiteral("警告"));
        QCOMPARE(catcher.boxes.at(0).text, QStringLiteral("设备未连接"));
        QCOMPARE(catcher.boxes.at(0).icon, QMessageBox::Warning);
    }
}

QTEST_MAIN(TestCommandHandlers)
#include "tst_commandhandlers.moc"
