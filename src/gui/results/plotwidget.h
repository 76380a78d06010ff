#pragma once

#include "commissioning/confirmedsetup.h"
#include "results/historylog.h"
#include "results/plotcolumns.h"
#include "serial/reading.h"

#include <QPointF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <vector>

namespace QtCharts {
class QChart;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

namespace Ui {
class PlotWidget;
}

class OutputBands;
class PlotReadout;
class PredictionLabels;
class PlotTrace;
class PlotView;

// Line chart of the most recent readings (500 unless the operator chooses more, up to 600,000),
// redrawn on request, savable as a PNG image. It shows no boxes: the window shows them when
// warningDue arrives.
//
// 暂停 freezes what the chart shows; the readings still come in behind it. While it is paused the
// mouse zooms (the band, the wheel) and drags (the right button) along the readings; a double
// click or 继续 shows the live chart again. A band, a drag or the wheel zooming in on the live
// chart pauses it first, so that what the mouse aims at stays put; a click alone does not. The Y
// axis fits the readings shown (自动) or keeps the operator's range. The reading nearest the mouse
// is named with its arrival time. The choices are kept in setting.ini.
//
// The outputs' windows the sensor confirmed in this link are drawn as bands behind the line,
// each switchable (区间); 预测 tells what each output would do at the newest reading, updated at
// the redraw tick.
class PlotWidget : public QWidget
{
    Q_OBJECT

public:
    // The counts of readings the chart offers to show; the first is the default.
    static const QVector<int> &pointCounts();

    explicit PlotWidget(QWidget *parent = nullptr);
    ~PlotWidget() override;

    // Empties the reading buffer; the drawn curve stays until the next redraw with readings.
    void clearPoints();
    // Saves the chart view as drawn to name (".png" appended unless present). A failure emits
    // warningDue and returns false.
    bool savePlotImage(const QString &name);

    bool isPaused() const { return paused; }
    // What the chart draws and the label of the reading under the mouse ("" when none is shown).
    const PlotTrace &trace() const { return *traceItem; }
    QString readoutText() const;
    const OutputBands &outputBands() const { return *bands; }

signals:
    void warningDue(QString title, QString text);

public slots:
    void getDataSlot(ReadingBatch batch);
    void updatePlotSlot();
    // What the sensor confirmed in this link: the bands and the predictions follow it.
    void showSetup(const ConfirmedSetup &setup);

private slots:
    void on_savePlotBtn_clicked();

private:
    void setupChart();
    void setupControls();

    void pause();
    void resume();
    // The newest readings on the full width; the paused readings in the axis's range.
    void drawLive();
    void drawPaused();
    // Sets the axes to the X range and the Y range the readings ask for (when 自动), and
    // the line to the axes.
    void showRanges(double xMin, double xMax, qint64 lowest, qint64 highest);
    void mapTrace();
    // Redraws with the current choices, live or paused.
    void redraw();

    // The paused view's X range moved by the mouse: kept inside the readings and redrawn.
    void moveView(double xMin, double xMax);
    void zoom(double steps, const QPointF &at);
    void drag(double dx);

    void point(const QPointF &at);
    void showReadout();
    void hideReadout();

    void choosePoints(int count);
    void storeYRange();

    int plotPixels() const;
    const Reading &heldAt(qint64 place) const;
    const Reading &frozenAt(qint64 place) const;

    Ui::PlotWidget *ui;
    PlotView *view = nullptr;
    QtCharts::QChart *chart = nullptr;
    QtCharts::QValueAxis *xAxis = nullptr;
    QtCharts::QValueAxis *yAxis = nullptr;
    QtCharts::QLineSeries *series = nullptr;
    PlotTrace *traceItem = nullptr;
    PlotReadout *readout = nullptr;
    OutputBands *bands = nullptr;
    PredictionLabels *predictions = nullptr;
    QString lastSavedImage;

    int pointsShown = 500;
    // The newest readings, as many as are shown and some more: what was drawn stays there until
    // the next redraw, so that a pause freezes what is drawn. Numbered by place from the clear on.
    HistoryLog held;
    qint64 appended = 0;
    plotcolumns::LiveColumns liveColumns;
    // The places drawn by the last live redraw, [drawnFrom, drawnTo); -1: none since the clear.
    qint64 drawnFrom = 0;
    qint64 drawnTo = -1;

    bool paused = false;
    // Paused by a band or a drag on the live chart: live again at its end unless the view moved.
    bool pausedForGesture = false;
    bool viewMoved = false;
    // The readings drawn when the chart was paused, from place frozenFrom; x = place -
    // frozenOrigin, up to frozenSpan.
    std::vector<Reading> frozen;
    qint64 frozenFrom = 0;
    qint64 frozenOrigin = 0;
    qint64 frozenSpan = 500;
    // The ranges are being set here, not by the chart view's band.
    bool settingRanges = false;

    bool yAuto = true;
    bool pointing = false;
    QPointF pointer;
};
