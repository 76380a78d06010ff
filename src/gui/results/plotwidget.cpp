#include "results/plotwidget.h"
#include "ui_plotwidget.h"

#include "results/plotimagename.h"

#include <QFileDialog>
#include <QPixmap>
#include <QPointF>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

using namespace QtCharts;

namespace {
// The keys under which the chart's objects are kept.
const QString seriesKey = QStringLiteral("plot_data");
const QString chartKey = QStringLiteral("dataChart");
const QString viewKey = QStringLiteral("dataChartView");
const QString xAxisKey = QStringLiteral("data_x");
const QString yAxisKey = QStringLiteral("data_y");
} // namespace

PlotWidget::PlotWidget(QWidget *parent) : QWidget(parent), ui(new Ui::PlotWidget)
{
    ui->setupUi(this);
    plotPoints.reserve(maxPlotPoints + 1);
    setupChart();
}

PlotWidget::~PlotWidget()
{
    delete ui;
}

void PlotWidget::setupChart()
{
    lineSeries[seriesKey] = new QLineSeries();
    lineSeries[seriesKey]->setName(tr("数据点"));

    // The view is built around the chart: a view built without one makes a default chart of its
    // own, which setChart() would then leave behind.
    charts[chartKey] = new QChart();
    chartViews[viewKey] = new QChartView(charts[chartKey], this);
    valueAxes[xAxisKey] = new QValueAxis();
    valueAxes[yAxisKey] = new QValueAxis();

    QChartView *view = chartViews[viewKey];
    view->setRubberBand(QChartView::HorizontalRubberBand);
    view->setRenderHint(QPainter::Antialiasing, true);

    QChart *chart = charts[chartKey];
    chart->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->legend()->setVisible(true);

    valueAxes[yAxisKey]->setLabelsAngle(-90);

    chart->addAxis(valueAxes[xAxisKey], Qt::AlignBottom);
    chart->addAxis(valueAxes[yAxisKey], Qt::AlignLeft);
    chart->addSeries(lineSeries[seriesKey]);
    lineSeries[seriesKey]->attachAxis(valueAxes[xAxisKey]);
    lineSeries[seriesKey]->attachAxis(valueAxes[yAxisKey]);

    valueAxes[xAxisKey]->setRange(0, maxPlotPoints);
    valueAxes[xAxisKey]->setTickCount(6);
    valueAxes[xAxisKey]->setLabelFormat(QStringLiteral("%d"));
    valueAxes[yAxisKey]->setRange(0, 500);

    ui->displayZoom->addWidget(view);
}

void PlotWidget::getDataSlot(ReadingBatch batch)
{
    // Only the newest maxPlotPoints of a long batch can stay.
    const int incoming = qMin(batch.size(), maxPlotPoints);
    const int drop = qMax(0, plotPoints.size() + incoming - maxPlotPoints);
    plotPoints.remove(0, drop);
    for (int i = batch.size() - incoming; i < batch.size(); ++i)
        plotPoints.append(batch.at(i).distance);
}

void PlotWidget::updatePlotSlot()
{
    if (plotPoints.isEmpty())
        return;
    const auto [lowest, highest] = std::minmax_element(plotPoints.cbegin(), plotPoints.cend());
    // In 64 bits: the range must not wrap for readings at the ends of int.
    valueAxes[yAxisKey]->setRange(double(qint64(*lowest) - 1), double(qint64(*highest) + 1));

    // One replace: appending point by point makes the chart rebuild its path for every point.
    QVector<QPointF> points;
    points.reserve(plotPoints.size());
    for (int i = 0; i < plotPoints.size(); ++i)
        points.append(QPointF(i, plotPoints.at(i)));
    lineSeries[seriesKey]->replace(points);
}

void PlotWidget::clearPoints()
{
    plotPoints.clear();
}

void PlotWidget::on_savePlotBtn_clicked()
{
    const QString name = QFileDialog::getSaveFileName(
        this, tr("截图"), plotimagename::startDirectory(lastSavedImage), tr("Image Files (*.png)"));
    if (name.isEmpty())
        return;
    savePlotImage(name);
}

bool PlotWidget::savePlotImage(const QString &name)
{
    const QString fileName = plotimagename::withPngSuffix(name);
    const QPixmap image = chartViews[viewKey]->grab();
    if (!image.save(fileName, "PNG")) {
        emit warningDue(tr("提示"), tr("图片保存失败，请检查路径"));
        return false;
    }
    lastSavedImage = fileName;
    return true;
}
