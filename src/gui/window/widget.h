#pragma once

#include "recording/linebacklog.h"
#include "serial/linkhealth.h"
#include "serial/reading.h"
#include "window/operatornotices.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class AutoSaveFile;
class CommissioningPanel;
class ComputerData;
class DevicePanel;
class EvaluationWindow;
class EvaluationWorker;
class LinkPanel;
class PlotWidget;
class PublishPanel;
class QThread;
class ResultPanel;
class SerialMsg;
class SetupTracker;
class TimedSaveSession;
class WindowTeach;
struct StartOptions;

namespace Ui {
class Widget;
}

// The main window, a front over its parts. It builds the form, the parts and the three worker
// threads, wires them in one place (connectObjects), shows the boxes the parts ask for (through
// OperatorNotices, as its own) and ends the program in order. Each concern lives in its part:
//   LinkPanel         the connection panel and its settings
//   DevicePanel       the sensor's commands and the effects of their answers
//   CommissioningPanel  读取全部参数 and the profile: command sequences, their boxes, the check
//   ResultPanel       the labels, the history and the 70 ms display ticks
//   TimedSaveSession  the timed save's series; the window runs its clock and shows its warning
//   EvaluationWindow  评估, a window of its own, made at the first click; its worker is fed the
//                     readings this window takes
//   PublishPanel      发布…: the readings, statistics and status to an MQTT broker
// The slot names below stay as they are: the form connects its controls to on_<object>_<signal>
// by name, and the workers' signals are wired to the others.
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

    // The command line's choices, made as the operator would make them: the port and rate are
    // chosen, timed saving is ticked into the folder (setting.ini keeps its own), and connect is
    // clicked once the event loop runs, so after the window is shown.
    void applyStartOptions(const StartOptions &options);

protected:
    // Closed by the operator: the program ends in order here, and the operator decides what
    // becomes of lines the timed save could not write (a signal ends it without asking, or ends
    // the asking; the lines are logged as lost).
    void closeEvent(QCloseEvent *event) override;

signals:
    void connectSerial_signal(QString serialPort, int baud, int DataBits, int Parity, int StopBits,
                              bool flag);
    // Inert: the serial worker takes readings and awaited answers at all times.
    void setDataMode_signal(bool status);
    void sendSerial_signal(QString cmd);
    void updatePlot_signal();
    void sendSaveFile_signal(QString path, ReadingBatch readings);
    // The window has taken a batch of readings; the serial worker may hand over the next.
    void batchTaken_signal();
    // The same readings, for the evaluation worker: it evaluates what the history holds.
    void evaluationReadings_signal(ReadingBatch readings);

private slots:
    // Connection panel and the serial worker's link reports: forward to LinkPanel (widget.cpp).
    void on_portScanBtn_clicked();
    void on_openPortBtn_clicked();
    void on_closePortBtn_clicked();
    void sendLinkResSlot(QString str, bool flag);
    void linkLostSlot();

    // The sensor's buttons and its answers: forward to DevicePanel (deviceslots.cpp).
    void ackMainMsgSlot(QString cmdStr, QString data);
    void on_setBaudRateBtn_clicked();
    void on_frequenceSetBtn_clicked();
    void on_frequenceGetBtn_clicked();
    void on_readSerialNumberBtn_clicked();
    void on_versionReadBtn_clicked();
    void on_setPauseModeBtn_clicked();
    void on_setDataStreamModeBtn_clicked();
    void on_redLaserOpenBtn_clicked();
    void on_redLaserCloseBtn_clicked();
    void on_redLaserOpenAndDelayBtn_clicked();
    void on_mASetOpenBtn_clicked();
    void on_mASetCloseBtn_clicked();
    void on_mAZoomInverBtn_clicked();
    // "Postive": the form's spelling of these buttons' object names, which connect the slots.
    void on_mAZoomPostiveBtn_clicked();
    void on_mAZoomSetBtn_clicked();
    void on_mAZoomReadBtn_clicked();
    void on_PNPSetOpenBtn_clicked();
    void on_PNPSetCloseBtn_clicked();
    void on_PNPZoomInverBtn_clicked();
    void on_PNPZoomPostiveBtn_clicked();
    void on_PNPZoomSetBtn_clicked();
    void on_PNPZoomReadBtn_clicked();
    void on_NPNSetOpenBtn_clicked();
    void on_NPNSetCloseBtn_clicked();
    void on_NPNZoomInverBtn_clicked();
    void on_NPNZoomPostiveBtn_clicked();
    void on_NPNZoomSetBtn_clicked();
    void on_NPNZoomReadBtn_clicked();

    // The statistics worker's results, the display ticks and the clear: forward to ResultPanel
    // (widget.cpp).
    // The reading count is qint64: at the sensor's full rate it outgrows int within days.
    void showResultMsgSlot(ReadingBatch batch, qint64 pointNum);
    // Not connected: the result panel's own timer runs the tick.
    void showTimerSlot();
    // "crrentTof" (sic): its name in the wiring; keep the spelling.
    void dealedDataSlot(int crrentTof, float mean, float std);
    // Not connected: the result panel's redraw tick goes to the chart directly.
    void updateTimerSlot();
    void on_clearBtn_clicked();
    // 评估: opens the evaluation window, or brings it to the front.
    void on_evaluationBtn_clicked();
    // The serial worker's counts of the line, kept for the evaluation window.
    void linkHealthSlot(LinkHealth health);

    // Saving (recordingslots.cpp): the dialogs and the manual save are the window's own; the
    // check box and the clock's tick forward to TimedSaveSession.
    void on_setManualFileBtn_clicked();
    void on_saveBtn_clicked();
    void on_setSaveDirBtn_clicked();
    void on_TimingSaveBox_stateChanged(int arg1);
    // "Timet": the fixed spelling of the timed save's tick slot.
    void saveHistDataTimetSlot();

private:
    void createWorkers();
    void connectObjects();
    // The end of the link: the results of readings received before it reach the window now.
    void takeReadingsOnTheirWay();
    // The saving locations setting.ini keeps, into their labels.
    void restoreSaveLocations();
    // 记录格式 as setting.ini keeps it, for both saves; the operator's choice is stored.
    void restoreRecordFormat();
    // The timed save's folder, shown in its label (whose text is where the folder lives).
    void useSaveFolder(const QString &folder);
    // The timed save's clock, its warning box and its end at exit.
    void runSaveClock(bool running);
    void showTimedSaveWarning(const QString &text);
    void finishTimedSave();
    // The serial worker's drop total: logged, counted beside the readings, told once a link.
    void readingsDropped(qint64 total);
    // The lost link's box, one at a time.
    void tellLinkLost(const QString &title, const QString &text);

    Ui::Widget *ui;
    // The parts and the chart, children of the window.
    LinkPanel *linkPanel = nullptr;
    DevicePanel *devicePanel = nullptr;
    ResultPanel *resultPanel = nullptr;
    TimedSaveSession *timedSave = nullptr;
    PlotWidget *plotWidget = nullptr;
    CommissioningPanel *commissioningPanel = nullptr;
    PublishPanel *publishPanel = nullptr;
    // What the sensor confirmed in this link, from every command sent and every answer.
    SetupTracker *setupTracker = nullptr;
    WindowTeach *windowTeach = nullptr;
    // The workers, each on its own thread; null once ended.
    SerialMsg *serialMsg = nullptr;
    QThread *serialThread = nullptr;
    ComputerData *computerData = nullptr;
    QThread *computerThread = nullptr;
    AutoSaveFile *autoSaveFile = nullptr;
    QThread *autoSaveThread = nullptr;
    EvaluationWorker *evaluationWorker = nullptr;
    QThread *evaluationThread = nullptr;
    // A window of its own (no parent), so that it can go to another screen; made at the first
    // click on 评估.
    std::unique_ptr<EvaluationWindow> evaluationWindow;
    LinkHealth lastLinkHealth;
    QTimer saveTimer;
    OperatorNotices notices;
    bool isShutDown = false;
    // The drop box has been shown for this link.
    bool dropsTold = false;
    bool linkLostBoxOpen = false;
    // What the timed save's writer could not write by the end, each with its file.
    QVector<LineBacklog::Batch> unwrittenLines;
};
