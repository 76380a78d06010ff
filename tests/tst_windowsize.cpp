#include "widget.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The window's size on a small screen, with the font Qt chooses on an X display without a
// desktop environment (the offscreen platform's own default is larger).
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

    // 1366x768 less the title bar and a panel.
    void fitsASmallScreen()
    {
        Widget window;
        window.show(); // hints are final once the style has polished every control
        const QSize minimum = window.minimumSizeHint();
        QVERIFY2(minimum.height() <= 720, qPrintable(QString::number(minimum.height())));
        QVERIFY2(minimum.width() <= 1366, qPrintable(QString::number(minimum.width())));
    }

private:
    QTemporaryDir workDir;
};

QTEST_MAIN(TestWindowSize)
#include "tst_windowsize.moc"
