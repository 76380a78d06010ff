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
    while (boxes.size() < count && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    return boxes.size() >= count;
}

QVector<int> savedReadings(const QString &folder)
{
    const QRegularExpression shape(
        QStringLiteral("^\\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\)     (\\d+)$"));
    QVector<int> readings;
    const QStringList series = savenaming::autoSaveSeries(folder);
    for (const QString &path : series) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromLocal8Bit(file.readLine()).chopped(1);
            const QRegularExpressionMatch match = shape.match(line);
            readings << (match.hasMatch() ? match.captured(1).toInt() : -1);
        }
    }
    return readings;
}

QByteArray readingsDifference(const QVector<int> &actual, const QVector<int> &expected)
{
    int i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    if (i == actual.size() && i == expected.size())
        return QByteArray();
    auto around = [i](const QVector<int> &list) {
        QStringList hex;
        for (int k = qMax(0, i - 2); k < qMin(list.size(), i + 3); ++k)
            hex << QString::number(list.at(k), 16).rightJustified(6, QLatin1Char('0'));
        return hex.join(QLatin1Char(' '));
    };
    return QStringLiteral("%1 and %2 readings part at %3: [%4] against [%5] (hex, from %6)")
        .arg(actual.size())
        .arg(expected.size())
        .arg(i)
        .arg(around(actual), around(expected))
        .arg(qMax(0, i - 2))
        .toLocal8Bit();
}
