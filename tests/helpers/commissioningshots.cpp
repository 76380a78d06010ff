// The pictures of README's commissioning section, made by clicking through the window against the
// simulated sensor: tools/screenshot.sh commissioning runs this under Xvfb. A Qt Test program; the
// environment names the folder the pictures go to (LX40K_SHOTS, e.g. docs):
//   commissioning.png        the window on 输出设置 after 读取全部参数
//   commissioning-check.png  the check dialog of a profile whose PNP window was changed since
// Exit code 0 when every step went through.
#include "filedialog.h"
#include "windowrig.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class CommissioningShots : public QObject
{
    Q_OBJECT

private slots:
    void shots();

private:
    void clickForBox(const char *name);
    void setWindow(const QString &output, int min, int max);

    std::unique_ptr<WindowRig> rig;
};

void CommissioningShots::clickForBox(const char *name)
{
    const int before = rig->boxes->boxes.size();
    QTest::mouseClick(rig->button(name), Qt::LeftButton);
    QVERIFY2(rig->boxes->waitForBoxes(before + 1), name);
}

void CommissioningShots::setWindow(const QString &output, int min, int max)
{
    for (auto [bound, value] : {std::pair("MinSetBox", min), std::pair("MaxSetBox", max)})
        rig->window->findChild<QSpinBox *>(output + QLatin1String(bound))
            ->findChild<QLineEdit *>()
            ->setText(QString::number(value));
    clickForBox((output + QStringLiteral("ZoomSetBtn")).toLatin1().constData());
}

void CommissioningShots::shots()
{
    // Made absolute before the rig makes its own folder the current one.
    const QDir shots(QDir(qEnvironmentVariable("LX40K_SHOTS", QStringLiteral("."))).absolutePath());
    QVERIFY(shots.exists());
    rig = std::make_unique<WindowRig>();
    SimOptions sensor;
    sensor.rate = 200;
    sensor.profile = DistanceProfile::Sine;
    sensor.distance = 1200;
    sensor.amplitude = 150;
    sensor.periodSeconds = 4;
    rig->startSimulator(sensor);
    rig->openWindow();
    rig->openLink();
    QTRY_VERIFY_WITH_TIMEOUT(rig->counted() >= 600, 30000);

    for (const char *on : {"mASetOpenBtn", "PNPSetOpenBtn", "NPNSetOpenBtn"})
        clickForBox(on);
    clickForBox("NPNZoomInverBtn");
    setWindow(QStringLiteral("mA"), 1000, 1400);
    setWindow(QStringLiteral("PNP"), 1100, 1300);
    setWindow(QStringLiteral("NPN"), 1050, 1350);
    clickForBox("readAllBtn");

    auto *tabs = rig->find<QTabWidget>("tabWidget");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs->tabBar()->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(rig->window->grab().save(shots.filePath(QStringLiteral("commissioning.png"))));

    const QString profile = rig->path(QStringLiteral("line3.json"));
    QVERIFY(answerFileDialog(rig->button("saveProfileBtn"), profile));
    setWindow(QStringLiteral("PNP"), 1150, 1300);
    QVERIFY(answerFileDialog(rig->button("checkProfileBtn"), profile));
    QDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (dialog = rig->window->findChild<QDialog *>(QStringLiteral("checkDialog"))) != nullptr &&
            dialog->isVisible(),
        30000);
    QVERIFY(dialog->grab().save(shots.filePath(QStringLiteral("commissioning-check.png"))));
    dialog->reject();
    rig.reset();
}

QTEST_MAIN(CommissioningShots)
#include "commissioningshots.moc"
