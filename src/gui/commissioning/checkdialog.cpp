/*
 * Presents one finished check to the operator and, on request, writes it out as a PDF report. The
 * constructor builds every widget from the content it is given and nothing refreshes them later,
 * so the dialog stays a snapshot while the link goes on. Saving hands the dialog's own copy of
 * that content to commissioningreport::write. The notices are held by reference and must outlive
 * the dialog.
 */
#include "commissioning/checkdialog.h"

#include "commissioning/commissioningtexts.h"
#include "device/acknowledgements.h"
#include "program/appsettings.h"
#include "window/operatornotices.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Keeps a gap visible: a serial number that was not read shows as "-" instead of a label with
// nothing after it.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

CheckDialog::CheckDialog(const commissioningreport::Content &content, OperatorNotices &notices,
                         QWidget *parent)
    : QDialog(parent), content(content), notices(notices)
{
    setObjectName(QStringLiteral("checkDialog"));
    setWindowTitle(tr("检查配置"));
    // The dialog deletes itself once closed, so it has to be created with new and must not be used
    // by its creator after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);

    verdict = new QLabel(content.passed ? tr("检查通过") : tr("检查未通过"), this);
    verdict->setObjectName(QStringLiteral("checkVerdict"));
    QFont large = verdict->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    verdict->setFont(large);
    verdict->setStyleSheet(content.passed ? QStringLiteral("color: #008000;")
                                          : QStringLiteral("color: #c00000;"));
    layout->addWidget(verdict);

    const ConfirmedSetup &read = content.read;
    // An absent serial number becomes an empty text here, which orDash turns into "-" below.
    const QString serial =
        read.serialNumber ? acknowledgements::serialNumberText(*read.serialNumber) : QString();
    // All five values go into one arg() call, which fills the places in a single pass: a "%1"
    // inside a file path stays as it is.
    auto *details = new QLabel(
        tr("时间：%1\n端口：%2\n序列号：%3    软件版本号：%4\n配置文件：%5")
            .arg(content.checkedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 orDash(content.port), orDash(serial), orDash(read.version.value_or(QString())),
                 QDir::toNativeSeparators(content.profilePath)),
        this);
    details->setObjectName(QStringLiteral("checkDetails"));
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(details);

    table = new QTableWidget(content.rows.size(), 4, this);
    table->setObjectName(QStringLiteral("checkTable"));
    table->setHorizontalHeaderLabels({tr("项目"), tr("配置文件"), tr("读取值"), tr("结果")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The cells follow the order of the header labels; the colouring below relies on the verdict
    // being in column 3.
    for (int row = 0; row < content.rows.size(); ++row) {
        const profile::CheckRow &check = content.rows.at(row);
        const QString cells[] = {CommissioningTexts::checkItem(check.item),
                                 CommissioningTexts::checkValue(check.expected),
                                 orDash(CommissioningTexts::checkRead(check)),
                                 CommissioningTexts::verdict(check.verdict)};
        for (int column = 0; column < 4; ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
        using Verdict = profile::CheckRow::Verdict;
        // Verdicts other than these three keep the table's normal text colour.
        if (check.verdict == Verdict::Pass)
            table->item(row, 3)->setForeground(QColor(0x00, 0x80, 0x00));
        else if (check.verdict == Verdict::Fail || check.verdict == Verdict::NoAnswer)
            table->item(row, 3)->setForeground(QColor(0xc0, 0x00, 0x00));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(table);

    auto *buttons = new QDialogButtonBox(this);
    // ActionRole neither accepts nor rejects, so the dialog stays open after saving and the report
    // can be saved again.
    saveReportBtn = buttons->addButton(tr("保存报告…"), QDialogButtonBox::ActionRole);
    saveReportBtn->setObjectName(QStringLiteral("saveReportBtn"));
    // Named here: Qt's own "Close" is not translated into Chinese.
    buttons->addButton(tr("关闭"), QDialogButtonBox::RejectRole);
    connect(saveReportBtn, &QPushButton::clicked, this, &CheckDialog::saveReport);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Every row in sight (the profile holds 20 rows at most).
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            table->verticalHeader()->length() + 2 * table->frameWidth());
    // Comes after the table's minimum height is set, because the size hint has to include it.
    resize(640, sizeHint().height());
}

// Leaves without a word when the file dialog is cancelled; otherwise the operator is told of
// success or failure.
void CheckDialog::saveReport()
{
    const QString start =
        QDir(AppSettings::profileDir()).filePath(commissioningreport::defaultFileName(content));
    QString path =
        QFileDialog::getSaveFileName(this, tr("保存报告"), start, tr("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // "report" becomes "report.pdf", while a name that already has a suffix is left alone.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    const QString error = commissioningreport::write(path, content);
    if (!error.isEmpty()) {
        notices.tell({QMessageBox::Warning, this, tr("警告"), tr("报告未保存：%1").arg(error)});
        return;
    }
    // Reached only after a successful write, so a folder that failed is not remembered. It is the
    // same setting the profile dialogs start from.
    AppSettings::setProfileDir(QFileInfo(path).absolutePath());
    notices.tell({QMessageBox::Information, this, tr("提示"),
                  tr("报告已保存到 %1").arg(QDir::toNativeSeparators(path))});
}
