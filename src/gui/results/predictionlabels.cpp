/*
 * Turns the confirmed setup and the latest reading into one short text per output label. Both
 * setters store their input and end in show(), which predicts every output afresh from the two
 * stored values, so they may be called in either order. text() does the wording from its arguments
 * alone.
 */
#include "results/predictionlabels.h"

#include "results/labelbackdrop.h"

#include <QLabel>

using outputprediction::Prediction;

PredictionLabels::PredictionLabels(const Labels &labels, QObject *parent)
    : QObject(parent), labels(labels)
{
    for (QLabel *label : labels) {
        // Apart from the one before it.
        label->setContentsMargins(8, 0, 0, 0);
        // The chart's controls leave them what room they have; their texts do not widen the
        // window.
        label->setMinimumWidth(1);
        // Their texts may change at every tick.
        new LabelBackdrop(label);
    }
    // Gives the labels their texts before any setup or reading has come.
    show();
}

void PredictionLabels::setSetup(const ConfirmedSetup &confirmed)
{
    if (confirmed == setup)
        return;
    setup = confirmed;
    show();
}

void PredictionLabels::setReading(std::optional<qint32> distance)
{
    // An empty optional differs from one holding 0, so a first reading of 0 still redraws.
    if (distance == reading)
        return;
    reading = distance;
    show();
}

QString PredictionLabels::text(int output, const Prediction &prediction, bool haveReading)
{
    const QString name = ConfirmedSetup::outputName(output);
    QString state;
    switch (prediction.state) {
    case Prediction::State::Unknown:
        return tr("%1 未知").arg(name);
    case Prediction::State::Off:
        return tr("%1 关闭").arg(name);
    case Prediction::State::Current:
        state = QStringLiteral("%1 mA").arg(prediction.milliamps, 0, 'f', 2);
        break;
    case Prediction::State::Active:
        state = tr("有效");
        break;
    case Prediction::State::Inactive:
        state = tr("无效");
        break;
    }
    // Without a reading the prediction was worked out for distance 0, so its value must not show.
    // The mark stays: an assumed sense gives "-*" after the name.
    if (!haveReading)
        state = QStringLiteral("-");
    // Off and unknown assume nothing.
    const bool assumed = prediction.senseAssumed || prediction.onAssumed;
    return QStringLiteral("%1 %2%3").arg(name, state, assumed ? QStringLiteral("*") : QString());
}

void PredictionLabels::show()
{
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        // The 0 only stands in for a missing reading; text() is told so by its last argument.
        const Prediction prediction =
            outputprediction::predict(output, setup.outputs[size_t(output)], reading.value_or(0));
        QLabel *label = labels[size_t(output)];
        const QString shown = text(output, prediction, reading.has_value());
        if (label->text() != shown)
            label->setText(shown);
        // Matches the early returns in text(): no tool tip explains a * that is not shown.
        const bool valued = prediction.state != Prediction::State::Unknown &&
                            prediction.state != Prediction::State::Off;
        QStringList assumptions;
        if (valued && prediction.senseAssumed)
            assumptions << tr("*方向未在本次连接中设置，按同向预测");
        if (valued && prediction.onAssumed)
            assumptions << tr("*开关未在本次连接中设置，按打开预测");
        // With no assumptions the joined text is empty, which removes an earlier tool tip.
        label->setToolTip(assumptions.join(QLatin1Char('\n')));
    }
}
