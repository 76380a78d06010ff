/*
 * Builds the program's windows once in Chinese and once with the English translation installed,
 * and compares their texts. visibleTexts() files each text under a key meant to be the same in
 * both languages, so that a text and its translation meet. initTestCase() fills both maps, and the
 * tests and data functions after it depend on them. Sentences with numbers come from separate
 * panel and timed save objects, which use the translator that is still installed. Other tests
 * check dialog captions and measure whether the contents and usual paths fit a small screen.
 */
#include "device/devicepanel.h"
#include "deviceform.h"
#include "evaluation/evaluationwindow.h"
#include "filedialog.h"
#include "program/appsettings.h"
#include "recording/timedsavesession.h"
#include "testsupport.h"
#include "window/translations.h"
#include "window/widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChartView>

#include <memory>

namespace {

// Chinese ideographs, CJK punctuation and full-width forms.
bool hasChinese(const QString &text)
{
    // One matching UTF-16 unit is enough, so an English sentence that kept a full-width comma,
    // U+FF0C, still counts as Chinese.
    for (const QChar ch : text) {
        const ushort code = ch.unicode();
        if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3000 && code <= 0x303F) ||
            (code >= 0xFF00 && code <= 0xFFEF))
            return true;
    }
    return false;
}

// Every text of the window an operator can see, by "<object>/<what>". Unnamed widgets (the
// chart's view) are keyed by their class and their place among the window's children.
QMap<QString, QString> visibleTexts(const QWidget &window)
{
    QMap<QString, QString> texts;
    // Goes in even when empty, unlike the texts added below, so everyText() has a row for it that
    // fails on an empty title.
    texts.insert(QStringLiteral("window/title"), window.windowTitle());
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    // The position i becomes part of the key of an unnamed widget. Such keys agree between the
    // languages only while both windows create the same children in the same order.
    for (int i = 0; i < widgets.size(); ++i) {
        const QWidget *widget = widgets.at(i);
        const QString name = widget->objectName().isEmpty()
                                 ? QStringLiteral("%1#%2")
                                       .arg(QLatin1String(widget->metaObject()->className()))
                                       .arg(i)
                                 : widget->objectName();
        // Leaving out empty texts makes one that the translation emptied show up as a missing key
        // in sameTextsAsInChinese(). Widgets that share a name and a kind of text share a key, and
        // the last one replaces the others.
        const auto add = [&texts, &name](const QString &what, const QString &text) {
            if (!text.isEmpty())
                texts.insert(name + QLatin1Char('/') + what, text);
        };
        add(QStringLiteral("toolTip"), widget->toolTip());
        add(QStringLiteral("whatsThis"), widget->whatsThis());
        // qobject_cast gives null for a widget of another class, so each widget adds only the
        // texts its own class has.
        if (auto *label = qobject_cast<const QLabel *>(widget))
            add(QStringLiteral("text"), label->text());
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            add(QStringLiteral("text"), button->text());
        if (auto *group = qobject_cast<const QGroupBox *>(widget))
            add(QStringLiteral("title"), group->title());
        if (auto *tabs = qobject_cast<const QTabWidget *>(widget))
            for (int tab = 0; tab < tabs->count(); ++tab)
                add(QStringLiteral("tab%1").arg(tab), tabs->tabText(tab));
        // Items are keyed by position, so a changed number of items shows as a difference in keys
        // and a changed order as a wrong text.
        if (auto *combo = qobject_cast<const QComboBox *>(widget))
            for (int item = 0; item < combo->count(); ++item)
                add(QStringLiteral("item%1").arg(item), combo->itemText(item));
        if (auto *spin = qobject_cast<const QSpinBox *>(widget)) {
            add(QStringLiteral("prefix"), spin->prefix());
            add(QStringLiteral("suffix"), spin->suffix());
            add(QStringLiteral("special"), spin->specialValueText());
        }
        if (auto *edit = qobject_cast<const QLineEdit *>(widget))
            add(QStringLiteral("placeholder"), edit->placeholderText());
        if (auto *view = qobject_cast<const QtCharts::QChartView *>(widget)) {
            add(QStringLiteral("chartTitle"), view->chart()->title());
            // Series, like the axes below, are keyed by their place in the chart's list; one
            // without a name adds nothing.
            const auto series = view->chart()->series();
            for (int s = 0; s < series.size(); ++s)
                add(QStringLiteral("legend%1").arg(s), series.at(s)->name());
            const auto axes = view->chart()->axes();
            for (int a = 0; a < axes.size(); ++a)
                add(QStringLiteral("axis%1").arg(a), axes.at(a)->titleText());
        }
    }
    return texts;
}

// The main window's texts, and those of the evaluation window it opens.
QMap<QString, QString> programTexts(const Widget &window)
{
    QMap<QString, QString> texts = visibleTexts(window);
    // The evaluation window is built anew on each call and lives until the end of this statement,
    // so its texts follow the language installed at that moment.
    const QMap<QString, QString> evaluation = visibleTexts(EvaluationWindow());
    // Both maps hold the key window/title; without the prefix the evaluation window's title would
    // replace the main window's.
    for (auto it = evaluation.cbegin(); it != evaluation.cend(); ++it)
        texts.insert(QStringLiteral("evaluation:") + it.key(), it.value());
    return texts;
}

} // namespace

// The window and its boxes with the English translation installed: nothing Chinese is left,
// nothing went empty, and texts built from numbers read as whole sentences.
class TestEnglishWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(workDir.isValid());
        // The window reads setting.ini from the current folder, as pathsShownWholeOnASmallScreen()
        // relies on. The temporary folder keeps settings left elsewhere out of the run.
        QVERIFY(QDir::setCurrent(workDir.path()));
        qunsetenv("LX40K_EXTRA_PORTS");
        // The font Qt chooses on an X display without a desktop, as the size suite has it.
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
        // Has to come before the translation is installed, or both maps would hold English and the
        // comparison would say nothing.
        chineseTexts = programTexts(Widget());
        // The rows of everyText() are made from this map, so a nearly empty one would let the
        // suite pass without testing much.
        QVERIFY(chineseTexts.size() > 100);
        QVERIFY(translations::installTranslations(*qApp, translations::english));
        // Built only now, so that its texts are made with the translator in place.
        window = std::make_unique<Widget>();
        englishTexts = programTexts(*window);
    }
    // The window goes while the temporary folder it works in still exists.
    void cleanupTestCase() { window.reset(); }

    // A text present in one language only fails here; everyText() has no row for a key that exists
    // in English alone.
    void sameTextsAsInChinese() { QCOMPARE(englishTexts.keys(), chineseTexts.keys()); }

    void everyText_data()
    {
        QTest::addColumn<QString>("key");
        for (auto it = chineseTexts.cbegin(); it != chineseTexts.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }
    // A text without Chinese stays as it is: numbers, parity names and placeholders are read
    // back by the program or are no words.
    void everyText()
    {
        QFETCH(QString, key);
        const QString chinese = chineseTexts.value(key);
        // A key absent from the map gives an empty string, which fails the check for empty text
        // below.
        const QString english = englishTexts.value(key);
        QVERIFY2(!hasChinese(english), qPrintable(english));
        QVERIFY(!english.trimmed().isEmpty());
        if (!hasChinese(chinese))
            QCOMPARE(english, chinese);
    }

    // 1366x768 less the title bar and a panel, without scrolling.
    void fitsASmallScreen()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get())); // the chart's hints are final then
        // Measures the least size the contents can take, not the size the window happened to open
        // with. The height limit leaves 48 of the 768 pixels for the title bar and the panel.
        const QSize minimum =
            window->findChild<QWidget *>(QStringLiteral("formContents"))->minimumSizeHint();
        QVERIFY2(minimum.height() <= 720, qPrintable(QString::number(minimum.height())));
        QVERIFY2(minimum.width() <= 1366, qPrintable(QString::number(minimum.width())));
    }

    void fileDialogCaptions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("manual save file") << "setManualFileBtn"
                                          << "Save as";
        QTest::newRow("timed save folder") << "setSaveDirBtn"
                                           << "Choose the folder to save in";
        QTest::newRow("chart image") << "savePlotBtn"
                                     << "Save image";
    }
    void fileDialogCaptions()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        window->show();
        const auto seen = answerFileDialog(window->findChild<QPushButton *>(button), {});
        // Stops the test before seen is dereferenced when there is no dialog title to read.
        QVERIFY(seen);
        QCOMPARE(seen->title, caption);
    }

    void sentencesWithNumbers_data()
    {
        // The first word of source picks the way the sentence is made: "answer" with code and
        // data, "enter" with button, min and max, or "lost" with a number of lines. Words are
        // split at single spaces.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("sentence");
        // The data holds min and max, low byte first: 9600 is 0x0096, so 150, and D007 is 0x07D0,
        // so 2000. In the next row FF4F is 0x4FFF, so 20479.
        QTest::newRow("4-20mA window read") << "answer B3 9600D007"
                                            << "4-20mA window read: [ 150 ] - [ 2000 ] cm";
        QTest::newRow("PNP window set") << "answer C2 0000FF4F"
                                        << "PNP window set: [ 0 ] - [ 20479 ] cm";
        QTest::newRow("window above the limit") << "enter NPNZoomSetBtn 0 30000"
                                                << "Invalid input\nValue above the limit [ 20500 ]";
        QTest::newRow("min not below max") << "enter mAZoomSetBtn 500 500"
                                           << "Invalid input\nMin is greater than the current max";
        const QString pathProblem =
            QStringLiteral("Timed saving cannot write to its folder. Check the path!");
        // Counts 0, 1 and more than 1 need three wordings: no second line, a singular and a
        // plural. 1234 also shows that the number is written without a thousands separator.
        QTest::newRow("write failed, nothing lost") << "lost 0" << pathProblem;
        QTest::newRow("one line lost")
            << "lost 1"
            << pathProblem + "\nToo much data was waiting to be written: the oldest line was lost.";
        QTest::newRow("lines lost")
            << "lost 1234"
            << pathProblem +
                   "\nToo much data was waiting to be written: the oldest 1234 lines were lost.";
    }
    // Through the parts that make them: the device panel's notices and warnings, the timed
    // save's warning.
    void sentencesWithNumbers()
    {
        QFETCH(QString, source);
        QFETCH(QString, sentence);
        const QStringList words = source.split(QLatin1Char(' '));
        QString said;
        if (words.first() == QLatin1String("lost")) {
            TimedSaveSession session;
            QSignalSpy warnings(&session, &TimedSaveSession::warningDue);
            session.writeFailed(QStringLiteral("AutoSave0.txt"), words.at(1).toInt());
            QCOMPARE(warnings.size(), 1);
            said = warnings.first().at(0).toString();
        } else {
            QWidget form;
            const DevicePanel::Controls controls = createDeviceControls(&form);
            DevicePanel panel(controls);
            // With the link closed run() would warn about the connection instead of the entry
            // under test.
            panel.setLinkOpen(true);
            QSignalSpy notices(&panel, &DevicePanel::noticeDue);
            QSignalSpy warnings(&panel, &DevicePanel::warningDue);
            if (words.first() == QLatin1String("answer")) {
                panel.handleAnswer(words.at(1), words.at(2));
            } else {
                // The window boxes take keys only when their output is on. The three notices this
                // causes stay in the spy.
                for (const char *output : {"B0", "C0", "D0"})
                    panel.handleAnswer(QLatin1String(output), QStringLiteral("0100"));
                // The part before "Zoom" names the output: NPNZoomSetBtn gives NPN, and with it
                // NPNMinSetBox and NPNMaxSetBox.
                const QString prefix = words.at(1).left(words.at(1).indexOf(QLatin1String("Zoom")));
                for (const auto &[box, value] :
                     {std::pair(QStringLiteral("MinSetBox"), words.at(2)),
                      std::pair(QStringLiteral("MaxSetBox"), words.at(3))}) {
                    auto *spin = form.findChild<QSpinBox *>(prefix + box);
                    QVERIFY(spin);
                    spin->selectAll();
                    QTest::keyClicks(spin, value);
                }
                panel.run(words.at(1));
            }
            // Warnings are looked at first because the "enter" rows always have notices from
            // switching on. If an expected warning is absent, the last notice ends up in the
            // comparison and fails it.
            if (!warnings.isEmpty())
                said = warnings.first().at(0).toString() + QLatin1Char('\n') +
                       warnings.first().at(1).toString();
            else if (!notices.isEmpty())
                said = notices.last().at(0).toString();
        }
        QCOMPARE(said, sentence);
    }

    void pathsShownWholeOnASmallScreen_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        const QString folderKey = QString::fromLatin1(AppSettings::autoSaveDirKey);
        const QString fileKey = QString::fromLatin1(AppSettings::manualFileSavePathKey);
        QTest::newRow("timed save folder") << "saveHistPath" << folderKey << "/tmp/lx40k-logs";
        QTest::newRow("timed save folder at home")
            << "saveHistPath" << folderKey << "/home/operator/lx40k";
        QTest::newRow("manual save file")
            << "manualFilePath" << fileKey << "/tmp/lx40k-logs/run.txt";
    }
    // The window as it opens on a 1366 by 768 screen: the English texts beside the path labels
    // are longer than the Chinese, and a usual path is still shown whole, as it is in Chinese.
    void pathsShownWholeOnASmallScreen()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QString, path);
        // Clears what an earlier row left behind: the removal at the end is skipped when a check
        // fails and returns.
        QFile::remove(QStringLiteral("setting.ini"));
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, so the path is there before the window below is built.
        QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat).setValue(key, path);
        Widget small;
        small.resize(1366, 768);
        small.show();
        QVERIFY(QTest::qWaitForWindowExposed(&small));
        auto *pathLabel = small.findChild<QLabel *>(label);
        QVERIFY(pathLabel);
        QCOMPARE(pathLabel->text(), path);
        // elidedText() returns the text unchanged only if it fits the given width, so equality
        // means the path needs no dots. The label's width is final once the window has been laid
        // out and exposed.
        QCOMPARE(pathLabel->fontMetrics().elidedText(path, Qt::ElideMiddle,
                                                     pathLabel->contentsRect().width()),
                 path);
        QFile::remove(QStringLiteral("setting.ini"));
    }

private:
    // Declared first and therefore destroyed last, which removes the folder after the window is
    // gone.
    QTemporaryDir workDir;
    // Filled once in initTestCase() and only read afterwards, so the tests do not affect each
    // other through these maps.
    QMap<QString, QString> chineseTexts;
    QMap<QString, QString> englishTexts;
    std::unique_ptr<Widget> window;
};

QTEST_MAIN(TestEnglishWindow)
#include "tst_englishwindow.moc"
