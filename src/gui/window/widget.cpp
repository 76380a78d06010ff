#include "window/widget.h"
#include "ui_widget.h"

#include "analysis/evaluationworker.h"
#include "commissioning/commissioningpanel.h"
#include "commissioning/reportsources.h"
#include "commissioning/setuptracker.h"
#include "device/devicepanel.h"
#include "device/windowteach.h"
#include "evaluation/evaluationwindow.h"
#include "program/commandline.h"
#include "publishing/publishpanel.h"
#include "recording/autosavefile.h"
#include "recording/timedsavesession.h"
#include "results/computerdata.h"
#include "results/plotwidget.h"
#include "results/resultpanel.h"
#include "serial/serialmsg.h"
#include "window/linkpanel.h"
#include "window/screenfit.h"
#include "window/steadytabs.h"
#include "window/unwrittenlines.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QPushButton>
#include <QThread>

#include <memory>

namespace {
// How long the exit waits for the writer to finish.
constexpr unsigned long writerFinishMs = 3000;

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

WindowTeach::Controls teachControls(const Ui::Widget &ui)
{
    WindowTeach::Controls controls;
    controls.teachButtons = {ui.mATeachBtn, ui.PNPTeachBtn, ui.NPNTeachBtn};
    controls.minBoxes = {ui.mAMinSetBox, ui.PNPMinSetBox, ui.NPNMinSetBox};
    controls.maxBoxes = {ui.mAMaxSetBox, ui.PNPMaxSetBox, ui.NPNMaxSetBox};
    controls.marginBox = ui.teachMarginBox;
    controls.sourceBox = ui.teachSourceBox;
    controls.countBox = ui.teachCountBox;
    return controls;
}

LinkPanel::Controls linkControls(const Ui::Widget &ui)
{
    LinkPanel::Controls controls;
    controls.serialPortInfoListBox = ui.serialPortInfoListBox;
    controls.baudRateBox = ui.baudRateBox;
    controls.dataBitsBox = ui.dataBitsBox;
    controls.stopBitsBox = ui.stopBitsBox;
    controls.parityBox = ui.parityBox;
    controls.openPortBtn = ui.openPortBtn;
    controls.closePortBtn = ui.closePortBtn;
    controls.autoReconnectBox = ui.autoReconnectBox;
    controls.reconnectStatus = ui.reconnectStatus;
    return controls;
}

} // namespace

Widget::Widget(QWidget *parent) : QWidget(parent), ui(new Ui::Widget)
{
    ui->setupUi(this);
    // On a screen smaller than the form the window scrolls; the ui members stay as they are.
    screenfit::scrollContents(this);
    linkPanel = new LinkPanel(linkControls(*ui), this);       // disables closePortBtn
    devicePanel = new DevicePanel(deviceControls(*ui), this); // disables the window controls
    windowTeach = new WindowTeach(teachControls(*ui), this);
    resultPanel =
        new ResultPanel({ui->currentDistance, ui->meanDistance, ui->stdDistance, ui->HistoryData,
                         ui->DPS, ui->resultHistory, ui->droppedReadings},
                        this);
    timedSave = new TimedSaveSession(this);
    setupTracker = new SetupTracker(this);
    publishPanel = new PublishPanel(ui->publishBtn, ui->publishStatus, this);
    // The result labels change their texts at every tick.
    new SteadyTabs(ui->tabWidget);
    createWorkers();
    CommissioningPanel::Sources sources;
    sources.tracker = setupTracker;
    sources.port = [this] {
        return ui->serialPortInfoListBox->currentText();
    };
    sources.statistics = [this] {
        return reportsources::statistics(evaluationWindow.get(), resultPanel->history(),
                                         ui->DPS->text().toDouble());
    };
    sources.chart = [this] {
        return reportsources::chart(*plotWidget);
    };
    commissioningPanel = new CommissioningPanel(notices, sources);
    ui->commissioningPlace->addWidget(commissioningPanel);
    connectObjects();

    linkPanel->applySettings();
    restoreSaveLocations();
    restoreRecordFormat();
    linkPanel->scanPorts();
    // Until a link opens, the port chosen names the topic root.
    publishPanel->portChosen(ui->serialPortInfoListBox->currentText());
    publishPanel->restore();
}

void Widget::applyStartOptions(const StartOptions &options)
{
    if (!options.port.isEmpty())
        linkPanel->selectPort(options.port);
    if (options.baud != 0)
        linkPanel->selectBaudRate(options.baud);
    if (!options.autosaveDir.isEmpty()) {
        // Not stored: a line PC that starts with this folder every time leaves the one the
        // operator chose in the dialog as it was, for a start without the option.
        useSaveFolder(options.autosaveDir);
        ui->TimingSaveBox->setChecked(true);
    }
    if (options.connect)
        QMetaObject::invokeMethod(ui->openPortBtn, &QPushButton::click, Qt::QueuedConnection);
}

Widget::~Widget()
{
    shutdown();
    if (!unwrittenLines.isEmpty()) {
        qCWarning(lcRecording).noquote()
            << "<Widget/shutdown> lines of the timed save lost at exit:"
            << LineBacklog::lineCount(unwrittenLines);
    }
    delete ui;
}

void Widget::closeEvent(QCloseEvent *event)
{
    shutdown();
    if (!unwrittenLines.isEmpty()) {
        // Lines left after a signal are logged as lost on the way out.
        const qint64 discarded = UnwrittenLines::settle(notices, this, unwrittenLines);
        if (discarded > 0)
            qCWarning(lcRecording).noquote()
                << "<Widget/closeEvent> lines of the timed save discarded by the operator:"
                << discarded;
    }
    QWidget::closeEvent(event);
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

    evaluationWorker = new EvaluationWorker();
    evaluationThread = new QThread();
    evaluationWorker->moveToThread(evaluationThread);
    evaluationThread->start();

    // A worker is destroyed on its own thread when the thread ends (the serial worker closes
    // its port then).
    for (auto [worker, thread] : {std::pair<QObject *, QThread *>{serialMsg, serialThread},
                                  {computerData, computerThread},
                                  {autoSaveFile, autoSaveThread},
                                  {evaluationWorker, evaluationThread}})
        connect(thread, &QThread::finished, worker, &QObject::deleteLater);
}

void Widget::connectObjects()
{
    connect(resultPanel, &ResultPanel::plotRedrawDue, plotWidget, &PlotWidget::updatePlotSlot);
    // The statistics worker is reset on its own thread.
    connect(resultPanel, &ResultPanel::cleared, computerData, &ComputerData::clearDataSlot,
            Qt::QueuedConnection);
    connect(resultPanel, &ResultPanel::cleared, plotWidget, &PlotWidget::clearPoints);
    connect(resultPanel, &ResultPanel::cleared, evaluationWorker, &EvaluationWorker::clear);
    connect(this, &Widget::evaluationReadings_signal, evaluationWorker,
            &EvaluationWorker::addReadings);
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
    // Taken once the slot above has run; a window that falls behind holds the readings back in
    // the serial worker, where they are bounded.
    connect(computerData, &ComputerData::showResultMsg_signal, this, &Widget::batchTaken_signal);
    connect(this, &Widget::batchTaken_signal, serialMsg, &SerialMsg::batchTakenSlot);
    connect(serialMsg, &SerialMsg::readingsDropped_signal, this, &Widget::readingsDropped);
    connect(serialMsg, &SerialMsg::linkHealth_signal, this, &Widget::linkHealthSlot);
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

    connect(linkPanel, &LinkPanel::linkRequested, this,
            [this](const LinkSettings &line, bool open) {
                emit connectSerial_signal(line.portName, line.baudRate, line.dataBits, line.parity,
                                          line.stopBits, open);
            });
    connect(linkPanel, &LinkPanel::opened, this, [this] {
        dropsTold = false;
        resultPanel->linkOpened();
        timedSave->linkOpened();
        publishPanel->linkOpened();
    });
    connect(linkPanel, &LinkPanel::linkRequested, publishPanel,
            [this](const LinkSettings &line, bool open) {
                if (open)
                    publishPanel->portChosen(line.portName);
            });
    // Closed or lost alike: the labels show the end of the stream, and timed saving writes what
    // was collected and pauses until the link opens again with the box still ticked.
    const auto linkEnded = [this] {
        takeReadingsOnTheirWay();
        resultPanel->linkClosed();
        timedSave->linkClosed();
        publishPanel->linkClosed();
    };
    connect(linkPanel, &LinkPanel::closed, this, linkEnded);
    connect(linkPanel, &LinkPanel::lost, this, linkEnded);
    connect(linkPanel, &LinkPanel::openChanged, devicePanel, &DevicePanel::setLinkOpen);

    const auto sendCommand = [this](const QString &text) {
        // Inert, kept in the wiring: the worker awaits the answer the command's row names.
        emit setDataMode_signal(false);
        emit sendSerial_signal(text);
    };
    connect(devicePanel, &DevicePanel::commandReady, this, sendCommand);
    connect(commissioningPanel, &CommissioningPanel::commandReady, this, sendCommand);
    // Every command text on its way to the serial worker and every answer, whoever sent it.
    connect(this, &Widget::sendSerial_signal, setupTracker, &SetupTracker::commandSent);
    connect(serialMsg, &SerialMsg::ackMainMsg_signal, setupTracker, &SetupTracker::answerArrived);
    connect(linkPanel, &LinkPanel::opened, setupTracker, &SetupTracker::linkOpened);
    // After the window's own connection: the device panel fills its labels from an answer before
    // the sequence that asked for it may end with its box.
    connect(serialMsg, &SerialMsg::ackMainMsg_signal, commissioningPanel,
            &CommissioningPanel::answerArrived);
    connect(serialMsg, &SerialMsg::answerMissing_signal, commissioningPanel,
            &CommissioningPanel::answerMissing);
    connect(linkPanel, &LinkPanel::openChanged, commissioningPanel,
            &CommissioningPanel::setLinkOpen);
    connect(linkPanel, &LinkPanel::closed, commissioningPanel, &CommissioningPanel::linkEnded);
    connect(linkPanel, &LinkPanel::lost, commissioningPanel, &CommissioningPanel::linkEnded);

    // The boxes the parts ask for: over the window, over the chart, or on their own.
    const auto boxOver = [this](QMessageBox::Icon icon, QWidget *over) {
        return [this, icon, over](const QString &title, const QString &text) {
            notices.tell({icon, over, title, text});
        };
    };
    connect(linkPanel, &LinkPanel::criticalDue, this, boxOver(QMessageBox::Critical, this));
    connect(linkPanel, &LinkPanel::warningDue, this, &Widget::tellLinkLost);
    connect(devicePanel, &DevicePanel::warningDue, this, boxOver(QMessageBox::Warning, nullptr));
    connect(devicePanel, &DevicePanel::noticeDue, this,
            [this](const QString &text, const QString &code) {
                // A sequence ends with one box of its own in place of one per answer it awaits;
                // a button clicked meanwhile still gets its box. (The panel hears the answer
                // after this, so the step on the line still awaits it here.)
                if (commissioningPanel->awaits(code))
                    return;
                notices.tell({QMessageBox::Information, nullptr, tr("提示"), text});
            });
    connect(plotWidget, &PlotWidget::warningDue, this, boxOver(QMessageBox::Warning, plotWidget));

    connect(setupTracker, &SetupTracker::setupChanged, plotWidget,
            [this] { plotWidget->showSetup(setupTracker->setup()); });
    connect(setupTracker, &SetupTracker::setupChanged, publishPanel,
            [this] { publishPanel->showSetup(setupTracker->setup()); });

    connect(windowTeach, &WindowTeach::rangeWanted, evaluationWorker,
            &EvaluationWorker::measureRange);
    connect(evaluationWorker, &EvaluationWorker::rangeMeasured, windowTeach, &WindowTeach::fill);
    connect(windowTeach, &WindowTeach::warningDue, this, boxOver(QMessageBox::Warning, nullptr));
}

void Widget::readingsDropped(qint64 total)
{
    qCDebug(lcSerial) << "<Widget/readingsDropped> readings dropped so far:" << total;
    resultPanel->setLinkDrops(total);
    if (dropsTold)
        return;
    dropsTold = true;
    notices.tell({QMessageBox::Warning, this, tr("警告"),
                  tr("电脑处理速度跟不上数据速率，已丢弃 %1 个读数").arg(total)});
}

void Widget::tellLinkLost(const QString &title, const QString &text)
{
    // With 自动重连 the link may come back and go again while the first box waits for the
    // operator, and the boxes would pile up.
    if (linkLostBoxOpen)
        return;
    linkLostBoxOpen = true;
    notices.tell({QMessageBox::Warning, this, title, text});
    linkLostBoxOpen = false;
}

void Widget::takeReadingsOnTheirWay()
{
    if (!computerData)
        return;
    // The serial worker handed its last readings to the statistics worker before it answered.
    // Once that worker has handled everything queued for it, its results are queued here and are
    // taken in at once (only results and drop counts come here while the link is down), so the
    // history, the labels and a save right after the end hold every reading counted.
    QMetaObject::invokeMethod(
        computerData, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void Widget::on_portScanBtn_clicked()
{
    linkPanel->scanPorts();
}

void Widget::on_openPortBtn_clicked()
{
    linkPanel->requestOpen();
}

void Widget::on_closePortBtn_clicked()
{
    linkPanel->requestClose();
}

void Widget::sendLinkResSlot(QString str, bool flag)
{
    linkPanel->handleLinkResult(str, flag);
}

void Widget::linkLostSlot()
{
    linkPanel->handleLinkLost();
}

void Widget::shutdown()
{
    if (isShutDown)
        return;
    isShutDown = true;
    // Left open it would keep the program running.
    if (evaluationWindow)
        evaluationWindow->close();
    // Answers and reports that come in from now on open no box: nobody would close it.
    notices.shutDown();
    // No retry of a lost link reaches the worker from now on.
    disconnect(linkPanel, &LinkPanel::linkRequested, this, nullptr);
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
    // Fed by the window only, which has taken its last readings now.
    QMetaObject::invokeMethod(
        evaluationWorker, [thread = evaluationThread] { thread->quit(); }, Qt::QueuedConnection);
    evaluationThread->wait();
    delete evaluationThread;
    evaluationThread = nullptr;
    evaluationWorker = nullptr;
    resultPanel->linkClosed();
    publishPanel->linkClosed();
    publishPanel->shutdown();
    finishTimedSave();
    saveTimer.stop();
}

void Widget::finishTimedSave()
{
    if (!autoSaveFile || !autoSaveThread)
        return;
    timedSave->finish();
    // The writer finishes everything queued so far, gives the lines of failed writes their last
    // try, and ends its thread. A writer held up in the file system (a stalled network share) is
    // waited for only so long: the program ends all the same and says what it could not write.
    AutoSaveFile *writer = autoSaveFile;
    QThread *thread = autoSaveThread;
    // Filled on the writer's thread; read here only once that thread has ended.
    const auto unwritten = std::make_shared<QVector<LineBacklog::Batch>>();
    QMetaObject::invokeMethod(
        writer,
        [writer, thread, unwritten] {
            writer->finishSlot();
            *unwritten = writer->waitingLines();
            thread->quit();
        },
        Qt::QueuedConnection);
    const bool finished = thread->wait(writerFinishMs);
    // Takes in the writer's last reports: what it wrote and what the bound dropped.
    QCoreApplication::sendPostedEvents(timedSave, QEvent::MetaCall);
    autoSaveFile = nullptr;
    autoSaveThread = nullptr;
    if (finished) {
        delete thread;
        unwrittenLines = std::move(*unwritten);
        return;
    }
    // Left running: destroying a running thread would abort the program. Should the writer ever
    // get on, it writes what it holds and ends its thread, which deletes it.
    disconnect(writer, nullptr, timedSave, nullptr);
    disconnect(this, nullptr, writer, nullptr);
    qCWarning(lcRecording).noquote()
        << "<Widget/finishTimedSave> the writer did not finish within" << writerFinishMs
        << "ms; lines of the timed save not written:" << timedSave->linesWithWriter();
}

// The result display's slots hand over to the result panel; the timed save keeps the readings
// while it runs. Their lines are made where they are shown or written.
void Widget::showResultMsgSlot(ReadingBatch batch, qint64 pointNum)
{
    resultPanel->addReadings(batch, pointNum);
    timedSave->addReadings(batch);
    publishPanel->offer(batch);
    emit evaluationReadings_signal(batch);
}

void Widget::showTimerSlot()
{
    resultPanel->showTick();
}

void Widget::dealedDataSlot(int crrentTof, float mean, float std)
{
    resultPanel->setStatistics(crrentTof, mean, std);
}

void Widget::updateTimerSlot()
{
    emit updatePlot_signal();
}

void Widget::on_clearBtn_clicked()
{
    resultPanel->clear();
}

void Widget::on_evaluationBtn_clicked()
{
    if (!evaluationWindow) {
        evaluationWindow = std::make_unique<EvaluationWindow>();
        EvaluationWindow *window = evaluationWindow.get();
        // Computes only while the window is on screen.
        connect(window, &EvaluationWindow::settingsChanged, evaluationWorker,
                &EvaluationWorker::setSettings);
        connect(window, &EvaluationWindow::resetRequested, evaluationWorker,
                &EvaluationWorker::reset);
        connect(evaluationWorker, &EvaluationWorker::resultReady, window,
                &EvaluationWindow::showResult);
        window->showLinkHealth(lastLinkHealth);
    }
    evaluationWindow->show();
    evaluationWindow->raise();
    evaluationWindow->activateWindow();
}

void Widget::linkHealthSlot(LinkHealth health)
{
    lastLinkHealth = health;
    if (evaluationWindow)
        evaluationWindow->showLinkHealth(health);
}
