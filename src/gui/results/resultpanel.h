#pragma once

#include "results/displayformat.h"
#include "results/historylog.h"
#include "serial/reading.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class HistoryModel;
class HistoryView;
class QLabel;

// The result labels and the history, which the panel keeps and the history list shows. Results
// arrive at any rate and are buffered; while the link is open a 70 ms tick shows them (every
// reading goes into the history) and asks for a plot redraw. Once the link has ended no tick
// comes: what is buffered shows at once, and so do results still on their way, so that a save
// right after the end holds every reading counted.
class ResultPanel : public QObject
{
    Q_OBJECT

public:
    // The form's controls this panel writes, named as on the form.
    struct Controls
    {
        QLabel *currentDistance;
        QLabel *meanDistance;
        QLabel *stdDistance;
        QLabel *HistoryData;        // readings counted so far
        QLabel *DPS;                // readings per second
        HistoryView *resultHistory; // shows the panel's history
        // Readings the serial worker had to drop, over the same span as the count; hidden while
        // there are none.
        QLabel *droppedReadings = nullptr;
    };

    explicit ResultPanel(const Controls &controls, QObject *parent = nullptr);

    // Readings from the statistics worker, with its reading count after them.
    void addReadings(const ReadingBatch &batch, qint64 count);
    // The newest reading with the mean and deviation of the worker's window.
    void setStatistics(int reading, float mean, float std);
    // Writes the labels and the buffered readings; the ticks call it while the link is open.
    void showTick();
    // The serial worker's drop total for the current link (it starts again with every link).
    void setLinkDrops(qint64 linkTotal);
    qint64 droppedTotal() const { return earlierDrops + linkDrops - linkDropsAtClear; }

    // The ticks run from the opening of the link to its end; the end shows at once.
    void linkOpened();
    void linkClosed();
    bool isShowing() const { return showTimer.isActive(); }

    // Empties the history and restarts the count (and the drops); the labels follow at the next
    // tick.
    void clear();

    // The readings shown so far, oldest first: what the manual save writes.
    const HistoryLog &history() const;
    // After a manual save: the history empties; the count, the drops and the chart go on.
    void clearHistory();

signals:
    // Once per update tick.
    void plotRedrawDue();
    // The statistics and the plot are to start again with the count.
    void cleared();

private:
    // The buffered readings into the history, and the labels but the rate.
    void showReadings();
    void showLabels();
    void showDrops();

    Controls controls;
    HistoryModel *historyModel;
    QTimer showTimer;
    QTimer updateTimer;
    ReadingBatch pendingReadings;
    qint64 pointCount = 0;
    int currentTof = 0;
    float meanValue = 0;
    float stdValue = 0;
    displayformat::ReadingRate readingRate;
    // From the end of the link to its next opening: no tick is coming to show the results.
    bool linkEnded = false;
    // Drops of the links before this one since the clear, this link's total, and that total when
    // the clear came within this link.
    qint64 earlierDrops = 0;
    qint64 linkDrops = 0;
    qint64 linkDropsAtClear = 0;
};
