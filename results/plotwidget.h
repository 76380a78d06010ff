#pragma once

#include <QWidget>

// Line chart of the most recent readings.
class PlotWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlotWidget(QWidget *parent = nullptr) : QWidget(parent) {}

    void clearPoints() {}

public slots:
    void getDataSlot(int distance) { Q_UNUSED(distance) }
    void updatePlotSlot() {}
};
