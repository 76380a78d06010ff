/*
 * A window of its own that shows figures it is handed: statistics, a histogram, the Allan
 * deviation and the state of the link. The operator's choices go out through settingsChanged,
 * along with whether the window is on screen; results come in through showResult and
 * showLinkHealth. The last result is kept, because the drawing methods and reportText read it from
 * there. The constructor builds the controls before the charts, restores the stored choices, and
 * connects the change signals last.
 */
#include "evaluation/evaluationwindow.h"

#include "program/appsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

// The spans the operator chooses from, under their names in setting.ini (in the order of
// AppSettings::evaluationSpans).
struct SpanChoice
{
    // Also kept as the item data of the entry in spanBox, where storeSpan picks it up.
    const char *name;
    EvaluationSettings::Span span;
    // 0 where the span has no fixed number of readings; showStatistics then shows the count
    // without a target.
    int lastCount;
    // Marked for translation here and translated by tr() when buildControls fills the box.
    const char *text;
};
// The box is filled in this order, and its index is used both to read this table and to restore
// the position found in AppSettings::evaluationSpans. Entries in a different order there would
// restore the wrong span.
const SpanChoice spanChoices[] = {
    {"100", EvaluationSettings::Span::LastReadings, 100,
     QT_TRANSLATE_NOOP("EvaluationWindow", "最近 100 个读数")},
    {"1000", EvaluationSettings::Span::LastReadings, 1000,
     QT_TRANSLATE_NOOP("EvaluationWindow", "最近 1,000 个读数")},
    {"10000", EvaluationSettings::Span::LastReadings, 10000,
     QT_TRANSLATE_NOOP("EvaluationWindow", "最近 10,000 个读数")},
    {"100000", EvaluationSettings::Span::LastReadings, 100000,
     QT_TRANSLATE_NOOP("EvaluationWindow", "最近 100,000 个读数")},
    {"all", EvaluationSettings::Span::LastReadings, 0,
     QT_TRANSLATE_NOOP("EvaluationWindow", "历史中的全部读数")},
    {"sinceReset", EvaluationSettings::Span::SinceReset, 0,
     QT_TRANSLATE_NOOP("EvaluationWindow", "自重置以来")},
};

// Doubles as a marker: setFigure compares a value with it to leave out the unit.
const QString none = QStringLiteral("-");

QString centimetres(double value)
{
    return QString::number(value, 'f', 3);
}

// 1, 2 or 5 × 10^k, the smallest of them at least raw.
double niceStep(double raw)
{
    // The power of ten at or below raw, which must be above 0 for the logarithm. For raw = 130 it
    // is 100; 1 × 100 is too small, so the step is 200.
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * decade >= raw)
            return factor * decade;
    // Reached when rounding in log10 or pow leaves even the largest factor just short of raw.
    return 10 * decade;
}

// The whole decades around [lowest, highest] (both above 0): a log axis labels only its powers.
std::pair<double, double> decadesAround(double lowest, double highest)
{
    // Rounds outwards to powers of ten: 3 to 250 becomes 1 to 1000.
    double low = std::pow(10.0, std::floor(std::log10(lowest)));
    double high = std::pow(10.0, std::ceil(std::log10(highest)));
    // A single value that is itself a power of ten gives equal ends: 10 and 10 would leave the
    // axis no width, so it becomes 10 to 100.
    if (high <= low)
        high = low * 10;
    return {low, high};
}

// The line has no parent yet; the chart takes ownership when addSeries is called on it.
QLineSeries *markerLine(const QString &name, const QColor &colour, Qt::PenStyle style)
{
    auto *line = new QLineSeries();
    line->setName(name);
    QPen pen(colour);
    pen.setWidth(2);
    pen.setStyle(style);
    line->setPen(pen);
    return line;
}

// Created without a parent: the QChartView that buildCharts puts it into takes ownership.
QChart *plainChart()
{
    auto *chart = new QChart();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    return chart;
}

} // namespace

EvaluationWindow::EvaluationWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Lets settingsChanged pass through a queued connection to a receiver on another thread.
    qRegisterMetaType<EvaluationSettings>("EvaluationSettings");
    setObjectName(QStringLiteral("EvaluationWindow"));
    setWindowTitle(tr("评估"));
    resize(1000, 720);
    buildControls();
    buildCharts();
    // Must come before the connections below. Otherwise ticking bandBox here would run storeBand
    // while the limit boxes still stand at 0, and overwrite the stored limits before they are
    // read.
    restoreSettings();

    connect(spanBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        storeSpan();
        announceSettings();
    });
    connect(bandBox, &QCheckBox::toggled, this, [this] {
        storeBand();
        announceSettings();
    });
    for (QSpinBox *limit : {lowerBox, upperBox})
        connect(limit, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
            storeBand();
            announceSettings();
        });
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    // The text is put together at the moment of copying, so it has the figures then on screen.
    connect(copy, &QShortcut::activated, this,
            [this] { QGuiApplication::clipboard()->setText(reportText()); });
}

void EvaluationWindow::buildControls()
{
    spanBox = new QComboBox();
    spanBox->setObjectName(QStringLiteral("spanBox"));
    for (const SpanChoice &choice : spanChoices)
        spanBox->addItem(tr(choice.text), QLatin1String(choice.name));
    // The window does not reset anything itself; the click is passed on as resetRequested.
    auto *resetBtn = new QPushButton(tr("重置"));
    resetBtn->setObjectName(QStringLiteral("resetBtn"));
    resetBtn->setToolTip(tr("“自重置以来”从下一个读数重新开始"));
    connect(resetBtn, &QPushButton::clicked, this, &EvaluationWindow::resetRequested);

    bandBox = new QCheckBox(tr("容差带"));
    bandBox->setObjectName(QStringLiteral("bandBox"));
    const auto limitBox = [](const char *name) {
        auto *box = new QSpinBox();
        box->setObjectName(QLatin1String(name));
        box->setRange(0, AppSettings::evaluationLimitMax);
        box->setSuffix(QStringLiteral(" cm"));
        // One change when the operator has typed the whole number, not one per digit.
        box->setKeyboardTracking(false);
        box->setAlignment(Qt::AlignHCenter);
        return box;
    };
    lowerBox = limitBox("bandLowerBox");
    upperBox = limitBox("bandUpperBox");

    auto *choices = new QHBoxLayout();
    choices->addWidget(new QLabel(tr("窗口：")));
    choices->addWidget(spanBox);
    choices->addWidget(resetBtn);
    choices->addSpacing(24);
    choices->addWidget(bandBox);
    choices->addWidget(new QLabel(tr("下限")));
    choices->addWidget(lowerBox);
    choices->addWidget(new QLabel(tr("上限")));
    choices->addWidget(upperBox);
    choices->addStretch();

    const QString centimetre = QStringLiteral("cm");
    const QString perSecond = tr("读数/秒");
    auto *statisticsGroup = new QGroupBox(tr("统计"));
    auto *statisticsForm = new QFormLayout(statisticsGroup);
    // The order of these rows is the order of the values in showStatistics, which are matched by
    // position. The loop there runs over the rows, so a row added here without a value there would
    // read past the end of its array.
    const FigureRow statisticsRows[] = {{"count", tr("读数个数"), QString()},
                                        {"mean", tr("均值"), centimetre},
                                        {"deviation", tr("标准差"), centimetre},
                                        {"minimum", tr("最小值"), centimetre},
                                        {"maximum", tr("最大值"), centimetre},
                                        {"peakToPeak", tr("峰峰值"), centimetre},
                                        {"inside", tr("容差带内"), QStringLiteral("%")},
                                        {"rate", tr("测得速率"), perSecond}};
    for (const FigureRow &row : statisticsRows)
        statisticsFigures.append(addFigure(statisticsForm, row));

    auto *healthGroup = new QGroupBox(tr("链路状态"));
    auto *healthForm = new QFormLayout(healthGroup);
    // Matched by position with the values in showLinkHealth, under the same rule as the statistics
    // rows.
    const FigureRow healthRows[] = {{"dataFrames", tr("数据帧"), QString()},
                                    {"badChecksums", tr("校验和错误的帧"), QString()},
                                    {"skippedBytes", tr("帧间跳过的字节"), QString()},
                                    {"answers", tr("应答帧"), QString()},
                                    {"unawaitedAnswers", tr("无命令等待的应答"), QString()},
                                    {"droppedReadings", tr("流中丢弃的读数"), QString()},
                                    {"longestGap", tr("最长到达间隔"), QStringLiteral("ms")},
                                    {"linkRate", tr("读数速率"), perSecond}};
    for (const FigureRow &row : healthRows)
        healthFigures.append(addFigure(healthForm, row));

    auto *figures = new QVBoxLayout();
    figures->addWidget(statisticsGroup);
    figures->addWidget(healthGroup);
    figures->addStretch();

    // Made here but placed by buildCharts, below both charts. It stays hidden until showAllan has
    // points to report that it could not draw.
    allanNote = new QLabel();
    allanNote->setObjectName(QStringLiteral("allanNote"));
    allanNote->setWordWrap(true);
    allanNote->hide();

    // Still empty: buildCharts adds the views to it, so it must run after this method. The stretch
    // of 1 below gives the charts the width that the figures do not need.
    charts = new QVBoxLayout();
    auto *columns = new QHBoxLayout();
    columns->addLayout(figures);
    columns->addLayout(charts, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(columns, 1);
}

EvaluationWindow::Figure EvaluationWindow::addFigure(QFormLayout *form, const FigureRow &row)
{
    Figure figure{new QLabel(row.label), new QLabel(none), row.unit};
    // Found by name: "<name>Value".
    figure.value->setObjectName(QLatin1String(row.name) + QLatin1String("Value"));
    figure.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for a long value from the start, so that the column does not change its width as the
    // digits change.
    figure.value->setMinimumWidth(
        figure.value->fontMetrics().horizontalAdvance(QStringLiteral("16777215.000 cm")));
    form->addRow(figure.label, figure.value);
    return figure;
}

void EvaluationWindow::setFigure(const Figure &figure, const QString &value)
{
    // The unit is left off a value that is missing and a figure that has none, such as a count.
    figure.value->setText(
        value == none || figure.unit.isEmpty() ? value : value + QLatin1Char(' ') + figure.unit);
}

void EvaluationWindow::buildCharts()
{
    // The histogram: the bins as steps over the distance, the mean and ±1σ as vertical lines.
    histogramChart = plainChart();
    histogramChart->setTitle(tr("直方图"));
    // The area series does not own its line.
    histogramOutline = new QLineSeries(histogramChart);
    // Without a lower line the area is filled down to the bottom edge of the plot.
    histogramArea = new QAreaSeries(histogramOutline);
    histogramArea->setName(tr("读数个数"));
    histogramArea->setColor(QColor(70, 130, 180, 160));
    histogramArea->setBorderColor(QColor(40, 90, 140));
    meanLine = markerLine(tr("均值"), QColor(200, 30, 30), Qt::SolidLine);
    sigmaBelowLine = markerLine(tr("±1σ"), QColor(230, 130, 0), Qt::DashLine);
    sigmaAboveLine = markerLine(tr("±1σ"), QColor(230, 130, 0), Qt::DashLine);
    distanceAxis = new QValueAxis();
    distanceAxis->setTitleText(tr("距离 (cm)"));
    distanceAxis->setLabelFormat(QStringLiteral("%.0f"));
    // Ticks on whole centimetres; an interval of 0 would ask for ticks without end.
    distanceAxis->setTickInterval(1);
    // Ticks are counted from 0 in steps of the interval, so they fall on its multiples wherever
    // the range begins: with an interval of 5, a range from 997.3 has its first tick at 1000.
    distanceAxis->setTickAnchor(0);
    distanceAxis->setTickType(QValueAxis::TicksDynamic);
    binCountAxis = new QValueAxis();
    binCountAxis->setTitleText(tr("读数个数"));
    binCountAxis->setLabelFormat(QStringLiteral("%.0f"));
    histogramChart->addAxis(distanceAxis, Qt::AlignBottom);
    histogramChart->addAxis(binCountAxis, Qt::AlignLeft);
    // The mean last, over ±1σ where there is no spread.
    for (QAbstractSeries *series : std::initializer_list<QAbstractSeries *>{
             histogramArea, sigmaBelowLine, sigmaAboveLine, meanLine}) {
        // A series can be attached to an axis once both belong to the same chart, so the axes were
        // added above and the series goes in before attachAxis.
        histogramChart->addSeries(series);
        series->attachAxis(distanceAxis);
        series->attachAxis(binCountAxis);
    }
    // One entry for the two σ lines.
    histogramChart->legend()->markers(sigmaAboveLine).first()->setVisible(false);
    histogramChart->legend()->setAlignment(Qt::AlignTop);

    // The Allan deviation over the averaging length, log-log; the length in seconds above.
    allanChart = plainChart();
    allanChart->setTitle(tr("Allan 偏差"));
    allanChart->legend()->hide();
    allanSeries = new QLineSeries();
    allanSeries->setName(tr("Allan 偏差"));
    allanSeries->setPointsVisible(true);
    QPen allanPen(QColor(40, 90, 140));
    allanPen.setWidth(2);
    allanSeries->setPen(allanPen);
    const auto logAxis = [](const QString &title) {
        auto *axis = new QLogValueAxis();
        axis->setBase(10);
        axis->setTitleText(title);
        axis->setLabelFormat(QStringLiteral("%g"));
        axis->setMinorTickCount(8);
        // A log axis needs a range above 0; this one holds until showAllan has points to fit it
        // to.
        axis->setRange(1, 10);
        return axis;
    };
    tauReadingsAxis = logAxis(tr("τ (读数)"));
    tauSecondsAxis = logAxis(tr("τ (s)"));
    // The grid is the readings' axis's; a second one would not line up with it.
    tauSecondsAxis->setGridLineVisible(false);
    tauSecondsAxis->setMinorGridLineVisible(false);
    tauSecondsAxis->setMinorTickCount(0);
    allanDeviationAxis = logAxis(tr("Allan 偏差 (cm)"));
    allanChart->addAxis(tauReadingsAxis, Qt::AlignBottom);
    allanChart->addAxis(tauSecondsAxis, Qt::AlignTop);
    allanChart->addAxis(allanDeviationAxis, Qt::AlignLeft);
    allanChart->addSeries(allanSeries);
    // The series is tied to the axis in readings and not to the one in seconds. The latter is a
    // second scale for the same positions, which showAllan keeps in step by setting its range.
    allanSeries->attachAxis(tauReadingsAxis);
    allanSeries->attachAxis(allanDeviationAxis);
    // Hidden until a result brings a measured rate, without which readings cannot be turned into
    // seconds.
    tauSecondsAxis->setVisible(false);

    for (QChart *chart : {histogramChart, allanChart}) {
        auto *view = new QChartView(chart);
        view->setRenderHint(QPainter::Antialiasing, true);
        view->setMinimumSize(400, 250);
        charts->addWidget(view, 1);
    }
    charts->addWidget(allanNote);
}

void EvaluationWindow::restoreSettings()
{
    // A stored name that is not in the list gives -1, which becomes the first entry.
    spanBox->setCurrentIndex(
        std::max(0, int(AppSettings::evaluationSpans.indexOf(AppSettings::evaluationSpan()))));
    bandBox->setChecked(AppSettings::evaluationBand());
    lowerBox->setValue(AppSettings::evaluationBandLower());
    upperBox->setValue(AppSettings::evaluationBandUpper());
}

// Works from the table alone, without a window, so others can turn a stored name into a span. A
// name that is not in the table leaves the default settings.
EvaluationSettings EvaluationWindow::spanNamed(const QString &name)
{
    EvaluationSettings settings;
    for (const SpanChoice &choice : spanChoices) {
        if (name == QLatin1String(choice.name)) {
            settings.span = choice.span;
            settings.lastCount = choice.lastCount;
        }
    }
    return settings;
}

EvaluationSettings EvaluationWindow::settings() const
{
    EvaluationSettings settings;
    // A box without a selection has index -1 and counts as the first entry, which keeps the index
    // within the table.
    const SpanChoice &choice = spanChoices[std::max(0, spanBox->currentIndex())];
    settings.span = choice.span;
    settings.lastCount = choice.lastCount;
    // Limits typed in either order give the band between them.
    if (bandBox->isChecked())
        settings.band = analysis::ToleranceBand{std::min(lowerBox->value(), upperBox->value()),
                                                std::max(lowerBox->value(), upperBox->value())};
    // Sent along so that the receiver can tell when no one is looking at the figures.
    settings.active = onScreen;
    return settings;
}

// The whole set is read anew from the widgets for each signal, so a receiver need not combine it
// with an earlier one.
void EvaluationWindow::announceSettings()
{
    emit settingsChanged(settings());
}

void EvaluationWindow::storeSpan()
{
    // The name and not the shown text, which depends on the operator's language.
    AppSettings::setEvaluationSpan(spanBox->currentData().toString());
}

void EvaluationWindow::storeBand()
{
    // The limits are stored as typed, not sorted. With 300 as the lower and 100 as the upper limit
    // the boxes come back that way, while settings() gives the band 100 to 300.
    AppSettings::setEvaluationBand(bandBox->isChecked());
    AppSettings::setEvaluationBandLower(lowerBox->value());
    AppSettings::setEvaluationBandUpper(upperBox->value());
}

void EvaluationWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events can repeat; the flag lets the settings go out once for each change from hidden
    // to shown.
    if (onScreen)
        return;
    onScreen = true;
    announceSettings();
}

void EvaluationWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimised, too: nothing on screen to keep up to date.
    if (!onScreen)
        return;
    onScreen = false;
    announceSettings();
}

QString EvaluationWindow::spanName() const
{
    return spanBox->currentText();
}

void EvaluationWindow::showResult(const EvaluationResult &newResult)
{
    // Stored first, because the three methods below take the result from the member and
    // dereference it without a test. They must not run before a result has arrived.
    result = newResult;
    showStatistics();
    showHistogram();
    showAllan();
}

void EvaluationWindow::showStatistics()
{
    const analysis::WindowStatistics &statistics = result->statistics;
    const bool any = statistics.count > 0;
    // With 1000 asked for and 240 there, the count reads "240 / 1000". The spans without a fixed
    // number give 0 here, so their count stands alone.
    const int asked =
        settings().span == EvaluationSettings::Span::LastReadings ? settings().lastCount : 0;
    // A window the history does not fill yet says how far it is.
    const QString count = asked > statistics.count
                              ? QStringLiteral("%1 / %2").arg(statistics.count).arg(asked)
                              : QString::number(statistics.count);
    // In the order of statisticsRows. The share inside the band is a fraction, so 0.9731 is shown
    // as 97.31; it is missing when the result has none, and a rate of 0 counts as not measured.
    const QString values[] = {
        count,
        any ? centimetres(statistics.mean) : none,
        any ? centimetres(statistics.standardDeviation) : none,
        any ? QString::number(statistics.minimum) : none,
        any ? QString::number(statistics.maximum) : none,
        any ? QString::number(statistics.peakToPeak) : none,
        statistics.shareInside ? QString::number(*statistics.shareInside * 100, 'f', 2) : none,
        result->readingsPerSecond > 0 ? QString::number(result->readingsPerSecond, 'f', 1) : none};
    for (int row = 0; row < statisticsFigures.size(); ++row)
        setFigure(statisticsFigures.at(row), values[row]);
}

void EvaluationWindow::showHistogram()
{
    const analysis::Histogram &histogram = result->histogram;
    const analysis::WindowStatistics &statistics = result->statistics;
    // Clearing the outline empties the area drawn from it as well. The axes keep the range of the
    // last histogram.
    if (histogram.counts.isEmpty() || statistics.count == 0) {
        for (QLineSeries *series : {histogramOutline, meanLine, sigmaBelowLine, sigmaAboveLine})
            series->clear();
        return;
    }
    // Readings are whole centimetres: a bin is drawn from half a centimetre below its first
    // reading, so that a bin of one centimetre stands centred on its reading, as the mean does.
    const double firstEdge = double(histogram.firstBinStart) - 0.5;
    const double width = double(histogram.binWidth);
    QVector<QPointF> outline;
    // Two points for each bin, the ends of its top edge, and one at either end to bring the
    // outline down to 0.
    outline.reserve(2 * histogram.counts.size() + 2);
    // For bins of 1 cm from 100 with counts 3 and 5 the outline runs (99.5, 0), (99.5, 3), (100.5,
    // 3), (100.5, 5), (101.5, 5), (101.5, 0).
    outline.append({firstEdge, 0});
    qint64 highest = 0;
    for (int bin = 0; bin < histogram.counts.size(); ++bin) {
        const double count = double(histogram.counts.at(bin));
        outline.append({firstEdge + bin * width, count});
        outline.append({firstEdge + (bin + 1) * width, count});
        highest = std::max(highest, histogram.counts.at(bin));
    }
    const double lastEdge = firstEdge + histogram.counts.size() * width;
    outline.append({lastEdge, 0});
    histogramOutline->replace(outline);

    // A tenth of headroom above the highest bin, and at least 1 so that the axis keeps some
    // height.
    binCountAxis->setRange(0, std::max(1.0, double(highest) * 1.1));
    // This may move the upper end to a rounder number, so the maximum has to be read from the axis
    // afterwards, not taken from the line above.
    binCountAxis->applyNiceNumbers();
    // The marks run the chart's height.
    const double top = binCountAxis->max();
    const double mean = statistics.mean;
    const double sigma = statistics.standardDeviation;
    const auto upright = [top](double x) {
        return QVector<QPointF>{{x, 0}, {x, top}};
    };
    meanLine->replace(upright(mean));
    sigmaBelowLine->replace(upright(mean - sigma));
    sigmaAboveLine->replace(upright(mean + sigma));

    // The ±1σ marks can lie outside the bins, so the range takes in both. A lone reading of 500 in
    // a 1 cm bin spans 499.5 to 500.5; the least margin of 0.5 makes it 499 to 501, and the
    // interval comes to 1.
    const double left = std::min(firstEdge, mean - sigma);
    const double right = std::max(lastEdge, mean + sigma);
    const double margin = std::max(0.5, (right - left) * 0.03);
    // Whole centimetres at most about eight to the axis. The axis makes a tick item for every
    // interval in its range at each change: a wide range with the narrow interval before it (or
    // the reverse) would ask for millions of them, so the change that keeps the count small
    // goes first.
    const double interval = std::max(1.0, niceStep((right - left + 2 * margin) / 8));
    if (interval >= distanceAxis->tickInterval()) {
        distanceAxis->setTickInterval(interval);
        distanceAxis->setRange(left - margin, right + margin);
    } else {
        distanceAxis->setRange(left - margin, right + margin);
        distanceAxis->setTickInterval(interval);
    }
}

void EvaluationWindow::showAllan()
{
    // A log axis cannot show a deviation of 0 (readings that do not move at that length).
    QVector<QPointF> points;
    // Counted for the note below, so that the operator learns why the curve has fewer points than
    // were computed.
    int zeros = 0;
    for (const analysis::AllanPoint &point : qAsConst(result->allan)) {
        if (point.deviation > 0)
            points.append(QPointF(double(point.m), point.deviation));
        else
            ++zeros;
    }
    allanNote->setText(
        zeros > 0 ? tr("%n 个 τ 的 Allan 偏差为 0（读数在这些长度上不变），对数坐标上未画出。",
                       nullptr, zeros)
                  : QString());
    allanNote->setVisible(zeros > 0);
    // Done before the test for no points, so that an empty result also wipes the curve of the one
    // before.
    allanSeries->replace(points);
    if (points.isEmpty()) {
        tauSecondsAxis->setVisible(false);
        return;
    }
    // There is at least one point here, so both iterators can be dereferenced. The comparison is
    // by x, the averaging length in readings.
    const auto [lowestM, highestM] =
        std::minmax_element(points.cbegin(), points.cend(),
                            [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    // The lowest is above 0, as decadesAround needs, because zero deviations were left out of the
    // points.
    const auto [lowestDeviation, highestDeviation] =
        std::minmax_element(points.cbegin(), points.cend(),
                            [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    const auto [mLow, mHigh] = decadesAround(lowestM->x(), highestM->x());
    tauReadingsAxis->setRange(mLow, mHigh);
    const auto [deviationLow, deviationHigh] =
        decadesAround(lowestDeviation->y(), highestDeviation->y());
    allanDeviationAxis->setRange(deviationLow, deviationHigh);
    // The same lengths in seconds, from the measured rate.
    const double rate = result->readingsPerSecond;
    // The axis goes away again when a later result has no rate.
    tauSecondsAxis->setVisible(rate > 0);
    // Dividing both ends by the rate keeps their ratio, so on two log axes the same position means
    // the same length. A range of 1 to 10000 readings at 500 a second becomes 0.002 to 20 s.
    if (rate > 0)
        tauSecondsAxis->setRange(mLow / rate, mHigh / rate);
}

void EvaluationWindow::showLinkHealth(const LinkHealth &health)
{
    // In the order of healthRows. These need no result and have no placeholder: a rate of 0 is
    // shown as 0.0, unlike the one in the statistics.
    const QString values[] = {QString::number(health.dataFrames),
                              QString::number(health.badChecksums),
                              QString::number(health.skippedBytes),
                              QString::number(health.answers),
                              QString::number(health.unawaitedAnswers),
                              QString::number(health.droppedReadings),
                              QString::number(health.longestGapMs),
                              QString::number(health.readingsPerSecond, 'f', 1)};
    for (int row = 0; row < healthFigures.size(); ++row)
        setFigure(healthFigures.at(row), values[row]);
}

QString EvaluationWindow::reportText() const
{
    QStringList lines;
    QString heading = tr("评估：%1").arg(spanBox->currentText());
    if (bandBox->isChecked()) {
        // settings() gives the limits in rising order, whichever way they were typed. It sets the
        // band under the same check box as tested above, so the band can be dereferenced.
        const EvaluationSettings chosen = settings();
        heading += tr("，容差带 %1 – %2 cm").arg(chosen.band->lower).arg(chosen.band->upper);
    }
    lines << heading;
    // Takes the text from the labels, so the report has the rounding, the units and the "-" that
    // are on screen.
    const auto addFigures = [&lines](const QVector<Figure> &figures) {
        for (const Figure &figure : figures)
            lines << figure.label->text() + QStringLiteral(": ") + figure.value->text();
    };
    addFigures(statisticsFigures);
    // Before the first result, or when it has no Allan points, this section is left out with its
    // heading.
    if (result && !result->allan.isEmpty()) {
        lines << QString() << tr("Allan 偏差");
        // Deviations of 0 are listed here too, although the chart cannot draw them.
        for (const analysis::AllanPoint &point : qAsConst(result->allan)) {
            // Without a time for the length, the bracket is left out and the line gives the
            // readings alone.
            const QString seconds =
                point.tauSeconds > 0 ? tr("（%1 s）").arg(point.tauSeconds, 0, 'g', 4) : QString();
            lines << tr("τ = %1 个读数%2: %3 cm")
                         .arg(point.m)
                         .arg(seconds)
                         .arg(QString::number(point.deviation, 'g', 4));
        }
    }
    lines << QString() << tr("链路状态");
    addFigures(healthFigures);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
