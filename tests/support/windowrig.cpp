/*
 * Drives the whole window against a simulated sensor, from a work folder that is the current
 * directory meanwhile. openWindow must come before the link and save helpers, and startSimulator
 * before openLink without a port or stream. The worker's signals fill the counters that tests
 * read, and the settle methods wait until work handed to the other threads is done.
 */
#include "windowrig.h"

#include "recording/savenaming.h"
#include "recording/timedsavesession.h"
#include "window/widget.h"
#include "workercatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {
// Long enough for a loaded machine: a wait that ends on its event costs nothing more.
constexpr int generousMs = 30000;
} // namespace

// The old folder is noted in the initialiser, before the current directory changes.
WindowRig::WindowRig() : previousFolder(QDir::currentPath())
{
    QVERIFY(work.isValid());
    QVERIFY(QDir::setCurrent(work.path()));
}

// The window goes first, while boxes can still answer a message it shows and the simulator is
// still there. The current directory is put back before the members, the work folder among them,
// are destroyed.
WindowRig::~WindowRig()
{
    window.reset();
    boxes.reset();
    sim.reset();
    qunsetenv("LX40K_EXTRA_PORTS");
    QDir::setCurrent(previousFolder);
}

QString WindowRig::path(const QString &name) const
{
    return work.filePath(name);
}

void WindowRig::setSetting(const QString &key, const QVariant &value)
{
    // The relative name lands in the work folder. The temporary QSettings writes its file when
    // destroyed, at the end of this statement.
    QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat).setValue(key, value);
}

SimOptions WindowRig::quietSensor()
{
    SimOptions options;
    options.rate = 0;
    return options;
}

void WindowRig::startSimulator(const SimOptions &options)
{
    sim = std::make_unique<SimServer>(options);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
}

void WindowRig::openWindow()
{
    // Made before the window, so that a box shown during its construction is answered too.
    boxes = std::make_unique<MessageBoxCatcher>();
    WorkerCatcher catcher;
    // The filter is installed only while the window is constructed, which is when the catcher has
    // to pick up the worker and the writer.
    qApp->installEventFilter(&catcher);
    window = std::make_unique<Widget>();
    qApp->removeEventFilter(&catcher);
    window->show();
    worker = catcher.worker;
    writer = catcher.writer;
    QVERIFY(worker);
    QVERIFY(writer);

    connect(worker, &SerialMsg::getData_signal, this, [this](ReadingBatch batch) {
        for (const Reading &reading : qAsConst(batch))
            received << reading.distance;
    });
    // Splits received in two: readings below this index arrived before the loss was reported.
    connect(worker, &SerialMsg::linkLost_signal, this,
            [this] { receivedAtLoss = received.size(); });
    connect(worker, &SerialMsg::readingsDropped_signal, this,
            [this](qint64 total) { droppedTotal = total; });
    connect(worker, &SerialMsg::sendLinkRes_signal, this,
            [this](const QString &answer, bool succeeded) {
                // Answers to other link requests are not counted.
                if (answer != QLatin1String("open"))
                    return;
                ++openAnswers;
                emit openAnswered(succeeded);
            });
}

void WindowRig::openLink(const QString &port)
{
    // Set before the scan is clicked, so that the scan can list the port.
    qputenv("LX40K_EXTRA_PORTS", port.toLocal8Bit());
    QTest::mouseClick(button("portScanBtn"), Qt::LeftButton);
    auto *ports = find<QComboBox>("serialPortInfoListBox");
    const int index = ports->findText(port);
    QVERIFY2(index >= 0, qPrintable(port));
    ports->setCurrentIndex(index);
    QTest::mouseClick(button("openPortBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(button("closePortBtn")->isEnabled(), generousMs);
}

void WindowRig::openLink()
{
    QVERIFY(sim);
    openLink(sim->portName());
}

void WindowRig::closeLink()
{
    QTest::mouseClick(button("closePortBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(button("openPortBtn")->isEnabled(), generousMs);
}

void WindowRig::stream(const QVector<int> &readings, double rate)
{
    // The spy exists before the readings start, so the end of a short sequence is not missed.
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    sim->setReadingSequence(readings);
    sim->setRate(rate);
    QVERIFY(finished.wait(generousMs));
}

void WindowRig::startTimedSave(int secondsPerFile)
{
    find<QSpinBox>("saveTimerSet")->setValue(secondsPerFile);
    auto *box = find<QCheckBox>("TimingSaveBox");
    clickIndicator(box);
    QVERIFY(box->isChecked());
}

// A check box reacts only around its indicator and text, so a click at the middle of a wide one
// could miss.
void WindowRig::clickIndicator(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QPoint indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator);
}

void WindowRig::settleWorker()
{
    // Twice: a loss the worker noticed just before the first call is finished by a call it queues
    // to itself, behind the first.
    for (int call = 0; call < 2; ++call)
        QMetaObject::invokeMethod(
            worker, [] {}, Qt::BlockingQueuedConnection);
    // Delivers what the worker has queued for this thread, so the counters are up to date on
    // return.
    QCoreApplication::processEvents();
}

// The other way round from settleWorker: events waiting here may hand work to the writer, so they
// run first and the empty call then waits behind that work. The writer must live in another
// thread, or the blocking call would deadlock.
void WindowRig::settleWriter()
{
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(
        writer, [] {}, Qt::BlockingQueuedConnection);
}

bool WindowRig::saveClockTicks(const QString &folder)
{
    // Writes still under way are finished first, so they are not taken for a tick.
    settleWriter();
    const QStringList before = savenaming::autoSaveSeries(folder);
    // Compares the list of files, not their contents: a tick shows as a change in the series.
    return QTest::qWaitFor([&] { return savenaming::autoSaveSeries(folder) != before; },
                           generousMs);
}

bool WindowRig::saveClockStopped(const QString &folder)
{
    settleWriter();
    const QStringList before = savenaming::autoSaveSeries(folder);
    // Two intervals, so that a clock still running would have ticked at least once, wherever in
    // its interval the wait began.
    QTest::qWait(2 * TimedSaveSession::tickIntervalMs);
    return savenaming::autoSaveSeries(folder) == before;
}

QPushButton *WindowRig::button(const char *name) const
{
    return find<QPushButton>(name);
}

// A text that is not a number counts as 0.
qint64 WindowRig::counted() const
{
    return find<QLabel>("HistoryData")->text().toLongLong();
}
