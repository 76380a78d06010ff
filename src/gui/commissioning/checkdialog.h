#pragma once

#include "report/commissioningreport.h"

#include <QDialog>

class OperatorNotices;
class QLabel;
class QPushButton;
class QTableWidget;

// A check's outcome: pass or fail at the top, the sensor and the profile, the table (item,
// expected, read, verdict), and 保存报告… which prints it as the commissioning report. The content
// is the check's as it ended: what the chart and the statistics showed then.
class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    CheckDialog(const commissioningreport::Content &content, OperatorNotices &notices,
                QWidget *parent = nullptr);

private:
    void saveReport();

    const commissioningreport::Content content;
    OperatorNotices &notices;
    QLabel *verdict = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *saveReportBtn = nullptr;
};
