#pragma once

#include "analysis/evaluationworker.h"
#include "serial/linkhealth.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

namespace QtCharts {
class QAreaSeries;
class QChart;
class QLineSeries;
class QLogValueAxis;
class QValueAxis;
} // namespace QtCharts

// 评估: the statistics, histogram and Allan deviation of a window of readings, and the link's
// health, in a window of its own so that it can sit on a second screen. It shows what it is
// given and tells what the operator chooses; the evaluation worker does the computing. The span
// and the tolerance band are kept in setting.ini. Ctrl+C copies what it shows as text.
class EvaluationWindow : public QWidget
{
    Q_OBJECT

public:
    explicit EvaluationWindow(QWidget *parent = nullptr);

    // The operator's choices; active while the window is on screen.
    EvaluationSettings settings() const;
    // The span of a name in setting.ini (AppSettings::evaluationSpans), inactive and without a
    // band: what the window evaluates with that span chosen.
    static EvaluationSettings spanNamed(const QString &name);
    // The figures as lines of "label: value unit", for a report.
    QString reportText() const;
    // The figures shown now, over the span named as the operator chose it; none before the first.
    const std::optional<EvaluationResult> &shownResult() const { return result; }
    QString spanName() const;

signals:
    // At every change of the span or the band, and when the window is shown or hidden.
    void settingsChanged(EvaluationSettings settings);
    // 重置 was clicked.
    void resetRequested();

public slots:
    void showResult(const EvaluationResult &result);
    void showLinkHealth(const LinkHealth &health);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A line of a form: its label, its value as shown, and the unit after the value.
    struct Figure
    {
        QLabel *label;
        QLabel *value;
        QString unit;
    };
    struct FigureRow
    {
        const char *name;
        QString label;
        QString unit;
    };
    void buildControls();
    void buildCharts();
    void restoreSettings();
    void announceSettings();
    void storeSpan();
    void storeBand();
    static Figure addFigure(QFormLayout *form, const FigureRow &row);
    static void setFigure(const Figure &figure, const QString &value);
    void showStatistics();
    void showHistogram();
    void showAllan();

    QComboBox *spanBox = nullptr;
    QCheckBox *bandBox = nullptr;
    QSpinBox *lowerBox = nullptr;
    QSpinBox *upperBox = nullptr;

    // Shown in the order buildControls makes them.
    QVector<Figure> statisticsFigures;
    QVector<Figure> healthFigures;

    QtCharts::QChart *histogramChart = nullptr;
    QtCharts::QAreaSeries *histogramArea = nullptr;
    QtCharts::QLineSeries *histogramOutline = nullptr;
    QtCharts::QLineSeries *meanLine = nullptr;
    QtCharts::QLineSeries *sigmaBelowLine = nullptr;
    QtCharts::QLineSeries *sigmaAboveLine = nullptr;
    QtCharts::QValueAxis *distanceAxis = nullptr;
    QtCharts::QValueAxis *binCountAxis = nullptr;

    QtCharts::QChart *allanChart = nullptr;
    QtCharts::QLineSeries *allanSeries = nullptr;
    QtCharts::QLogValueAxis *tauReadingsAxis = nullptr;
    QtCharts::QLogValueAxis *tauSecondsAxis = nullptr;
    QtCharts::QLogValueAxis *allanDeviationAxis = nullptr;
    QLabel *allanNote = nullptr;
    QVBoxLayout *charts = nullptr;

    std::optional<EvaluationResult> result;
    // Shown and not minimised: only then is anything computed.
    bool onScreen = false;
};
