#pragma once

#include "sim/simserver.h"
#include "testsupport.h"
#include "window/widget.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>

#include <memory>

class AutoSaveFile;
class QCheckBox;
class QPushButton;
class SerialMsg;

// The running window as an operator has it: a working folder of its own (the window keeps its
// setting.ini there), the simulated sensor on a pseudo-terminal, a box catcher made before the
// window, the window with its serial worker and timed-save writer caught on their way to their
// threads, and the link opened with the operator's clicks. Made in a suite's init(), gone in its
// cleanup(). Each step verifies as it goes: after one, QTest::currentTestFailed() tells whether it
// went through.
class WindowRig : public QObject
{
    Q_OBJECT

public:
    // A fresh working folder, made the current one.
    WindowRig();
    // The window goes first, then the catcher and the simulator; the folder that was current
    // before is current again.
    ~WindowRig() override;

    // A path in the working folder.
    QString path(const QString &name) const;
    // Written into setting.ini, for the window to find at start.
    void setSetting(const QString &key, const QVariant &value);

    // A sensor that streams nothing until told, and answers every command at once.
    static SimOptions quietSensor();
    void startSimulator(const SimOptions &options = quietSensor());
    // The box catcher, then the window, shown; its workers caught on the way.
    void openWindow();
    // A scan with port among the extra ports, the port picked and 连接 clicked; returns once the
    // panel shows the link open.
    void openLink(const QString &port);
    void openLink(); // the simulator's port
    // 断开 clicked; returns once 连接 can be clicked again.
    void closeLink();
    // The simulator streams exactly these readings at rate; returns once the last is on the line.
    void stream(const QVector<int> &readings, double rate);
    // Timed saving on, secondsPerFile to a file: the box ticked with a click on its indicator.
    void startTimedSave(int secondsPerFile);
    // A click where the operator clicks a check box: on its indicator.
    static void clickIndicator(QCheckBox *box);

    // Returns once the serial worker has handled every request made of it so far and the window
    // has taken in what the worker said meanwhile: a report not in by then is not on its way.
    void settleWorker();
    // Returns once the writer has done the writes handed to it so far.
    void settleWriter();
    // Whether the timed save's clock runs, as the files in folder show it: each tick writes, also
    // when there are no lines, and begins the next file of the series once the seconds for a file
    // are up. So the first tick after the box is ticked makes AutoSave0.txt, and with one second
    // to a file every tick makes a file. saveClockTicks() waits for a file that was not there;
    // saveClockStopped() lets the writes asked for land, then lets two ticks' time pass (there is
    // nothing else to wait for when nothing comes) and sees no new file.
    bool saveClockTicks(const QString &folder);
    bool saveClockStopped(const QString &folder);

    QPushButton *button(const char *name) const;
    template <typename T> T *find(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    // The count the window shows beside 已记录数据.
    qint64 counted() const;

    std::unique_ptr<SimServer> sim;
    std::unique_ptr<MessageBoxCatcher> boxes;
    std::unique_ptr<Widget> window;
    SerialMsg *worker = nullptr;
    AutoSaveFile *writer = nullptr;

    // What the serial worker said: the readings it handed over, in order; how many of them had
    // come at the last loss of the link (-1: none yet); its drop total as it last told it (it
    // starts again with each link); its answers to open requests, failed ones included.
    QVector<int> received;
    int receivedAtLoss = -1;
    qint64 droppedTotal = 0;
    int openAnswers = 0;

signals:
    // The worker answered an open request (also a retry's); openAnswers counts it already.
    void openAnswered(bool succeeded);

private:
    QString previousFolder;
    QTemporaryDir work;
};
