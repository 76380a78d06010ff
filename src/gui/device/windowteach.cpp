/*
 * Fills an output's window boxes from the range of the readings. The work is split by a signal: a
 * click on a teach button emits rangeWanted with the output's index and the chosen span, and the
 * answer comes back later through fill with the same index. That index also picks the button and
 * both boxes out of the arrays, so their order must agree. The margin is read when the answer
 * arrives, not when the button is clicked.
 */
#include "device/windowteach.h"

#include "device/devicecommands.h"
#include "evaluation/evaluationwindow.h"
#include "program/appsettings.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QSpinBox>

namespace {
// The source box's entries, under their names in setting.ini.
const char *const sourceNames[] = {"evaluation", "recent"};
} // namespace

WindowTeach::WindowTeach(const Controls &controls, QObject *parent)
    : QObject(parent), controls(controls)
{
    // Registered by name so that the request and its answer can pass through queued connections
    // between threads.
    qRegisterMetaType<ReadingRange>("ReadingRange");
    qRegisterMetaType<EvaluationSettings>("EvaluationSettings");
    // The range goes before the value: a spin box cuts a value to its range, which is 0 to 99
    // until set, so a stored margin of 500 would become 99.
    controls.marginBox->setRange(0, devicecommands::windowLimit);
    controls.marginBox->setValue(AppSettings::teachMargin());
    controls.countBox->setRange(1, EvaluationWorker::defaultCapacity);
    controls.countBox->setValue(AppSettings::teachCount());
    const bool recent = AppSettings::teachSource() == QLatin1String(sourceNames[1]);
    controls.sourceBox->setCurrentIndex(recent ? 1 : 0);
    controls.countBox->setEnabled(recent);

    // Connected after the stored values are in place, so that loading them does not write them
    // back.
    connect(controls.marginBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &AppSettings::setTeachMargin);
    connect(controls.countBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &AppSettings::setTeachCount);
    connect(controls.sourceBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                // A combo box without a selection reports -1, which would read before the start of
                // sourceNames.
                if (index < 0)
                    return;
                AppSettings::setTeachSource(QLatin1String(sourceNames[index]));
                this->controls.countBox->setEnabled(index == 1);
            });
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        QPushButton *button = controls.teachButtons[size_t(output)];
        connect(button, &QPushButton::clicked, this, [this, output] { teach(output); });
        // Usable while the boxes it fills are.
        button->setEnabled(controls.minBoxes[size_t(output)]->isEnabled());
        controls.minBoxes[size_t(output)]->installEventFilter(this);
    }
}

std::pair<int, int> WindowTeach::taughtWindow(qint32 lowest, qint32 highest, int margin)
{
    // Computed in 64 bits so that the margin cannot overflow. With a limit of 20500, readings from
    // 50 to 20400 and a margin of 200 give 0 to 20500.
    const auto within = [](qint64 cm) {
        return int(qBound<qint64>(0, cm, devicecommands::windowLimit));
    };
    return {within(qint64(lowest) - margin), within(qint64(highest) + margin)};
}

bool WindowTeach::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends this event after the state has changed, also when a parent widget is enabled or
    // disabled, so isEnabled() already gives the new state.
    if (event->type() == QEvent::EnabledChange) {
        for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
            QSpinBox *box = controls.minBoxes[size_t(output)];
            if (watched == box)
                controls.teachButtons[size_t(output)]->setEnabled(box->isEnabled());
        }
    }
    return QObject::eventFilter(watched, event);
}

EvaluationSettings WindowTeach::chosenSpan() const
{
    if (controls.sourceBox->currentIndex() == 0)
        return EvaluationWindow::spanNamed(AppSettings::evaluationSpan());
    EvaluationSettings span;
    span.span = EvaluationSettings::Span::LastReadings;
    span.lastCount = controls.countBox->value();
    return span;
}

void WindowTeach::teach(int output)
{
    emit rangeWanted(output, chosenSpan());
}

void WindowTeach::fill(int output, ReadingRange range)
{
    if (range.count == 0) {
        emit warningDue(tr("提示"), tr("没有读数，无法由数据设定区间"));
        return;
    }
    const auto [min, max] = taughtWindow(range.lowest, range.highest, controls.marginBox->value());
    controls.minBoxes[size_t(output)]->setValue(min);
    controls.maxBoxes[size_t(output)]->setValue(max);
}
