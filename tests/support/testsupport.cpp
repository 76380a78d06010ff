/*
 * Closes message boxes from a timer while keeping what they said, and reads saved series back as
 * numbers. The timer needs a running event loop, which a modal box or waitForBoxes provides.
 */
#include "testsupport.h"

#include "recording/savenaming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

MessageBoxCatcher::MessageBoxCatcher(QObject *parent) : QObject(parent)
{
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, &MessageBoxCatcher::poll);
    timer.start();
}

void MessageBoxCatcher::poll()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        // The order matters: the box is recorded first, onShown then sees it still open, and done
        // ends its event loop last.
        boxes.append(
            {box->windowTitle(), box->text(), box->icon(), box->parentWidget() != nullptr});
        if (onShown)
            onShown(boxes.last());
        box->done(QMessageBox::Ok);
    }
}

bool MessageBoxCatcher::waitForBoxes(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // qWait runs the event loop, without which poll would not be called and no box would be seen.
    while (boxes.size() < count && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    return boxes.size() >= count;
}

QVector<int> savedReadings(const QString &folder)
{
    // The time in brackets, five spaces, then digits alone. No sign is accepted, so -1 can only
    // mean a malformed line.
    const QRegularExpression shape(
        QStringLiteral("^\\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\)     (\\d+)$"));
    QVector<int> readings;
    const QStringList series = savenaming::autoSaveSeries(folder);
    for (const QString &path : series) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            // Text mode has already turned a CR LF into a single newline, so one character is the
            // whole line end.
            const QString line = QString::fromLocal8Bit(file.readLine()).chopped(1);
            const QRegularExpressionMatch match = shape.match(line);
            readings << (match.hasMatch() ? match.captured(1).toInt() : -1);
        }
    }
    return readings;
}
