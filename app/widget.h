#pragma once

#include "reading.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class AutoSaveFile;
class ComputerData;
class DevicePanel;
class LinkPanel;
class PlotWidget;
class QThread;
class ResultPanel;
class SerialMsg;
class TimedSaveSession;

namespace Ui {
class Widget;
}

// The main window: connection panel, device configuration, results and recording.
// Its members are implemented per subsystem: app/ (construction, wiring, and the slots that
// forward to LinkPanel, DevicePanel and ResultPanel), recording/ (saving).
class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

    // Ends in order: the link closes, the readings already received reach the window, the
    // timed save writes them, and the worker threads stop (the writer is waited for a few
    // seconds at most). Safe to call more than once.
    void shutdown();

signals:
    void connectSerial_signal(QString serialPort, int baud, int DataBits, int Parity, int StopBits,
                              bool flag);
    void setDataMode_signal(bool status);
    void sendSerial_signal(QString cmd);
    void updatePlot_signal();
    void sendSaveFile_signal(QString path, ReadingBatch msgList);

private slots:
    void on_portScanBtn_clicked();
    void on_openPortBtn_clicked();
    void on_closePortBtn_clicked();
    void sendLinkResSlot(QString str, bool flag);

    void ackMainMsgSlot(QString cmdStr, QString data);

    // The reading count is qint64: at the sensor's full rate it outgrows int within days.
    void showResultMsgSlot(QStringList distanceStr, qint64 pointNum);
    void showTimerSlot();
    // "crrentTof" (sic) is this parameter's documented name; keep the spelling.
    void dealedDataSlot(int crrentTof, float mean, float std);
    void updateTimerSlot();

    // "Timet": the fixed spelling of the timed save's tick slot.
    void saveHistDataTimetSlot();

    void on_setBaudRateBtn_clicked();
    void on_frequenceSetBtn_clicked();
    void on_frequenceGetBtn_clicked();
    void on_readSerialNumberBtn_clicked();

    void on_clearBtn_clicked();

    void on_saveBtn_clicked();

    void on_TimingSaveBox_stateChanged(int arg1);

    void on_versionReadBtn_clicked();

    void on_setSaveDirBtn_clicked();

    void on_setManualFileBtn_clicked();

    void on_mASetOpenBtn_clicked();
    void on_mASetCloseBtn_clicked();
    void on_PNPSetOpenBtn_clicked();
    void on_PNPSetCloseBtn_clicked();
    void on_NPNSetOpenBtn_clicked();
    void on_NPNSetCloseBtn_clicked();
    void on_mAZoomInverBtn_clicked();
    // "Postive": the form's spelling of these buttons' object names, which connect the slots.
    void on_mAZoomPostiveBtn_clicked();
    void on_PNPZoomInverBtn_clicked();
    void on_PNPZoomPostiveBtn_clicked();
    void on_NPNZoomInverBtn_clicked();
    void on_NPNZoomPostiveBtn_clicked();
    void on_redLaserOpenBtn_clicked();
    void on_redLaserCloseBtn_clicked();
    void on_setPauseModeBtn_clicked();
    void on_setDataStreamModeBtn_clicked();
    void on_mAZoomSetBtn_clicked();
    void on_PNPZoomSetBtn_clicked();
    void on_NPNZoomSetBtn_clicked();
    void on_mAZoomReadBtn_clicked();
    void on_PNPZoomReadBtn_clicked();
    void on_NPNZoomReadBtn_clicked();
    void on_redLaserOpenAndDelayBtn_clicked();

    // --- connection panel (app/) ---
    void linkLostSlot();

private:
    // --- construction (app/widget.cpp) ---
    void createWorkers();
    void connectObjects();
    // Tests read the link state and the timers through it (tests/support).
    friend class WidgetProbe;

    // --- recording (recording/) ---
    // The dialog's answer (an empty name: cancelled).
    Q_INVOKABLE void chooseManualFile(const QString &fileName);
    // The timed save's clock and its warning box.
    void runSaveClock(bool running);
    void showTimedSaveWarning(const QString &text);
    void finishTimedSave();

    Ui::Widget *ui;
    LinkPanel *linkPanel = nullptr;
    DevicePanel *devicePanel = nullptr;
    PlotWidget *plotWidget;
    ResultPanel *resultPanel;
    SerialMsg *serialMsg;
    QThread *serialThread;
    ComputerData *computerData;
    QThread *computerThread;
    AutoSaveFile *autoSaveFile;
    QThread *autoSaveThread;
    TimedSaveSession *timedSave = nullptr;
    QTimer saveTimer;
    bool isShutDown = false;
};
