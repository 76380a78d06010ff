#pragma once

#include <QPoint>
#include <QPointF>
#include <QtCharts/QChartView>

// The chart's view and what the mouse does on it. In the plot area the left button drags the
// chart view's own horizontal band, which zooms; the right button drags the readings sideways (the
// chart view's zoom out on a right click is not used); the wheel zooms; a double click asks for the
// live chart again. A move without a button points at a reading. Positions are the chart's.
class PlotView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    PlotView(QtCharts::QChart *chart, QWidget *parent);

    // On the live chart, which shows all its readings, the wheel turned towards the operator does
    // not zoom out but what it did before: it scrolls what holds the chart, if anything.
    void setLive(bool on) { live = on; }

signals:
    // A band or a drag begins (the band's zoom comes before its end).
    void gestureStarted();
    void gestureEnded();
    // The right button dragged the readings by dx pixels since the last report.
    void dragged(double dx);
    // The wheel turned by steps notches (positive: away from the operator) over at.
    void wheelTurned(double steps, QPointF at);
    void doubleClicked();
    // The mouse is over at with no button down; left(): it is no longer over the chart.
    void pointed(QPointF at);
    void left();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool inPlotArea(const QPoint &pos) const;

    bool live = true;
    bool banding = false;
    bool dragging = false;
    double dragX = 0;
};
