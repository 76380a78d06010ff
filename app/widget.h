#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

class AutoSaveFile;
class ComputerData;
class PlotWidget;
class QThread;
class ResultPanel;
class SerialMsg;

namespace Ui {
class Widget;
}

// The main window: connection panel, device configuration, results and recording.
// Its members are implemented per subsystem: app/ (construction, connection panel,
// settings, the result display's slots), device/ (commands, acknowledgements), recording/
// (saving); the result display itself is the ResultPanel (results/).
class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

    // Stops timers, writes what still waits for the timed save, closes the port on its
    // thread and stops the worker threads. Safe to call more than once.
    void shutdown();

signals:
    void connectSerial_signal(QString serialPort, int baud, int DataBits, int Parity, int StopBits,
                              bool flag);
    void setDataMode_signal(bool status);
    void sendSerial_signal(QString cmd);
    void updatePlot_signal();
    void sendSaveFile_signal(QString path, QStringList msgList);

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

    // --- recording (recording/) ---
    void timedSaveFailedSlot(QString path, int droppedLines);

private:
    // --- construction and connection panel (app/widget.cpp) ---
    void createWorkers();
    void connectObjects();
    void applySettings();
    void stopDisplayTimers();
    void requestLink(bool open);
    void setLinkControlsOpen(bool open);
    // Tests read the link state and the timers through it (tests/support).
    friend class WidgetProbe;

    // --- device commands and acknowledgements (device/) ---
    void sendCommand(const QString &cmd);
    // Link check, input check and send for the catalogue row of this button.
    void runDeviceCommand(const char *control);
    int decodeFirstWord(QString data);
    int decodeSecondWord(QString data);
    void enableMAZoomControls(bool on);
    void enablePNPZoomControls(bool on);
    void enableNPNZoomControls(bool on);

    // --- recording (recording/) ---
    // The dialogs' answers (an empty name: cancelled).
    Q_INVOKABLE void chooseManualFile(const QString &fileName);
    Q_INVOKABLE void chooseSaveDir(const QString &folder);
    // The link closed (or was lost) / opened: write what was collected and stop the clock /
    // resume the series where it was, when the box is still ticked.
    void timedSaveLinkClosed();
    void timedSaveLinkOpened();
    void flushTimedSave();
    void finishTimedSave();

    Ui::Widget *ui;
    PlotWidget *plotWidget;
    ResultPanel *resultPanel;
    SerialMsg *serialMsg;
    QThread *serialThread;
    ComputerData *computerData;
    QThread *computerThread;
    AutoSaveFile *autoSaveFile;
    QThread *autoSaveThread;
    QTimer saveTimer;
    QStringList pendingSaveLines;
    bool timedSaveOn;
    int autoSaveFileIndex;
    int saveCountdown;
    bool isSerialOpen;
    int zoomLimit;
    bool isShutDown = false;

    // --- recording (recording/) ---
    bool timedSaveWarningOpen = false;
    int timedSaveLostLines = 0;
};
