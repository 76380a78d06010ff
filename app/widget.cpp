#include "widget.h"
#include "ui_widget.h"

#include "autosavefile.h"
#include "computerdata.h"
#include "devicepanel.h"
#include "plotwidget.h"
#include "serialmsg.h"
#include "timedsavesession.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

namespace {
constexpr int historyLineLimit = 600000;

DevicePanel::Controls deviceControls(const Ui::Widget &ui)
{
    DevicePanel::Controls controls;
    controls.setBaudRateBox = ui.setBaudRateBox;
    controls.frequenceBox = ui.frequenceBox;
    controls.frequenceLabel = ui.frequenceLabel;
    controls.serialNumber = ui.serialNumber;
    controls.softwareVersion = ui.softwareVersion;
    controls.mA = {ui.mAZoomInverBtn, ui.mAZoomPostiveBtn, ui.mAZoomSetBtn,  ui.mAZoomReadBtn,
                   ui.mAMinSetBox,    ui.mAMaxSetBox,      ui.mAMinSetLabel, ui.mAMaxSetLabel};
    controls.PNP = {ui.PNPZoomInverBtn, ui.PNPZoomPostiveBtn, ui.PNPZoomSetBtn,  ui.PNPZoomReadBtn,
                    ui.PNPMinSetBox,    ui.PNPMaxSetBox,      ui.PNPMinSetLabel, ui.PNPMaxSetLabel};
    controls.NPN = {ui.NPNZoomInverBtn, ui.NPNZoomPostiveBtn, ui.NPNZoomSetBtn,  ui.NPNZoomReadBtn,
                    ui.NPNMinSetBox,    ui.NPNMaxSetBox,      ui.NPNMinSetLabel, ui.NPNMaxSetLabel};
    return controls;
}
} // namespace

Widget::Widget(QWidget *parent)
    : QWidget(parent), ui(new Ui::Widget), plotWidget(nullptr), serialMsg(nullptr),
      serialThread(nullptr), computerData(nullptr), computerThread(nullptr), autoSaveFile(nullptr),
      autoSaveThread(nullptr), pointCount(0), currentTof(0), meanValue(0), stdValue(0),
      displayInterval(70), isSerialOpen(false)
{
    ui->setupUi(this);
    devicePanel = new DevicePanel(deviceControls(*ui), this); // disables the window controls
    timedSave = new TimedSaveSession(this);
    createWorkers();
    connectObjects();

    ui->resultHistory->document()->setMaximumBlockCount(historyLineLimit);
    applySettings();
    timedSave->setFolder(ui->saveHistPath->text());
    ui->closePortBtn->setEnabled(false);
    on_portScanBtn_clicked();
}

Widget::~Widget()
{
    shutdown();
    delete ui;
}

void Widget::createWorkers()
{
    plotWidget = new PlotWidget();
    ui->plotZoom->addWidget(plotWidget);

    serialMsg = new SerialMsg();
    serialThread = new QThread();
    serialMsg->moveToThread(serialThread);
    serialThread->start();

    computerData = new ComputerData();
    computerThread = new QThread();
    computerData->moveToThread(computerThread);
    computerThread->start();

    autoSaveFile = new AutoSaveFile();
    autoSaveThread = new QThread();
    autoSaveFile->moveToThread(autoSaveThread);
    autoSaveThread->start();

    // A worker is destroyed on its own thread when the thread ends (the serial worker closes
    // its port then).
    for (auto [worker, thread] : {std::pair<QObject *, QThread *>{serialMsg, serialThread},
                                  {computerData, computerThread},
                                  {autoSaveFile, autoSaveThread}})
        connect(thread, &QThread::finished, worker, &QObject::deleteLater);
}

void Widget::connectObjects()
{
    connect(&showTimer, &QTimer::timeout, this, &Widget::showTimerSlot, Qt::DirectConnection);
    connect(&updateTimer, &QTimer::timeout, this, &Widget::updateTimerSlot, Qt::DirectConnection);
    connect(&saveTimer, &QTimer::timeout, this, &Widget::saveHistDataTimetSlot,
            Qt::DirectConnection);
    connect(this, &Widget::connectSerial_signal, serialMsg, &SerialMsg::connectSerialSlot);
    connect(this, &Widget::setDataMode_signal, serialMsg, &SerialMsg::setDataModeSlot);
    connect(this, &Widget::sendSerial_signal, serialMsg, &SerialMsg::sendSerialSlot);
    connect(serialMsg, &SerialMsg::sendLinkRes_signal, this, &Widget::sendLinkResSlot);
    connect(serialMsg, &SerialMsg::ackMainMsg_signal, this, &Widget::ackMainMsgSlot);
    connect(serialMsg, &SerialMsg::getData_signal, computerData, &ComputerData::getDataSlot);
    connect(serialMsg, &SerialMsg::getData_signal, plotWidget, &PlotWidget::getDataSlot);
    connect(computerData, &ComputerData::showResultMsg_signal, this, &Widget::showResultMsgSlot);
    connect(computerData, &ComputerData::dealedData_signal, this, &Widget::dealedDataSlot);
    connect(this, &Widget::updatePlot_signal, plotWidget, &PlotWidget::updatePlotSlot);
    connect(this, &Widget::sendSaveFile_signal, autoSaveFile, &AutoSaveFile::sendSaveFileSlot);
    connect(serialMsg, &SerialMsg::linkLost_signal, this, &Widget::linkLostSlot);

    connect(timedSave, &TimedSaveSession::writeRequested, this, &Widget::sendSaveFile_signal);
    connect(timedSave, &TimedSaveSession::clockNeeded, this, &Widget::runSaveClock);
    connect(timedSave, &TimedSaveSession::warningDue, this, &Widget::showTimedSaveWarning);
    connect(autoSaveFile, &AutoSaveFile::saveFailed_signal, timedSave,
            &TimedSaveSession::writeFailed);
    connect(autoSaveFile, &AutoSaveFile::saveDone_signal, timedSave, &TimedSaveSession::writeDone);

    connect(devicePanel, &DevicePanel::commandReady, this, [this](const QString &text) {
        // The receiver is in command mode before the command is written.
        emit setDataMode_signal(false);
        emit sendSerial_signal(text);
    });
    connect(devicePanel, &DevicePanel::warningDue, this,
            [](const QString &title, const QString &text) {
                QMessageBox::warning(nullptr, title, text);
            });
    connect(devicePanel, &DevicePanel::noticeDue, this, [this](const QString &text) {
        // An answer that comes in while the window shuts down confirms nothing to anyone.
        if (!isShutDown)
            QMessageBox::information(nullptr, QStringLiteral("提示"), text);
    });
}

void Widget::shutdown()
{
    if (isShutDown)
        return;
    isShutDown = true;
    // The link stops first, and every reading it has delivered reaches the window before the
    // timed save writes its last lines. Each thread is asked to quit behind the events already
    // queued for its worker (a bare quit() could end the loop before those are delivered); the
    // worker is then destroyed on its thread, the serial worker closing an open port. Once the
    // serial thread has ended, nothing more reaches the statistics worker; once that has ended,
    // all its results are queued for the window.
    const std::pair<QObject *, QThread *> readingWorkers[] = {{serialMsg, serialThread},
                                                              {computerData, computerThread}};
    for (const auto &[worker, workerThread] : readingWorkers) {
        QThread *thread = workerThread; // a structured binding cannot be captured before C++20
        QMetaObject::invokeMethod(
            worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
        thread->wait();
        delete thread;
    }
    serialThread = computerThread = nullptr;
    serialMsg = nullptr;
    computerData = nullptr;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    showTimer.stop();
    updateTimer.stop();
    finishTimedSave();
    saveTimer.stop();
}
