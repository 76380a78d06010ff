#pragma once

#include "serial/reading.h"

#include <QMap>
#include <QString>
#include <QVector>
#include <QWidget>

namespace QtCharts {
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

namespace Ui {
class PlotWidget;
}

// Line chart of the most recent 500 readings, redrawn on request, savable as a PNG image. It shows
// no boxes: the window shows them when warningDue arrives.
class PlotWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlotWidget(QWidget *parent = nullptr);
    ~PlotWidget() override;

    // Empties the reading buffer; the drawn curve stays until the next redraw with readings.
    void clearPoints();
    // Saves the chart view as drawn to name (".png" appended unless present). A failure emits
    // warningDue and returns false.
    bool savePlotImage(const QString &name);

signals:
    void warningDue(QString title, QString text);

public slots:
    void getDataSlot(ReadingBatch batch);
    void updatePlotSlot();

private slots:
    void on_savePlotBtn_clicked();

private:
    void setupChart();

    Ui::PlotWidget *ui;
    QMap<QString, QtCharts::QChartView *> chartViews;
    QMap<QString, QtCharts::QChart *> charts;
    QMap<QString, QtCharts::QValueAxis *> valueAxes;
    QMap<QString, QtCharts::QLineSeries *> lineSeries;
    QVector<int> plotPoints;
    int maxPlotPoints = 500;
    QString lastSavedImage;
};
