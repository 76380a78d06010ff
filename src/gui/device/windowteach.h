#pragma once

#include "analysis/evaluationworker.h"
#include "commissioning/confirmedsetup.h"

#include <QObject>
#include <QString>

#include <array>
#include <utility>

class QComboBox;
class QPushButton;
class QSpinBox;

// 由数据设定 beside each output's window boxes: fills the output's minimum and maximum with the
// lowest and highest of the readings, widened by the margin (余量) and kept within the sensor's
// 0 to 20500 cm. The readings are 评估's span as chosen there (setting.ini keeps it), or the last
// N; the evaluation worker, which holds them on its own thread, answers with their range. It
// only fills the boxes: nothing is sent, 设置 applies its checks and its command as ever. A
// button is usable while its output's boxes are. The margin, the source and N are kept in
// setting.ini.
class WindowTeach : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        // In ConfirmedSetup::Output order.
        std::array<QPushButton *, ConfirmedSetup::outputCount> teachButtons{};
        std::array<QSpinBox *, ConfirmedSetup::outputCount> minBoxes{};
        std::array<QSpinBox *, ConfirmedSetup::outputCount> maxBoxes{};
        QSpinBox *marginBox = nullptr;
        QComboBox *sourceBox = nullptr; // 评估窗口, 最近 N 个读数
        QSpinBox *countBox = nullptr;   // N
    };

    WindowTeach(const Controls &controls, QObject *parent);

    // The window for readings from lowest to highest with margin cm on either side, within
    // the sensor's range.
    static std::pair<int, int> taughtWindow(qint32 lowest, qint32 highest, int margin);

signals:
    // The range of span's readings is wanted for the output (the tag).
    void rangeWanted(int output, EvaluationSettings span);
    void warningDue(QString title, QString text);

public slots:
    // The evaluation worker's answer to rangeWanted.
    void fill(int output, ReadingRange range);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void teach(int output);
    EvaluationSettings chosenSpan() const;

    const Controls controls;
};
