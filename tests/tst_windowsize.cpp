#include "filedialog.h"
#include "window/translations.h"
#include "window/widget.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {
// A path of exactly length characters, Chinese folder names included.
QString longPath(int length)
{
    QString path = QStringLiteral("/data");
    for (int folder = 0; path.size() < length; ++folder)
        path += QStringLiteral("/测量-%1").arg(folder);
    return path.left(length);
}

// A folder that exists, for the folder dialog: a path of length characters under base, or as long
// as a file system takes (a few thousand bytes) when length is more.
QString realFolder(const QString &base, int length)
{
    constexpr int longestChosen = 1000;
    QString path = base;
    for (int folder = 0; path.size() < qMin(length, longestChosen); ++folder)
        path += QStringLiteral("/测量-%1").arg(folder);
    path.truncate(qMin(length, longestChosen));
    if (path.endsWith(QLatin1Char('/')))
        path[path.size() - 1] = QLatin1Char('x');
    return QDir().mkpath(path) ? path : QString();
}

// The form inside the window: the window shows it whole, with no scroll bar, while the window is
// at least as large as the form's minimum.
const QWidget &form(const Widget &window)
{
    return *window.findChild<QWidget *>(QStringLiteral("formContents"));
}
} // namespace

// The window's size on a small screen and with long file names, with the font Qt chooses on an X
// display without a desktop environment (the offscreen platform's own default is larger).
class TestWindowSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(workDir.isValid());
        QVERIFY(QDir::setCurrent(workDir.path()));
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    }

    // 1366x768 less the title bar and a panel, without scrolling.
    void fitsASmallScreen()
    {
        Widget window;
        window.show(); // hints are final once the style has polished every control
        QVERIFY(QTest::qWaitForWindowExposed(&window)); // and the chart is laid out
        const QSize minimum = form(window).minimumSizeHint();
        QVERIFY2(minimum.height() <= 720, qPrintable(QString::number(minimum.height())));
        QVERIFY2(minimum.width() <= 1366, qPrintable(QString::number(minimum.width())));
    }

    void smallScaledScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Chinese") << translations::chinese;
        QTest::newRow("English") << translations::english;
    }
    // On a 1366 by 768 screen at 150 % the form needs more room than the screen has: the window
    // fits the screen all the same, every control can be scrolled to, and a click on 保存 saves.
    // On an X display of Xvfb, with the window as the program opens it (smallscreenhelper.cpp).
    void smallScaledScreen()
    {
        QFETCH(QString, language);
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfbRun.isEmpty())
            QSKIP("xvfb-run is not installed (tools/install-deps.sh installs it)");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The window draws without OpenGL; Mesa's software driver, loaded for GLX otherwise,
        // leaves memory behind when it is unloaded at exit, which LeakSanitizer reports.
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
        environment.insert(QStringLiteral("LX40K_SCREEN_PIXELS"), QStringLiteral("1366x768"));
        environment.insert(QStringLiteral("LX40K_LANGUAGE"), language);
        QString output;
        // xvfb-run -a takes the first free display; another one starting at the same moment
        // may take it first.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess checks;
            checks.setProcessEnvironment(environment);
            checks.setProcessChannelMode(QProcess::MergedChannels);
            checks.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                                   QStringLiteral("-screen 0 1366x768x24"),
                                   QCoreApplication::applicationDirPath() +
                                       QStringLiteral("/lx40k-smallscreenhelper")});
            QVERIFY2(checks.waitForFinished(120000), qPrintable(checks.errorString()));
            output = QString::fromLocal8Bit(checks.readAll());
            if (output.contains(QLatin1String("Xvfb failed to start")))
                continue;
            if (checks.exitStatus() == QProcess::NormalExit && checks.exitCode() == 0)
                return;
            break;
        }
        qInfo().noquote() << output; // whole: a failure's message is cut short
        QFAIL("the checks on Xvfb failed");
    }

    void init() { QFile::remove(QStringLiteral("setting.ini")); }
    void cleanup()
    {
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void longPathsLeaveTheWindowAlone_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("fromSettings");
        QTest::newRow("215 characters chosen") << 215 << false;
        QTest::newRow("215 characters from setting.ini") << 215 << true;
        QTest::newRow("100000 characters chosen") << 100000 << false;
        QTest::newRow("100000 characters from setting.ini") << 100000 << true;
    }
    // The labels keep the whole path and show it as tool tip; the window keeps its minimum
    // width and paints.
    void longPathsLeaveTheWindowAlone()
    {
        QFETCH(int, length);
        QFETCH(bool, fromSettings);
        // The same steps with no name chosen: a dialog over the window has it laid out afresh.
        int plainWidth = 0;
        {
            Widget plain;
            plain.show();
            if (!fromSettings) {
                QVERIFY(answerFileDialog(plain.findChild<QPushButton *>("setSaveDirBtn"), {}));
                QVERIFY(answerFileDialog(plain.findChild<QPushButton *>("setManualFileBtn"), {}));
            }
            // The chart's hints are final once it is laid out.
            QVERIFY(QTest::qWaitForWindowExposed(&plain));
            plainWidth = form(plain).minimumSizeHint().width();
        }
        const QString folder = fromSettings ? longPath(length) : realFolder(workDir.path(), length);
        QVERIFY(!folder.isEmpty());
        // The file dialog, like the folder dialog, takes a name only in a folder that exists.
        const QString file =
            fromSettings ? longPath(length - 4) + QStringLiteral(".txt")
                         : realFolder(workDir.path(), length - 6) + QStringLiteral("/x.txt");
        QVERIFY(file != QStringLiteral("/x.txt"));
        if (fromSettings) {
            QSettings settings(QStringLiteral("setting.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("globalSetting/autoSaveDir"), folder);
            settings.setValue(QStringLiteral("globalSetting/manualFileSavePath"), file);
        }
        Widget window;
        if (!fromSettings) {
            window.show();
            QVERIFY(answerFileDialog(window.findChild<QPushButton *>("setSaveDirBtn"), folder));
            QVERIFY(answerFileDialog(window.findChild<QPushButton *>("setManualFileBtn"), file));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(form(window).minimumSizeHint().width(), plainWidth);
        QVERIFY(!window.grab().isNull());

        const std::pair<const char *, QString> labels[] = {{"saveHistPath", folder},
                                                           {"manualFilePath", file}};
        for (const auto &[name, path] : labels) {
            auto *label = window.findChild<QLabel *>(name);
            QVERIFY(label);
            QCOMPARE(label->text(), path);
            const QPoint inside = label->rect().center();
            QHelpEvent hover(QEvent::ToolTip, inside, label->mapToGlobal(inside));
            QApplication::sendEvent(label, &hover);
            QTRY_COMPARE(QToolTip::text(), path);
        }
    }

private:
    QTemporaryDir workDir;
};

QTEST_MAIN(TestWindowSize)
#include "tst_windowsize.moc"
