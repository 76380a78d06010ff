#include "results/labelbackdrop.h"
#include "window/steadytabs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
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

// Readouts in a group box on a tab page, as the form's result labels sit.
struct ReadoutWindow
{
    QWidget window;
    QTabWidget *tabs = new QTabWidget;
    QGroupBox *box = new QGroupBox(QStringLiteral("结果显示"));
    QLabel *reading = new QLabel(QStringLiteral("0.00"));
    QLabel *mean = new QLabel(QStringLiteral("0.00"));

    ReadoutWindow()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(new QPushButton(QStringLiteral("a control wider than any reading")));
        column->addWidget(box);
        auto *readouts = new QVBoxLayout(box);
        readouts->addWidget(new QLabel(QStringLiteral("当前距离(cm)")));
        readouts->addWidget(reading);
        readouts->addWidget(mean);
        tabs->addTab(page, QStringLiteral("基本设置"));
        tabs->addTab(new QWidget, QStringLiteral("输出设置"));
        (new QVBoxLayout(&window))->addWidget(tabs);
        // As in the window: a new text lays nothing out again.
        new SteadyTabs(tabs);
        new LabelBackdrop(reading);
        new LabelBackdrop(mean);
        window.show();
    }
    void setTexts(int n)
    {
        reading->setText(QString::number(n));
        mean->setText(QString::number(n / 7.0, 'g', 6));
    }
};

// Until the window has painted all it is to paint: a pass of the event loop may lay it out and
// ask for a paint that the next pass makes.
void settle(QWidget *window)
{
    for (int quietPasses = 0; quietPasses < 2;) {
        PaintCount count(window);
        const QList<QWidget *> children = window->findChildren<QWidget *>();
        QVector<PaintCount *> counts;
        for (QWidget *child : children)
            counts << new PaintCount(child);
        QCoreApplication::processEvents();
        int paints = count.paints;
        for (PaintCount *childCount : counts) {
            paints += childCount->paints;
            delete childCount;
        }
        quietPasses = paints == 0 ? quietPasses + 1 : 0;
    }
}

// What the window shows (the offscreen platform's backing store, the X server's picture on a
// display), and the window painted afresh.
QImage shownPicture(QWidget *window)
{
    return window->screen()
        ->grabWindow(window->winId(), 0, 0, window->width(), window->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
QImage freshPicture(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

enum class Change { None, WindowGrows, Palette, OtherTabAndBack, OtherWindowActive, Disabled };

} // namespace

Q_DECLARE_METATYPE(Change)

class TestLabelBackdrop : public QObject
{
    Q_OBJECT

private slots:
    void newTextsPaintOnlyTheLabels();
    void showsWhatAFreshPaintShows_data();
    void showsWhatAFreshPaintShows();
};

// Readouts changing their texts at every tick paint themselves, not the group box, the page and
// the tab widget behind them.
void TestLabelBackdrop::newTextsPaintOnlyTheLabels()
{
    ReadoutWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    settle(&form.window);
    PaintCount boxPaints(form.box);
    PaintCount pagePaints(form.tabs->widget(0));
    PaintCount tabPaints(form.tabs);
    PaintCount readingPaints(form.reading);
    for (int n = 1; n <= 5; ++n) {
        const int paintsBefore = readingPaints.paints;
        form.setTexts(n * 1234567);
        QTRY_VERIFY(readingPaints.paints > paintsBefore);
    }
    QCOMPARE(boxPaints.paints, 0);
    QCOMPARE(pagePaints.paints, 0);
    QCOMPARE(tabPaints.paints, 0);
}

void TestLabelBackdrop::showsWhatAFreshPaintShows_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("new texts") << Change::None;
    QTest::newRow("the window grows, the readouts move") << Change::WindowGrows;
    QTest::newRow("another palette") << Change::Palette;
    QTest::newRow("the other tab, and back") << Change::OtherTabAndBack;
    QTest::newRow("another window active") << Change::OtherWindowActive;
    QTest::newRow("the group box disabled") << Change::Disabled;
}

// What the window shows is what it would show painted afresh, texts changed before and after a
// change of what is behind them.
void TestLabelBackdrop::showsWhatAFreshPaintShows()
{
    QFETCH(Change, change);
    ReadoutWindow form;
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.setTexts(1234567);
    settle(&form.window);
    QWidget other;
    switch (change) {
    case Change::None:
        break;
    case Change::WindowGrows:
        form.window.resize(form.window.width() + 60, form.window.height() + 90);
        break;
    case Change::Palette: {
        QPalette palette = form.window.palette();
        palette.setColor(QPalette::Window, QColor(250, 240, 200));
        form.window.setPalette(palette);
        break;
    }
    case Change::OtherTabAndBack:
        form.tabs->setCurrentIndex(1);
        settle(&form.window);
        form.setTexts(7654321);
        settle(&form.window);
        form.tabs->setCurrentIndex(0);
        break;
    case Change::OtherWindowActive:
        // Clear of the window: on a display the picture is what the screen shows.
        other.setGeometry(
            QRect(form.window.screen()->availableGeometry().bottomRight() - QPoint(20, 20),
                  QSize(10, 10)));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        break;
    case Change::Disabled:
        form.box->setEnabled(false);
        break;
    }
    settle(&form.window);
    QCOMPARE(shownPicture(&form.window), freshPicture(&form.window));
    form.setTexts(89);
    settle(&form.window);
    QCOMPARE(shownPicture(&form.window), freshPicture(&form.window));
}

QTEST_MAIN(TestLabelBackdrop)
#include "tst_labelbackdrop.moc"
