#include "window/steadytabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Counts the paints of one widget.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A window with a tab widget whose page holds a readout label beside a button, under a wider
// control that sets the page's width, as the form's result labels sit under its link controls.
struct TabbedWindow
{
    QWidget window;
    QTabWidget *tabs = new QTabWidget;
    QLabel *readout = new QLabel(QStringLiteral("0"));
    QPushButton *neighbour = new QPushButton(QStringLiteral("open"));

    TabbedWindow()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(new QPushButton(QStringLiteral("a control wider than any reading")));
        auto *row = new QHBoxLayout;
        column->addLayout(row);
        // The readout has room to spare, so its text does not move the button.
        row->addWidget(readout, 1);
        row->addWidget(neighbour);
        tabs->addTab(page, QStringLiteral("link"));
        tabs->addTab(new QWidget, QStringLiteral("device"));
        (new QVBoxLayout(&window))->addWidget(tabs);
        new SteadyTabs(tabs);
        window.show();
    }
};
} // namespace

class TestSteadyTabs : public QObject
{
    Q_OBJECT

private slots:
    void readoutChangesLeaveTheTabAlone();
    void aWiderPageStillWidensTheWindow();
    void tabTextsStillReachTheTabBar();
};

// The readout changing its text at every tick repaints the readout, not the whole tab.
void TestSteadyTabs::readoutChangesLeaveTheTabAlone()
{
    TabbedWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    // Painted whole now: no paint of the start is left to come.
    form.window.repaint();
    PaintCount neighbourPaints(form.neighbour);
    PaintCount readoutPaints(form.readout);
    // Widths of every kind, none wider than the page gives the readout at first. A change that
    // lays the page out again repaints the neighbour in the same pass as the readout.
    for (const char *text : {"8", "12345678", "1.5e+06", "7", "999"}) {
        const int paintsBefore = readoutPaints.paints;
        form.readout->setText(QString::fromLatin1(text));
        QTRY_VERIFY(readoutPaints.paints > paintsBefore);
    }
    QCOMPARE(neighbourPaints.paints, 0);
}

// A page that needs more room than the window has still gets it.
void TestSteadyTabs::aWiderPageStillWidensTheWindow()
{
    TabbedWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const int widthBefore = form.window.width();
    form.readout->setText(QString(widthBefore / form.readout->fontMetrics().averageCharWidth() + 20,
                                  QLatin1Char('8')));
    QTRY_VERIFY(form.window.width() > widthBefore);
    QTRY_VERIFY(form.readout->width() >= form.readout->sizeHint().width());
}

// A tab that gets a longer name is shown whole.
void TestSteadyTabs::tabTextsStillReachTheTabBar()
{
    TabbedWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    form.window.resize(800, 300);
    QTRY_COMPARE(form.tabs->width(), 800 - 2 * form.window.layout()->contentsMargins().left());
    form.tabs->setTabText(1, QStringLiteral("device settings and outputs"));
    QTRY_COMPARE(form.tabs->tabBar()->width(), form.tabs->tabBar()->sizeHint().width());
    QVERIFY(form.tabs->tabBar()->tabRect(1).width() >
            form.tabs->tabBar()->fontMetrics().horizontalAdvance(form.tabs->tabText(1)));
}

QTEST_MAIN(TestSteadyTabs)
#include "tst_steadytabs.moc"
