// The picture of README's evaluation section, made by clicking 评估 in the running window while
// the simulated sensor streams noisy readings at the line rate: tools/screenshot.sh evaluation
// runs this under Xvfb. A Qt Test program; the environment names the folder the picture goes to
// (LX40K_SHOTS, e.g. docs):
//   evaluation.png  the evaluation window at the size it opens with, over the last 1,000 readings
//                   (the default), once it shows the Allan deviation and 100,000 frames came
// Exit code 0 when every step went through.
#include "evaluation/evaluationwindow.h"
#include "windowrig.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

using namespace QtCharts;

class EvaluationShot : public QObject
{
    Q_OBJECT

private slots:
    void shot();
};

namespace {

EvaluationWindow *openEvaluationWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<EvaluationWindow *>(widget))
            return window;
    return nullptr;
}

QString figure(const EvaluationWindow &window, const char *name)
{
    auto *value = window.findChild<QLabel *>(QLatin1String(name) + QLatin1String("Value"));
    return value ? value->text() : QString();
}

// The points of the Allan deviation drawn.
int allanPoints(const EvaluationWindow &window)
{
    for (QChartView *view : window.findChildren<QChartView *>())
        for (QAbstractSeries *series : view->chart()->series())
            if (series->name() == QStringLiteral("Allan 偏差"))
                return static_cast<QLineSeries *>(series)->count();
    return 0;
}

} // namespace

void EvaluationShot::shot()
{
    // Made absolute before the rig makes its own folder the current one.
    const QDir shots(QDir(qEnvironmentVariable("LX40K_SHOTS", QStringLiteral("."))).absolutePath());
    QVERIFY(shots.exists());
    auto rig = std::make_unique<WindowRig>();
    SimOptions sensor;
    sensor.rate = 18432; // the line rate
    sensor.profile = DistanceProfile::Noisy;
    sensor.distance = 1234;
    sensor.amplitude = 3;
    rig->startSimulator(sensor);
    rig->openWindow();
    rig->openLink();

    QTest::mouseClick(rig->button("evaluationBtn"), Qt::LeftButton);
    EvaluationWindow *evaluation = openEvaluationWindow();
    QVERIFY(evaluation);
    QVERIFY(QTest::qWaitForWindowExposed(evaluation));
    // 1,000 readings give averaging lengths 1 to 128.
    QTRY_VERIFY_WITH_TIMEOUT(figure(*evaluation, "count") == QStringLiteral("1000") &&
                                 allanPoints(*evaluation) == 8 &&
                                 figure(*evaluation, "dataFrames").toLongLong() > 100000,
                             60000);
    QVERIFY(evaluation->grab().save(shots.filePath(QStringLiteral("evaluation.png"))));
    rig.reset();
}

QTEST_MAIN(EvaluationShot)
#include "evaluationshot.moc"
