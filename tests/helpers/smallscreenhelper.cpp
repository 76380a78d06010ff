// The window as the program opens it, on the display it is given: tst_windowsize runs this under
// Xvfb with a 1366 by 768 screen and QT_SCALE_FACTOR=1.5, where the form needs more room than the
// screen has. A Qt Test program; its environment names the rest:
//   LX40K_SCREEN_PIXELS  the screen's size in pixels, e.g. 1366x768
//   LX40K_LANGUAGE       zh or en
// Exit code 0 when every check passed.
#include "program/appsettings.h"
#include "window/screenfit.h"
#include "window/translations.h"
#include "window/widget.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) ||
           qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget);
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2+%3+%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

} // namespace

class SmallScreenChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(workDir.isValid());
        QVERIFY(QDir::setCurrent(workDir.path()));
        QSettings(QString::fromLatin1(AppSettings::fileName), QSettings::IniFormat)
            .setValue(QString::fromLatin1(AppSettings::manualFileSavePathKey), manualFile());
        QVERIFY(translations::installTranslations(*qApp, qEnvironmentVariable("LX40K_LANGUAGE")));
        // As the program opens it.
        window = std::make_unique<Widget>();
        screenfit::fitToScreen(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { window.reset(); }

    // Within the room the screen has for windows, counted in the window's pixels and in the
    // screen's own (a scale factor rounds the one into the other).
    void fitsTheScreen()
    {
        const QRect room = window->screen()->availableGeometry();
        QVERIFY2(room.contains(window->frameGeometry()),
                 qPrintable(describe(window->frameGeometry()) + " on " + describe(room)));
        const QStringList pixels = qEnvironmentVariable("LX40K_SCREEN_PIXELS").split('x');
        QCOMPARE(pixels.size(), 2);
        const QSizeF drawn = QSizeF(window->frameGeometry().size()) * window->devicePixelRatioF();
        QVERIFY2(drawn.width() <= pixels.at(0).toInt() && drawn.height() <= pixels.at(1).toInt(),
                 qPrintable(QStringLiteral("%1x%2").arg(drawn.width()).arg(drawn.height())));
    }

    // Each button, list and number box of the form, on its tab, is whole on the screen once
    // scrolled to; some are not before.
    void everyControlCanBeReached()
    {
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tabs);
        int reached = 0;
        int outOfSightAtFirst = 0;
        const QList<QWidget *> widgets = window->findChildren<QWidget *>();
        for (QWidget *control : widgets) {
            if (!isControl(control))
                continue;
            for (int tab = 0; tab < tabs->count(); ++tab)
                if (tabs->widget(tab)->isAncestorOf(control))
                    tabs->setCurrentIndex(tab);
            // The tab bar's scroll arrows and the like, which the style hides.
            if (!control->isVisibleTo(window.get()))
                continue;
            if (visiblePart(control) != globalRect(control))
                ++outOfSightAtFirst;
            scrollTo(control);
            QVERIFY2(visiblePart(control) == globalRect(control),
                     qPrintable(control->objectName() + ": " + describe(visiblePart(control)) +
                                " of " + describe(globalRect(control))));
            ++reached;
        }
        QVERIFY2(reached >= 50, qPrintable(QString::number(reached)));
        QVERIFY(outOfSightAtFirst > 0);
    }

    // A click where 保存 shows, through the window as the mouse gives it, saves.
    void clickOnSaveSaves()
    {
        auto *save = window->findChild<QPushButton *>(QStringLiteral("saveBtn"));
        QVERIFY(save);
        scrollTo(save);
        const QPoint centre = save->mapTo(window.get(), save->rect().center());
        QVERIFY(visiblePart(save).contains(window->mapToGlobal(centre)));
        QVERIFY(!QFileInfo::exists(manualFile()));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(QFileInfo::exists(manualFile()));
    }

private:
    QString manualFile() const { return workDir.filePath(QStringLiteral("manual.txt")); }

    static QRect globalRect(const QWidget *widget)
    {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }

    // What the screen shows of widget: clipped by every widget it lies in and by the room the
    // screen has for windows.
    QRect visiblePart(const QWidget *widget) const
    {
        QRect part = globalRect(widget) & window->screen()->availableGeometry();
        for (const QWidget *outer = widget->parentWidget(); outer; outer = outer->parentWidget())
            part &= globalRect(outer);
        return part;
    }

    // As the keyboard's focus would: the scroll area the control lies in, if any, shows it.
    static void scrollTo(QWidget *control)
    {
        for (QWidget *outer = control->parentWidget(); outer; outer = outer->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(outer))
                area->ensureWidgetVisible(control);
    }

    QTemporaryDir workDir;
    std::unique_ptr<Widget> window;
};

int main(int argc, char *argv[])
{
    // As the program sets them; QT_SCALE_FACTOR from the environment applies over them.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    QApplication app(argc, argv);
    SmallScreenChecks checks;
    return QTest::qExec(&checks, argc, argv);
}

#include "smallscreenhelper.moc"
