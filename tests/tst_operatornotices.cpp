#include "results/plotwidget.h"
#include "testsupport.h"
#include "window/widget.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The window's boxes, asked for by the operator's clicks: each opens as it always has (title,
// text, kind, over the window or on its own), and none opens once the window has shut down, from
// whichever part it comes.
class TestOperatorNotices : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(workDir->isValid());
        QVERIFY(QDir::setCurrent(workDir->path())); // setting.ini, with no saving locations
        window = std::make_unique<Widget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        QDir::setCurrent(QDir::tempPath());
        workDir.reset();
    }

    void noBoxOnceShutDown_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<bool>("hasParent");
        QTest::newRow("device command, link closed")
            << "mASetOpenBtn"
            << "警告"
            << "设备未连接" << QMessageBox::Warning << false;
        QTest::newRow("manual save, no file chosen")
            << "saveBtn"
            << "提示"
            << "请先设置文件保存路径" << QMessageBox::Warning << false;
        QTest::newRow("timed save, no folder chosen")
            << "TimingSaveBox"
            << "提示"
            << "请先设置文件保存路径" << QMessageBox::Information << false;
        QTest::newRow("profile, nothing confirmed to save")
            << "saveProfileBtn"
            << "保存配置"
            << "本次连接中传感器尚未确认任何参数：请先读取全部参数或设置参数。"
            << QMessageBox::Warning << false;
        QTest::newRow("chart image not saved")
            << "chart"
            << "提示"
            << "图片保存失败，请检查路径" << QMessageBox::Warning << true;
    }
    void noBoxOnceShutDown()
    {
        QFETCH(QString, source);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(bool, hasParent);

        MessageBoxCatcher catcher;
        // Each box is modal: it has been shown and answered once the click returns.
        ask(source);
        QCOMPARE(catcher.boxes.size(), 1);
        QCOMPARE(catcher.boxes.at(0).title, title);
        QCOMPARE(catcher.boxes.at(0).text, text);
        QCOMPARE(catcher.boxes.at(0).icon, icon);
        QCOMPARE(catcher.boxes.at(0).hasParent, hasParent);

        catcher.clear();
        window->shutdown();
        ask(source);
        QCOMPARE(catcher.boxes.size(), 0);
    }

private:
    void ask(const QString &source)
    {
        if (source == QLatin1String("chart")) {
            window->findChild<PlotWidget *>()->savePlotImage(workDir->filePath("missing/plot"));
        } else if (source == QLatin1String("TimingSaveBox")) {
            auto *box = window->findChild<QCheckBox *>(source);
            QTRY_VERIFY(!box->isChecked()); // unticked again after the box of an earlier click
            QTest::mouseClick(box, Qt::LeftButton, {},
                              QPoint(box->height() / 2, box->height() / 2));
        } else {
            QTest::mouseClick(window->findChild<QPushButton *>(source), Qt::LeftButton);
        }
    }

    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<Widget> window;
};

QTEST_MAIN(TestOperatorNotices)
#include "tst_operatornotices.moc"
