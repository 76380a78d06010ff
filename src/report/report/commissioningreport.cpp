#include "report/commissioningreport.h"

#include "report/checkwords.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace commissioningreport {

namespace {

// Device units of the writer: fine enough that text is placed as a font's metrics say.
constexpr int dotsPerInch = 300;

double mm(double millimetres)
{
    return millimetres * dotsPerInch / 25.4;
}

const QColor passColour(0x2e, 0x7d, 0x32);
const QColor failColour(0xc6, 0x28, 0x28);
const QColor quietColour(0x75, 0x75, 0x75);
const QColor ruleColour(0xbd, 0xbd, 0xbd);
const QColor headerFill(0xee, 0xee, 0xee);

QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString serialText(int serialNumber)
{
    return QStringLiteral("S%1").arg(serialNumber, 5, 10, QLatin1Char('0'));
}

QFont sized(double points, bool bold = false)
{
    // Latin text in the system's sans serif, Chinese in a CJK family in its simplified forms
    // whatever the system's language. (Latin from a CJK family would do, but its digits come out
    // of the PDF's text as nothing.)
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// One cell of a table: its text and the colour it is written in.
struct Cell
{
    QString text;
    QColor colour = Qt::black;
    bool bold = false;
};
using TableRow = QVector<Cell>;

// Lays the report out from the top of a page down, starting a page where the next part does not
// fit. Run twice: once without a painter to count the pages, then to draw them with the footer
// that names the count.
class Sheet
{
    Q_DECLARE_TR_FUNCTIONS(CommissioningReport)

public:
    Sheet(const Content &content, QPdfWriter &writer, QPainter *painter, int pageCount)
        : content(content), writer(writer), painter(painter), pageCount(pageCount),
          width(writer.width()), bodyBottom(writer.height() - mm(10))
    {
    }

    // Returns the number of pages drawn.
    int draw()
    {
        startPage();
        banner();
        sensor();
        profileSetup();
        checkTable();
        statistics();
        chart();
        return page;
    }

    static QString documentTitle(const Content &content);

private:
    void banner();
    void sensor();
    void profileSetup();
    void checkTable();
    void statistics();
    void chart();

    void startPage();
    void nextPage();
    void makeRoom(double height);
    void gap(double millimetres) { y += mm(millimetres); }
    void heading(const QString &text);
    void paragraph(const QString &text, const QColor &colour = Qt::black);
    void fields(const QVector<QPair<QString, QString>> &pairs);
    void table(const QVector<double> &shares, const TableRow &header,
               const QVector<TableRow> &rows);
    double rowHeight(const QVector<double> &columnWidths, const TableRow &row) const;
    void drawRow(const QVector<double> &columnWidths, const TableRow &row, bool isHeader);
    double flow(const QString &text, const QFont &font, const QPointF &at, double lineWidth,
                const QColor &colour = Qt::black, Qt::Alignment alignment = Qt::AlignLeft) const;
    double measure(const QString &text, const QFont &font, double lineWidth) const
    {
        return flow(text, font, {}, lineWidth, Qt::black, Qt::AlignLeft, false);
    }
    double flow(const QString &text, const QFont &font, const QPointF &at, double lineWidth,
                const QColor &colour, Qt::Alignment alignment, bool drawn) const;

    const Content &content;
    QPdfWriter &writer;
    QPainter *painter; // null while counting the pages
    const int pageCount;
    const double width;
    const double bodyBottom; // the footer is below
    double y = 0;
    int page = 0;
    QString section; // the last heading
    QString pendingHeading;

    const QFont body = sized(9.5);
    const QFont bodyBold = sized(9.5, true);
    const QFont headingFont = sized(12, true);
    const QFont footerFont = sized(7.5);
    const double cellPadding = mm(1.2);
};

QString Sheet::documentTitle(const Content &content)
{
    const QString serial =
        content.read.serialNumber ? serialText(*content.read.serialNumber) : tr("序列号未读到");
    return tr("LX40K 调试检查报告 %1 %2").arg(serial, timeText(content.checkedAt));
}

// Text in lines of the width, broken between words where it can be and anywhere where one word
// (a long path) is wider than the line. Every line is as tall as one with Chinese in it, so that
// a line of Latin text beside one of Chinese stands on the same baseline. Returns its height;
// draws it only when asked.
double Sheet::flow(const QString &text, const QFont &font, const QPointF &at, double lineWidth,
                   const QColor &colour, Qt::Alignment alignment, bool drawn) const
{
    QTextLayout chinese(QStringLiteral("中"), font, &writer);
    chinese.beginLayout();
    const QTextLine reference = chinese.createLine();
    chinese.endLayout();
    const double ascent = reference.ascent();
    const double descent = reference.descent() + reference.leading();

    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font, &writer);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        const double lineAscent = std::max(ascent, double(line.ascent()));
        line.setPosition(QPointF(0, height + lineAscent - line.ascent()));
        height += lineAscent + std::max(descent, double(line.descent() + line.leading()));
    }
    layout.endLayout();
    if (drawn && painter) {
        painter->setPen(colour);
        layout.draw(painter, at);
    }
    return height;
}

double Sheet::flow(const QString &text, const QFont &font, const QPointF &at, double lineWidth,
                   const QColor &colour, Qt::Alignment alignment) const
{
    return flow(text, font, at, lineWidth, colour, alignment, true);
}

void Sheet::startPage()
{
    ++page;
    y = 0;
    if (!painter)
        return;
    const QString footer = documentTitle(content);
    const double footerTop = bodyBottom + mm(4);
    painter->setPen(QPen(ruleColour, mm(0.2)));
    painter->drawLine(QPointF(0, footerTop - mm(1.5)), QPointF(width, footerTop - mm(1.5)));
    flow(footer, footerFont, QPointF(0, footerTop), width * 0.7, quietColour);
    flow(tr("第 %1 页，共 %2 页").arg(page).arg(pageCount), footerFont,
         QPointF(width * 0.7, footerTop), width * 0.3, quietColour, Qt::AlignRight);
}

void Sheet::nextPage()
{
    if (painter)
        writer.newPage();
    startPage();
}

// Starts a page when the next part (and the heading waiting for it) does not fit on this one;
// a part taller than a whole page starts at the top of one and runs over.
void Sheet::makeRoom(double height)
{
    const double headingHeight =
        pendingHeading.isEmpty() ? 0 : mm(5.5) + measure(pendingHeading, headingFont, width);
    if (y > 0 && y + headingHeight + height > bodyBottom)
        nextPage();
    if (pendingHeading.isEmpty())
        return;
    gap(3);
    y += flow(pendingHeading, headingFont, QPointF(0, y), width);
    if (painter) {
        painter->setPen(QPen(ruleColour, mm(0.3)));
        painter->drawLine(QPointF(0, y + mm(0.8)), QPointF(width, y + mm(0.8)));
    }
    gap(2.5);
    pendingHeading.clear();
}

void Sheet::banner()
{
    const bool passed = content.passed;
    const double height = mm(24);
    const double inset = mm(5);
    if (painter)
        painter->fillRect(QRectF(0, 0, width, height), passed ? passColour : failColour);

    int failed = 0;
    int unanswered = 0;
    for (const profile::CheckRow &row : content.rows) {
        failed += row.verdict == profile::CheckRow::Verdict::Fail;
        unanswered += row.verdict == profile::CheckRow::Verdict::NoAnswer;
    }
    const QString verdict = passed ? tr("通过", "the whole check") : tr("未通过");
    const QString summary = passed ? tr("读回的各项均与配置文件相符")
                                   : tr("%1 项不符，%2 项无应答").arg(failed).arg(unanswered);
    const QFont verdictFont = sized(24, true);
    const double verdictHeight = measure(verdict, verdictFont, width / 2);
    const double summaryHeight = measure(summary, body, width / 2);
    const double textTop = (height - verdictHeight - summaryHeight) / 2;
    flow(verdict, verdictFont, QPointF(inset, textTop), width / 2, Qt::white);
    flow(summary, body, QPointF(inset, textTop + verdictHeight), width / 2, Qt::white);

    const QString title = tr("LX40K 调试检查报告");
    const QString checkedAt = tr("检查时间 %1").arg(timeText(content.checkedAt));
    const QFont titleFont = sized(13, true);
    const double titleHeight = measure(title, titleFont, width / 2);
    const double rightTop = (height - titleHeight - measure(checkedAt, body, width / 2)) / 2;
    const double rightWidth = width / 2 - inset;
    flow(title, titleFont, QPointF(width / 2, rightTop), rightWidth, Qt::white, Qt::AlignRight);
    flow(checkedAt, body, QPointF(width / 2, rightTop + titleHeight), rightWidth, Qt::white,
         Qt::AlignRight);
    y = height + mm(6);
}

void Sheet::sensor()
{
    const ConfirmedSetup &read = content.read;
    const QString notRead = tr("未读到");
    const QString none = QStringLiteral("—");
    heading(tr("传感器"));
    QVector<QPair<QString, QString>> pairs = {
        {tr("检查时间"), timeText(content.checkedAt)},
        {tr("端口"), content.port.isEmpty() ? none : content.port},
        {tr("序列号"), read.serialNumber ? serialText(*read.serialNumber) : notRead},
        {tr("软件版本号"), read.version ? *read.version : notRead},
        {tr("配置文件"),
         content.profilePath.isEmpty() ? none : QDir::toNativeSeparators(content.profilePath)},
    };
    if (!content.profile.savedAt.isEmpty() || !content.profile.port.isEmpty()) {
        // The file's ISO time, shown as the check's time is where it reads as one.
        const QDateTime savedAt = QDateTime::fromString(content.profile.savedAt, Qt::ISODate);
        const QString saved = savedAt.isValid()                   ? timeText(savedAt)
                              : content.profile.savedAt.isEmpty() ? none
                                                                  : content.profile.savedAt;
        pairs.append(
            {tr("配置文件保存于"),
             tr("%1，端口 %2")
                 .arg(saved, content.profile.port.isEmpty() ? none : content.profile.port)});
    }
    fields(pairs);
}

void Sheet::profileSetup()
{
    const ConfirmedSetup &setup = content.profile.setup;
    const QString leftOut = tr("不在配置文件中");
    const auto orLeftOut = [&](const std::optional<int> &value, const QString &unit) {
        return value ? QStringLiteral("%1%2").arg(*value).arg(unit) : leftOut;
    };
    heading(tr("配置文件中的设定"));
    fields({{tr("波特率"), orLeftOut(setup.baudRate, QStringLiteral(" bit/s"))},
            {tr("分频因子"), orLeftOut(setup.divider, QString())}});
    gap(1.5);

    const QColor leftOutColour = quietColour;
    const auto cell = [&](bool known, const QString &text) {
        return known ? Cell{text} : Cell{leftOut, leftOutColour};
    };
    // A window written as the check table writes one ("100 - 2000").
    QVector<TableRow> rows;
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const OutputSetup &values = setup.outputs[size_t(output)];
        rows.append(
            {Cell{ConfirmedSetup::outputName(output), Qt::black, true},
             cell(values.on.has_value(), values.on.value_or(false) ? tr("打开") : tr("关闭")),
             cell(values.inverse.has_value(),
                  values.inverse.value_or(false) ? tr("反向") : tr("同向")),
             cell(values.windowKnown(), QStringLiteral("%1 - %2")
                                            .arg(values.min.value_or(0))
                                            .arg(values.max.value_or(0)))});
    }
    table({0.2, 0.2, 0.2, 0.4},
          {Cell{tr("输出")}, Cell{tr("开关")}, Cell{tr("极性")}, Cell{tr("窗口 (cm)")}}, rows);
}

void Sheet::checkTable()
{
    using Verdict = profile::CheckRow::Verdict;
    heading(tr("检查结果"));
    if (content.rows.isEmpty()) {
        paragraph(tr("没有检查的项目。"));
        return;
    }
    const auto colourOf = [](Verdict verdict) {
        switch (verdict) {
        case Verdict::Pass:
            return passColour;
        case Verdict::Fail:
        case Verdict::NoAnswer:
            return failColour;
        case Verdict::NotReadable:
            return quietColour;
        case Verdict::Shown:
            break;
        }
        return QColor(Qt::black);
    };
    QVector<TableRow> rows;
    bool anyNotReadable = false;
    for (const profile::CheckRow &row : content.rows) {
        anyNotReadable = anyNotReadable || row.verdict == Verdict::NotReadable;
        rows.append({Cell{checkwords::item(row.item)}, Cell{checkwords::value(row.expected)},
                     Cell{row.read.isEmpty() ? QStringLiteral("—") : checkwords::read(row)},
                     Cell{checkwords::verdict(row.verdict), colourOf(row.verdict), true}});
    }
    // The read column the widest: a value set in this link is marked so.
    table({0.3, 0.18, 0.32, 0.2},
          {Cell{tr("项目")}, Cell{tr("期望")}, Cell{tr("读回")}, Cell{tr("结论")}}, rows);
    if (anyNotReadable) {
        gap(1.5);
        paragraph(tr("无法读回：传感器不报告波特率、输出的开关和极性。这些项目从不算作通过；"
                     "读回一栏若有值，是本次连接中设置并得到确认的值。"),
                  quietColour);
    }
}

void Sheet::statistics()
{
    heading(tr("统计快照"));
    if (!content.statistics) {
        paragraph(tr("无统计数据：检查时没有读数。"));
        return;
    }
    const StatisticsSnapshot &figures = *content.statistics;
    const QString centimetres = QStringLiteral("%1 cm");
    fields({{tr("范围"), figures.span},
            {tr("读数个数"), QString::number(figures.count)},
            {tr("均值"), centimetres.arg(figures.mean, 0, 'f', 3)},
            {tr("标准差（样本）"), centimetres.arg(figures.deviation, 0, 'f', 3)},
            {tr("最小值"), centimetres.arg(figures.minimum)},
            {tr("最大值"), centimetres.arg(figures.maximum)},
            {tr("读数速率"), tr("%1 读数/秒").arg(figures.ratePerSecond, 0, 'f', 1)}});
}

void Sheet::chart()
{
    heading(tr("图表"));
    const QImage &image = content.chart;
    if (image.isNull() || image.width() == 0) {
        paragraph(tr("无图表。"));
        return;
    }
    // The page's width; a chart taller than a page is made to fit one.
    QSizeF size(width, width * image.height() / image.width());
    if (size.height() > bodyBottom)
        size.scale(width, bodyBottom, Qt::KeepAspectRatio);
    makeRoom(size.height());
    if (painter) {
        // A chart is lines and text: kept sharp, not as a JPEG.
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setRenderHint(QPainter::LosslessImageRendering);
        painter->drawImage(QRectF(QPointF(0, y), size), image);
        painter->setPen(QPen(ruleColour, mm(0.2)));
        painter->drawRect(QRectF(QPointF(0, y), size));
    }
    y += size.height();
}

// Drawn with the part that follows it, on its page.
void Sheet::heading(const QString &text)
{
    section = text;
    pendingHeading = text;
}

void Sheet::paragraph(const QString &text, const QColor &colour)
{
    const double height = measure(text, body, width);
    makeRoom(height);
    y += flow(text, body, QPointF(0, y), width, colour);
}

void Sheet::fields(const QVector<QPair<QString, QString>> &pairs)
{
    double labelWidth = 0;
    for (const auto &pair : pairs)
        labelWidth =
            std::max(labelWidth, QFontMetricsF(bodyBold, &writer).horizontalAdvance(pair.first));
    labelWidth = std::min(labelWidth + mm(4), width / 3);
    const double valueWidth = width - labelWidth;
    QVector<double> heights;
    for (const auto &pair : pairs)
        heights.append(std::max(measure(pair.first, bodyBold, labelWidth - mm(2)),
                                measure(pair.second, body, valueWidth)) +
                       mm(0.8));
    // Kept together on one page where they fit on one.
    makeRoom(std::accumulate(heights.begin(), heights.end(), 0.0));
    for (int index = 0; index < pairs.size(); ++index) {
        const auto &pair = pairs.at(index);
        const double height = heights.at(index);
        makeRoom(height);
        flow(pair.first, bodyBold, QPointF(0, y), labelWidth - mm(2));
        flow(pair.second, body, QPointF(labelWidth, y), valueWidth);
        y += height;
    }
}

double Sheet::rowHeight(const QVector<double> &columnWidths, const TableRow &row) const
{
    double height = 0;
    for (int column = 0; column < row.size(); ++column)
        height =
            std::max(height, measure(row.at(column).text, row.at(column).bold ? bodyBold : body,
                                     columnWidths.at(column) - 2 * cellPadding));
    return height + 2 * cellPadding;
}

void Sheet::drawRow(const QVector<double> &columnWidths, const TableRow &row, bool isHeader)
{
    const double height = rowHeight(columnWidths, row);
    if (painter) {
        if (isHeader)
            painter->fillRect(QRectF(0, y, width, height), headerFill);
        painter->setPen(QPen(ruleColour, mm(0.2)));
        painter->drawLine(QPointF(0, y + height), QPointF(width, y + height));
    }
    double x = 0;
    for (int column = 0; column < row.size(); ++column) {
        const Cell &cell = row.at(column);
        flow(cell.text, cell.bold || isHeader ? bodyBold : body,
             QPointF(x + cellPadding, y + cellPadding), columnWidths.at(column) - 2 * cellPadding,
             cell.colour);
        x += columnWidths.at(column);
    }
    y += height;
}

// A table over the page's width; a row that does not fit starts a page, where the section's
// heading (marked as continued) and the header row are repeated.
void Sheet::table(const QVector<double> &shares, const TableRow &header,
                  const QVector<TableRow> &rows)
{
    QVector<double> columnWidths;
    for (double share : shares)
        columnWidths.append(share * width);
    const double headerHeight = rowHeight(columnWidths, header);
    makeRoom(headerHeight + (rows.isEmpty() ? 0 : rowHeight(columnWidths, rows.first())));
    drawRow(columnWidths, header, true);
    for (const TableRow &row : rows) {
        if (y + rowHeight(columnWidths, row) > bodyBottom) {
            nextPage();
            if (!section.isEmpty())
                pendingHeading = tr("%1（续）").arg(section);
            makeRoom(headerHeight);
            drawRow(columnWidths, header, true);
        }
        drawRow(columnWidths, row, false);
    }
}

// The readings' line on the chart, as the window's chart draws it.
const QColor lineColour(0x00, 0x5a, 0xb4);
const QColor axisColour(0x61, 0x61, 0x61);
const QColor gridColour(0xe0, 0xe0, 0xe0);

QFont chartFont(int pixels, bool bold = false)
{
    QFont font = sized(10, bold);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QString defaultFileName(const Content &content)
{
    const QString serial = content.read.serialNumber ? serialText(*content.read.serialNumber)
                                                     : QStringLiteral("unknown");
    return QStringLiteral("lx40k-report-%1-%2.pdf")
        .arg(serial, content.checkedAt.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QImage readingsChart(const QVector<int> &distances)
{
    if (distances.isEmpty())
        return {};
    // Wide as the page's text at about 230 dpi; its words about as large as the report's.
    QImage image(1600, 640, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = chartFont(26);
    const QFontMetricsF metrics(labelFont, &image);
    painter.setFont(labelFont);

    const auto [lowest, highest] = std::minmax_element(distances.cbegin(), distances.cend());
    const int minimum = *lowest;
    const int maximum = *highest;
    const int count = distances.size();
    const QString minimumText = QStringLiteral("%1 cm").arg(minimum);
    const QString maximumText = QStringLiteral("%1 cm").arg(maximum);
    const double labelWidth =
        std::max(metrics.horizontalAdvance(minimumText), metrics.horizontalAdvance(maximumText));
    const double lineHeight = metrics.height();
    const double margin = 20;
    const QRectF plot(QPointF(margin + labelWidth + 28, lineHeight * 1.8),
                      QPointF(image.width() - 50, image.height() - lineHeight * 2.8));

    // The lowest reading on the bottom rule, the highest on the top one; a constant distance
    // runs along the middle.
    const auto yOf = [&](int distance) {
        if (maximum == minimum)
            return plot.center().y();
        return plot.bottom() - (distance - minimum) * plot.height() / (maximum - minimum);
    };
    const auto xOf = [&](double index) {
        if (count == 1)
            return plot.center().x();
        return plot.left() + index * plot.width() / (count - 1);
    };

    painter.setPen(axisColour);
    painter.drawText(QRectF(margin, 0, image.width(), lineHeight * 1.4),
                     Qt::AlignLeft | Qt::AlignVCenter, Sheet::tr("距离 (cm)"));
    const auto yLabel = [&](int distance, const QString &text) {
        painter.setPen(QPen(gridColour, 2));
        painter.drawLine(QPointF(plot.left(), yOf(distance)), QPointF(plot.right(), yOf(distance)));
        painter.setPen(axisColour);
        painter.drawText(
            QRectF(margin, yOf(distance) - lineHeight, labelWidth + 14, 2 * lineHeight),
            Qt::AlignRight | Qt::AlignVCenter, text);
    };
    yLabel(maximum, maximumText);
    if (maximum != minimum)
        yLabel(minimum, minimumText);
    painter.setPen(QPen(axisColour, 2));
    painter.drawLine(plot.bottomLeft() + QPointF(0, 10), plot.topLeft() - QPointF(0, 10));
    painter.drawLine(plot.bottomLeft() + QPointF(-10, 10), plot.bottomRight() + QPointF(0, 10));
    // The first and the last reading's numbers under their ends, the last kept in the picture.
    const double numbersTop = plot.bottom() + 16;
    const auto xLabel = [&](double x, const QString &text) {
        const double textWidth = metrics.horizontalAdvance(text);
        const double left = std::min(x - textWidth / 2, image.width() - margin - textWidth);
        painter.drawText(QRectF(left, numbersTop, textWidth, lineHeight),
                         Qt::AlignLeft | Qt::AlignTop, text);
    };
    xLabel(plot.left(), QStringLiteral("1"));
    if (count > 1)
        xLabel(plot.right(), QString::number(count));
    painter.drawText(QRectF(0, numbersTop + lineHeight, image.width(), lineHeight),
                     Qt::AlignHCenter | Qt::AlignTop,
                     Sheet::tr("读数（按到达顺序，共 %1 个）").arg(count));

    painter.setPen(QPen(lineColour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (count == 1) {
        painter.setBrush(lineColour);
        painter.drawEllipse(QPointF(xOf(0), yOf(minimum)), 6, 6);
        return image;
    }
    QPolygonF line;
    const int columns = int(plot.width());
    if (count <= columns) {
        for (int index = 0; index < count; ++index)
            line << QPointF(xOf(index), yOf(distances.at(index)));
    } else {
        // More readings than pixels: each pixel's column from its lowest to its highest reading.
        for (int column = 0; column < columns; ++column) {
            const int first = int(qint64(column) * count / columns);
            const int last = std::max(first + 1, int(qint64(column + 1) * count / columns));
            const auto [low, high] =
                std::minmax_element(distances.cbegin() + first, distances.cbegin() + last);
            const double x = plot.left() + column + 0.5;
            line << QPointF(x, yOf(*low)) << QPointF(x, yOf(*high));
        }
    }
    painter.drawPolyline(line);
    return image;
}

QString write(const QString &path, const Content &content)
{
    // Drawn in memory and written whole: a failed write leaves no half report behind.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(dotsPerInch);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 15, 18, 12), QPageLayout::Millimeter));
        writer.setTitle(Sheet::documentTitle(content));
        writer.setCreator(QStringLiteral("LX40K-D"));
        const int pageCount = Sheet(content, writer, nullptr, 0).draw();
        QPainter painter;
        if (!painter.begin(&writer))
            return Sheet::tr("无法生成 PDF");
        painter.setRenderHint(QPainter::Antialiasing);
        Sheet(content, writer, &painter, pageCount).draw();
        painter.end();
    }

    QSaveFile file(path);
    const QString where = QDir::toNativeSeparators(path);
    // Unbuffered: a write that fails (a full disk) says so, and why, at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Sheet::tr("无法写入报告 %1：%2").arg(where, file.errorString());
    // A write cut short (a full disk) is tried on, so that the next one says why it failed.
    const QByteArray &data = pdf.data();
    for (qint64 done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return Sheet::tr("无法写入报告 %1：%2").arg(where, reason);
        }
        done += written;
    }
    if (!file.commit())
        return Sheet::tr("无法写入报告 %1：%2").arg(where, file.errorString());
    return {};
}

} // namespace commissioningreport
