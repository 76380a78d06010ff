#include "filesizelimit.h"
#include "program/englishcatalogue.h"
#include "report/checkwords.h"
#include "report/commissioningreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <optional>

using commissioningreport::Content;
using profile::CheckRow;
using Verdict = profile::CheckRow::Verdict;

// The report is read back as an operator would see it: pdftotext for its words (-layout keeps a
// table row on one line), pdftoppm for its pages as pictures, pdfimages for the chart in it.
// LX40K_KEEP_REPORTS=folder keeps the PDFs and pages there to look at.
namespace {

enum class Fixture { Passed, Failed, LongTable, Bare };

QImage chartImage()
{
    QImage image(1200, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(60, 140, 1120, 160), QColor(0, 120, 215, 40));
    painter.setPen(QPen(Qt::gray, 2));
    painter.drawLine(60, 20, 60, 440);
    painter.drawLine(60, 440, 1180, 440);
    QPolygonF trace;
    for (int x = 60; x < 1180; x += 4)
        trace << QPointF(x, 220 + 40 * std::sin(x / 37.0) + 15 * std::sin(x / 7.0));
    painter.setPen(QPen(QColor(0, 90, 180), 2));
    painter.drawPolyline(trace);
    return image;
}

// A profile of a filling line's sensor and the reads of a check against it.
Content content(Fixture fixture)
{
    Content content;
    content.checkedAt = QDateTime(QDate(2026, 12, 18), QTime(14, 2, 11));
    content.port = QStringLiteral("/dev/ttyUSB0");
    content.profilePath = QStringLiteral("/home/line3/profiles/灌装线3-工位12-station12-filling-"
                                         "line-distance-sensor-commissioning-profile.json");
    content.profile.savedAt = QStringLiteral("2026-12-17T09:30:00");
    content.profile.port = QStringLiteral("/dev/ttyUSB1");
    ConfirmedSetup &setup = content.profile.setup;
    setup.baudRate = 921600;
    setup.divider = 999;
    setup.serialNumber = 42;
    setup.version = QStringLiteral("1.2");
    setup.outputs[ConfirmedSetup::MA] = {true, false, 100, 2000};
    setup.outputs[ConfirmedSetup::PNP] = {true, true, 300, 800};
    setup.outputs[ConfirmedSetup::NPN] = {false, std::nullopt, 500, 600};

    content.read.serialNumber = 42;
    content.read.version = QStringLiteral("1.2");
    content.read.divider = 999;
    // As a check lists them: shown, then the divider, each output, the baud rate last.
    const auto row = [](const char *item, const char *expected, const char *read, Verdict verdict) {
        return CheckRow{QLatin1String(item), QLatin1String(expected), QLatin1String(read), verdict};
    };
    // Not readable, and set in this link: the link's own value in the read column.
    const auto setInThisLink = [](const char *item, const char *expected, const char *set) {
        return CheckRow{QLatin1String(item), QLatin1String(expected), QLatin1String(set),
                        Verdict::NotReadable, true};
    };
    content.rows = {
        row("serial number", "S00042", "S00042", Verdict::Shown),
        row("software version", "1.2", "1.2", Verdict::Shown),
        row("divider", "999", "999", Verdict::Pass),
        row("on/off 4-20mA", "on", "", Verdict::NotReadable),
        row("polarity 4-20mA", "same", "", Verdict::NotReadable),
        row("window 4-20mA", "100 - 2000", "100 - 2000", Verdict::Pass),
        setInThisLink("on/off PNP", "on", "on"),
        setInThisLink("polarity PNP", "inverse", "same"),
        row("window PNP", "300 - 800", "300 - 800", Verdict::Pass),
        row("on/off NPN", "off", "", Verdict::NotReadable),
        row("window NPN", "500 - 600", "500 - 600", Verdict::Pass),
        setInThisLink("baud rate", "921600", "921600"),
    };
    content.passed = true;
    content.statistics = commissioningreport::StatisticsSnapshot{
        QStringLiteral("最近 1000 个读数"), 1000, 1534.275, 1.873, 1529, 1540, 199.8};
    content.chart = chartImage();

    switch (fixture) {
    case Fixture::Passed:
        break;
    case Fixture::Failed:
        content.rows[8] = row("window PNP", "300 - 800", "300 - 900", Verdict::Fail);
        content.rows[10] = row("window NPN", "500 - 600", "", Verdict::NoAnswer);
        content.passed = false;
        break;
    case Fixture::LongTable:
        for (int station = 1; station <= 40; ++station)
            content.rows.append({QStringLiteral("window PNP at station %1").arg(station),
                                 QStringLiteral("300 - 800"), QStringLiteral("300 - 800"),
                                 Verdict::Pass});
        break;
    case Fixture::Bare:
        content.read = {};
        content.statistics.reset();
        content.chart = {};
        for (CheckRow &row : content.rows) {
            row.read.clear();
            row.setInThisLink = false;
            if (row.verdict == Verdict::Pass)
                row.verdict = Verdict::NoAnswer;
        }
        content.passed = false;
        break;
    }
    return content;
}

// What a tool prints. The PDF writer names a glyph that a CJK font shares between an ideograph
// and its look-alike Kangxi radical by the radical (文 comes out as U+2F42), and a ligature by its
// own code point: those are read as the characters they stand for.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << program << arguments << process.readAllStandardError();
    QString text;
    for (const QChar character : QString::fromUtf8(process.readAllStandardOutput())) {
        const bool lookAlike = (character >= QChar(0x2e80) && character <= QChar(0x2fdf)) ||
                               (character >= QChar(0xfb00) && character <= QChar(0xfb06));
        text += lookAlike ? QString(character).normalized(QString::NormalizationForm_KC)
                          : QString(character);
    }
    return text;
}

// Green or red: the colour of most strongly coloured pixels in the top band of a page.
struct Colours
{
    int green = 0;
    int red = 0;
    int area = 0;
};
Colours coloursAtTop(const QImage &page)
{
    Colours colours;
    for (int y = 0; y < page.height() * 15 / 100; ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            colours.green += pixel.green() > pixel.red() + 60 && pixel.green() > pixel.blue() + 60;
            colours.red += pixel.red() > pixel.green() + 80 && pixel.red() > pixel.blue() + 80;
            ++colours.area;
        }
    return colours;
}

} // namespace

Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(std::optional<int>)

class TestCommissioningReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void words_data();
    void words();
    void pages_data();
    void pages();
    void unwritable_data();
    void unwritable();
    void defaultFileName_data();
    void defaultFileName();
    void readingsChart_data();
    void readingsChart();

private:
    QString written(Fixture fixture, const QString &name);
    QVector<QImage> rendered(const QString &pdf);

    QTemporaryDir folder;
};

void TestCommissioningReport::initTestCase()
{
    QVERIFY(folder.isValid());
    for (const char *tool : {"pdftotext", "pdftoppm", "pdfimages"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is missing (poppler-utils, tools/install-deps.sh)")
                                 .arg(QLatin1String(tool))));
}

QString TestCommissioningReport::written(Fixture fixture, const QString &name)
{
    const QString path = folder.filePath(name + QStringLiteral(".pdf"));
    const QString error = commissioningreport::write(path, content(fixture));
    if (!error.isEmpty())
        qWarning() << error;
    const QString keep = qEnvironmentVariable("LX40K_KEEP_REPORTS");
    if (!keep.isEmpty()) {
        QFile::remove(QDir(keep).filePath(name + QStringLiteral(".pdf")));
        QFile::copy(path, QDir(keep).filePath(name + QStringLiteral(".pdf")));
    }
    return error.isEmpty() ? path : QString();
}

// Every page at 40 dpi, in order.
QVector<QImage> TestCommissioningReport::rendered(const QString &pdf)
{
    const QString prefix = pdf.chopped(4) + QStringLiteral("-page");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf, prefix});
    const QFileInfo prefixInfo(prefix);
    QStringList names = prefixInfo.dir().entryList(
        {prefixInfo.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    QVector<QImage> pages;
    const QString keep = qEnvironmentVariable("LX40K_KEEP_REPORTS");
    for (const QString &name : names) {
        pages.append(QImage(prefixInfo.dir().filePath(name)));
        if (!keep.isEmpty()) {
            QFile::remove(QDir(keep).filePath(name));
            QFile::copy(prefixInfo.dir().filePath(name), QDir(keep).filePath(name));
        }
    }
    return pages;
}

void TestCommissioningReport::words_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<int>("images");
    const QStringList sensor = {QStringLiteral("S00042"), QStringLiteral("/dev/ttyUSB0"),
                                QStringLiteral("2026-12-18 14:02:11"),
                                QStringLiteral("/home/line3/profiles/灌装线3-工位12-station12")};
    const QStringList profileValues = {QStringLiteral("921600 bit/s"), QStringLiteral("100 - 2000"),
                                       QStringLiteral("300 - 800")};
    QTest::newRow("passed, with statistics and chart")
        << Fixture::Passed << false
        << sensor + profileValues +
               QStringList{QStringLiteral("通过"),
                           QStringLiteral("1534.275 cm"),
                           QStringLiteral("1.873 cm"),
                           QStringLiteral("1529 cm"),
                           QStringLiteral("1540 cm"),
                           QStringLiteral("199.8"),
                           QStringLiteral("最近 1000 个读数"),
                           QStringLiteral("不在配置文件中"),
                           QStringLiteral("同向（本次连接中设置）"),
                           QStringLiteral("921600（本次连接中设置）")}
        << QStringList{QStringLiteral("未通过"), QStringLiteral("无统计数据"),
                       QStringLiteral("无图表")}
        << 1;
    QTest::newRow("failed") << Fixture::Failed << false
                            << sensor + QStringList{QStringLiteral("未通过"),
                                                    QStringLiteral("1 项不符，1 项无应答")}
                            << QStringList{} << 1;
    QTest::newRow("failed, nothing read, no statistics, no chart")
        << Fixture::Bare << false
        << QStringList{QStringLiteral("未通过"), QStringLiteral("序列号 未读到"),
                       QStringLiteral("软件版本号 未读到"), QStringLiteral("无统计数据"),
                       QStringLiteral("无图表")}
        // (the check table names the profile's serial number: 序列号 S00042 — 仅显示)
        << QStringList{QStringLiteral("1534.275")} << 0;
    QTest::newRow("long table") << Fixture::LongTable << false << sensor << QStringList{} << 1;
    // The command line's reports are in English.
    QTest::newRow("failed, in English")
        << Fixture::Failed << true
        << sensor + QStringList{QStringLiteral("FAILED"), QStringLiteral("Serial number S00042"),
                                QStringLiteral("not in the profile"),
                                QStringLiteral("Statistics snapshot"),
                                QStringLiteral("normal (set in this link) not readable")}
        << QStringList{QStringLiteral("未通过"), QStringLiteral("不符"), QStringLiteral("通过")}
        << 1;
}

// What the report says: the sensor, the profile's values, every row of the table with its
// verdict on the same line, pass or fail, the statistics or a line saying there are none, and
// the chart as the one image in the file when there is one.
void TestCommissioningReport::words()
{
    QFETCH(Fixture, fixture);
    QFETCH(bool, english);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(int, images);

    QTranslator *translator = nullptr;
    if (english) {
        QVERIFY(installEnglishCatalogue(*QCoreApplication::instance()));
        translator = QCoreApplication::instance()->findChild<QTranslator *>();
    }
    // The rows' words below are read in the report's language.
    const struct Uninstall
    {
        QTranslator *translator;
        ~Uninstall()
        {
            if (translator) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
        }
    } uninstall{translator};
    const QString pdf = written(
        fixture, QString::fromLatin1(QTest::currentDataTag())
                     .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")));
    QVERIFY(!pdf.isEmpty());

    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A label and its value stand apart on one line.
    const QString spaced =
        QString(text).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    for (const QString &words : present)
        QVERIFY2(spaced.contains(words), qPrintable(words));
    for (const QString &words : absent)
        QVERIFY2(!spaced.contains(words), qPrintable(words));

    const QStringList lines = text.split(QLatin1Char('\n'));
    const QMap<Verdict, QString> verdictWords =
        english ? QMap<Verdict, QString>{{Verdict::Pass, QStringLiteral("pass")},
                                         {Verdict::Fail, QStringLiteral("does not match")},
                                         {Verdict::NoAnswer, QStringLiteral("no answer")},
                                         {Verdict::NotReadable, QStringLiteral("not readable")},
                                         {Verdict::Shown, QStringLiteral("shown only")}}
                : QMap<Verdict, QString>{{Verdict::Pass, QStringLiteral("通过")},
                                         {Verdict::Fail, QStringLiteral("不符")},
                                         {Verdict::NoAnswer, QStringLiteral("无应答")},
                                         {Verdict::NotReadable, QStringLiteral("无法读回")},
                                         {Verdict::Shown, QStringLiteral("仅显示")}};
    for (const CheckRow &row : content(fixture).rows) {
        const QRegularExpression rowLine(
            QStringLiteral("(^|\\s)%1\\s+%2\\s+(%3|—)\\s+%4\\s*$")
                .arg(QRegularExpression::escape(checkwords::item(row.item)),
                     QRegularExpression::escape(checkwords::value(row.expected)),
                     QRegularExpression::escape(row.read.isEmpty() ? QStringLiteral("—")
                                                                   : checkwords::read(row)),
                     QRegularExpression::escape(verdictWords.value(row.verdict))));
        QVERIFY2(!lines.filter(rowLine).isEmpty(), qPrintable(rowLine.pattern()));
    }

    // Two heading lines, then one line an image: the chart about as wide as the page's text
    // (A4 is 210 mm wide), from its resolution in the page.
    const QStringList list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(list.size() - 2, images);
    if (images == 1) {
        const QStringList columns = list.last().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const double millimetres = columns.at(3).toDouble() / columns.at(12).toDouble() * 25.4;
        QVERIFY2(millimetres > 150 && millimetres < 200, qPrintable(list.last()));
    }
}

void TestCommissioningReport::pages_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("green");
    QTest::newRow("passed") << Fixture::Passed << true;
    QTest::newRow("failed") << Fixture::Failed << false;
    QTest::newRow("nothing read") << Fixture::Bare << false;
    QTest::newRow("long table") << Fixture::LongTable << true;
}

// Every page renders with something on it; the banner at the top of page 1 is green for a pass
// and red for a fail; a long table runs over onto more pages, its header repeated on each and
// every page numbered against the count.
void TestCommissioningReport::pages()
{
    QFETCH(Fixture, fixture);
    QFETCH(bool, green);

    const QString name =
        QStringLiteral("pages-") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString pdf = written(fixture, name);
    QVERIFY(!pdf.isEmpty());
    const QVector<QImage> pages = rendered(pdf);
    const int pageCount = pages.size();
    QVERIFY(pageCount > 0);
    if (fixture == Fixture::LongTable)
        QVERIFY(pageCount > rendered(written(Fixture::Passed, QStringLiteral("short"))).size());
    for (const QImage &page : pages) {
        QVERIFY(!page.isNull());
        QVERIFY(page.width() < page.height()); // portrait
        QCOMPARE(page.width(), 331);           // A4 at 40 dpi
        int marked = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                marked += qGray(page.pixel(x, y)) < 128;
        QVERIFY(marked > 50);
    }

    const Colours top = coloursAtTop(pages.first());
    QVERIFY2(
        (green ? top.green : top.red) > top.area / 4,
        qPrintable(
            QStringLiteral("%1 green, %2 red of %3").arg(top.green).arg(top.red).arg(top.area)));
    QCOMPARE(green ? top.red : top.green, 0);
    for (int page = 1; page < pages.size(); ++page) {
        const Colours later = coloursAtTop(pages.at(page));
        QCOMPARE(later.red, 0);
    }

    for (int page = 1; page <= pageCount; ++page) {
        const QString number = QString::number(page);
        const QString text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                  QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // 页 comes out as its look-alike radical U+2EDA, which has no compatibility form.
        QVERIFY(text.contains(
            QRegularExpression(QStringLiteral("第 %1 .，共 %2 .").arg(page).arg(pageCount))));
        if (fixture == Fixture::LongTable && page < pageCount)
            QVERIFY(
                text.contains(QRegularExpression(QStringLiteral("项目\\s+期望\\s+读回\\s+结论"))));
    }
}

void TestCommissioningReport::unwritable_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<qint64>("fileSizeLimit");
    QTest::newRow("folder missing") << QStringLiteral("missing/report.pdf") << qint64(0);
    QTest::newRow("folder is a file") << QStringLiteral("earlier.pdf/report.pdf") << qint64(0);
    QTest::newRow("path is a folder") << QStringLiteral("reports") << qint64(0);
    QTest::newRow("disk full over an earlier report")
        << QStringLiteral("earlier.pdf") << qint64(2000);
}

// A report that cannot be written says why and where, leaves nothing new in the folder and an
// earlier file of that name as it was.
void TestCommissioningReport::unwritable()
{
    QFETCH(QString, where);
    QFETCH(qint64, fileSizeLimit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("reports")));
    const QByteArray earlier = "%PDF-1.4 an earlier report";
    {
        QFile file(dir.filePath(QStringLiteral("earlier.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QString path = dir.filePath(where);
    QString error;
    {
        std::optional<FileSizeLimit> limit;
        if (fileSizeLimit > 0)
            limit.emplace(fileSizeLimit);
        error = commissioningreport::write(path, content(Fixture::Passed));
    }
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    // And why, as the system said it ("No such file or directory", "File too large").
    const QString reason = error.mid(error.indexOf(QDir::toNativeSeparators(path)) + path.size());
    QVERIFY2(reason.size() > 3 && !reason.contains(QStringLiteral("Unknown error")),
             qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(dir.filePath(QStringLiteral("reports"))).isEmpty());
    QFile file(dir.filePath(QStringLiteral("earlier.pdf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
}

void TestCommissioningReport::defaultFileName_data()
{
    QTest::addColumn<std::optional<int>>("serialNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("serial read") << std::optional<int>(42)
                                 << "lx40k-report-S00042-20261218-140211.pdf";
    QTest::newRow("five digits") << std::optional<int>(65535)
                                 << "lx40k-report-S65535-20261218-140211.pdf";
    QTest::newRow("serial not read")
        << std::optional<int>() << "lx40k-report-unknown-20261218-140211.pdf";
}

void TestCommissioningReport::defaultFileName()
{
    QFETCH(std::optional<int>, serialNumber);
    QFETCH(QString, name);
    Content report = content(Fixture::Passed);
    report.read.serialNumber = serialNumber;
    QCOMPARE(commissioningreport::defaultFileName(report), name);
}

namespace {

// The chart's line: its colour, and the edges its antialiasing blends into the white.
bool onTheLine(QRgb pixel)
{
    return qAbs(qRed(pixel) - 0x00) < 40 && qAbs(qGreen(pixel) - 0x5a) < 40 &&
           qAbs(qBlue(pixel) - 0xb4) < 40;
}

// Where the line is drawn: its pixels' bounds, and its height in its first and last columns.
struct Trace
{
    QRect bounds;
    double firstColumnY = 0;
    double lastColumnY = 0;
};

Trace traceOf(const QImage &chart)
{
    Trace trace;
    const auto meanY = [&chart](int x) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < chart.height(); ++y)
            if (onTheLine(chart.pixel(x, y))) {
                sum += y;
                ++count;
            }
        return count == 0 ? -1.0 : sum / count;
    };
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x)
            if (onTheLine(chart.pixel(x, y)))
                trace.bounds |= QRect(x, y, 1, 1);
    if (!trace.bounds.isEmpty()) {
        trace.firstColumnY = meanY(trace.bounds.left());
        trace.lastColumnY = meanY(trace.bounds.right());
    }
    return trace;
}

} // namespace

enum class Shape { None, Dot, Rising, Falling, Flat };
Q_DECLARE_METATYPE(Shape)

void TestCommissioningReport::readingsChart_data()
{
    QTest::addColumn<QVector<int>>("distances");
    QTest::addColumn<Shape>("shape");
    const auto ramp = [](int count, int from, int step) {
        QVector<int> distances;
        for (int index = 0; index < count; ++index)
            distances << from + index * step;
        return distances;
    };
    QTest::newRow("none") << QVector<int>{} << Shape::None;
    QTest::newRow("one reading") << QVector<int>{1534} << Shape::Dot;
    QTest::newRow("two readings") << QVector<int>{1500, 1400} << Shape::Falling;
    QTest::newRow("a few, rising") << QVector<int>{1000, 1200, 1100, 1900, 2000} << Shape::Rising;
    QTest::newRow("constant") << QVector<int>(300, 750) << Shape::Flat;
    // More readings than the chart has pixels across: each column from its lowest to its highest.
    QTest::newRow("20,000 rising") << ramp(20000, 0, 1) << Shape::Rising;
    QTest::newRow("20,000 falling, noisy") << [&ramp] {
        QVector<int> distances = ramp(20000, 20000, -1);
        for (int index = 0; index < distances.size(); ++index)
            distances[index] += index % 7 * 40;
        return distances;
    }() << Shape::Falling;
}

// The command line's chart: drawn from the readings received during the check without the
// window, the line where the readings are (the lowest at the bottom of the plot, the highest at
// its top), a dot for one reading, nothing for none; in a report, the one image, and no "无图表".
void TestCommissioningReport::readingsChart()
{
    QFETCH(QVector<int>, distances);
    QFETCH(Shape, shape);

    const QImage chart = commissioningreport::readingsChart(distances);
    if (shape == Shape::None) {
        QVERIFY(chart.isNull());
        return;
    }
    QCOMPARE(chart.size(), QSize(1600, 640));
    const Trace trace = traceOf(chart);
    QVERIFY(!trace.bounds.isEmpty());
    const QString where = QStringLiteral("line at %1,%2 %3x%4, from y %5 to y %6")
                              .arg(trace.bounds.x())
                              .arg(trace.bounds.y())
                              .arg(trace.bounds.width())
                              .arg(trace.bounds.height())
                              .arg(trace.firstColumnY)
                              .arg(trace.lastColumnY);
    // The plot takes most of the picture, with room for the axes' words around it.
    const QRect plotArea(100, 30, 1500, 580);
    QVERIFY2(plotArea.contains(trace.bounds), qPrintable(where));
    switch (shape) {
    case Shape::Dot:
        QVERIFY2(trace.bounds.width() < 20 && trace.bounds.height() < 20, qPrintable(where));
        QVERIFY2(qAbs(trace.bounds.center().x() - chart.width() / 2) < 100, qPrintable(where));
        break;
    case Shape::Rising:
    case Shape::Falling: {
        // Across the plot, and from the bottom to the top of it.
        QVERIFY2(trace.bounds.width() > 1300 && trace.bounds.height() > 350, qPrintable(where));
        const double rise = trace.firstColumnY - trace.lastColumnY;
        QVERIFY2(shape == Shape::Rising ? rise > 300 : rise < -300, qPrintable(where));
        break;
    }
    case Shape::Flat:
        QVERIFY2(trace.bounds.width() > 1300 && trace.bounds.height() < 10, qPrintable(where));
        break;
    case Shape::None:
        break;
    }

    Content report = content(Fixture::Failed);
    report.chart = chart;
    const QString pdf = folder.filePath(
        QStringLiteral("chart-%1.pdf")
            .arg(QString::fromLatin1(QTest::currentDataTag())
                     .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"))));
    QCOMPARE(commissioningreport::write(pdf, report), QString());
    const QString keep = qEnvironmentVariable("LX40K_KEEP_REPORTS");
    if (!keep.isEmpty()) {
        QFile::remove(QDir(keep).filePath(QFileInfo(pdf).fileName()));
        QFile::copy(pdf, QDir(keep).filePath(QFileInfo(pdf).fileName()));
    }
    const QStringList list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(list.size() - 2, 1);
    const QStringList columns = list.last().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(columns.at(3), QStringLiteral("1600"));
    QCOMPARE(columns.at(4), QStringLiteral("640"));
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("图表")));
    QVERIFY(!text.contains(QStringLiteral("无图表")));
}

QTEST_MAIN(TestCommissioningReport)
#include "tst_commissioningreport.moc"
