#pragma once

#include "commissioning/confirmedsetup.h"
#include "commissioning/outputprediction.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

class QLabel;

// 预测 under the chart: what each output would do at the current reading, from what the sensor
// confirmed in this link (outputprediction's convention), one label an output: "4-20mA 12.35 mA",
// "PNP 有效", "无效", "关闭" or "未知", marked with * where the sense or the on/off state was not
// set in this link and is assumed (the label's tool tip says which). Shown again only when the
// setup or the reading changes; a label's text is set only when it differs.
class PredictionLabels : public QObject
{
    Q_OBJECT

public:
    // In ConfirmedSetup::Output order.
    using Labels = std::array<QLabel *, ConfirmedSetup::outputCount>;
    PredictionLabels(const Labels &labels, QObject *parent);

    void setSetup(const ConfirmedSetup &setup);
    // The current reading; none before the first one.
    void setReading(std::optional<qint32> distance);

    // An output's text for a prediction; "-" for a state that needs a reading, without one.
    static QString text(int output, const outputprediction::Prediction &prediction,
                        bool haveReading = true);

private:
    void show();

    Labels labels;
    ConfirmedSetup setup;
    std::optional<qint32> reading;
};
