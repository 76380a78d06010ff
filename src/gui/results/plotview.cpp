/*
 * Sorts the mouse's events over the chart into gestures and reports them as signals, with
 * positions mapped to the scene. A press in the plot area starts a band or a drag; banding and
 * dragging exclude each other, and the release of the button that started the gesture ends it.
 * Events not used up here go on to QChartView, which draws the band and does its zoom.
 */
#include "results/plotview.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QChart>

PlotView::PlotView(QtCharts::QChart *chart, QWidget *parent) : QChartView(chart, parent)
{
    // Without tracking, Qt sends moves only while a button is down, and pointed() would not be
    // emitted.
    viewport()->setMouseTracking(true);
}

bool PlotView::inPlotArea(const QPoint &pos) const
{
    return chart()->plotArea().contains(mapToScene(pos));
}

void PlotView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (!dragging && !banding && inPlotArea(event->pos())) {
            dragging = true;
            dragX = mapToScene(event->pos()).x();
            emit gestureStarted();
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !dragging && !banding && inPlotArea(event->pos())) {
        banding = true;
        emit gestureStarted();
    }
    QChartView::mousePressEvent(event);
}

void PlotView::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging) {
        const double x = mapToScene(event->pos()).x();
        emit dragged(x - dragX);
        // Each report counts from the one before: moves to 100, 110 and 125 after a press at 100
        // report 0, 10 and 15.
        dragX = x;
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton)
        emit pointed(mapToScene(event->pos()));
    QChartView::mouseMoveEvent(event);
}

void PlotView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (dragging) {
            dragging = false;
            emit gestureEnded();
        }
        event->accept();
        return;
    }
    // The base class zooms to the band in this call, so the axis has changed before gestureEnded()
    // is emitted.
    QChartView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && banding) {
        banding = false;
        emit gestureEnded();
    }
}

void PlotView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void PlotView::wheelEvent(QWheelEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int delta = event->angleDelta().y();
    if (delta == 0 || (live && delta < 0) || !inPlotArea(pos)) {
        QChartView::wheelEvent(event);
        return;
    }
    // Qt counts 120 to a usual notch; a finer wheel's 60 gives half a step.
    emit wheelTurned(delta / 120.0, mapToScene(pos));
    event->accept();
}

bool PlotView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        emit left();
    return QChartView::viewportEvent(event);
}
