#pragma once

#include "commissioning/commandsequence.h"
#include "commissioning/profile.h"
#include "report/commissioningreport.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class OperatorNotices;
class QPushButton;
class SetupTracker;

namespace Ui {
class CommissioningPanel;
}

// Commissioning on the tab 调试: 读取全部参数 reads every readable item one after another, a
// profile is saved from what the sensor confirmed in this link, applied (set items one after
// another, stopping at the first failure) and checked (everything read back and compared, with
// the report). One sequence at a time; while it runs its buttons are disabled, and the window
// holds back the box of each answer the sequence awaits (awaits): the sequence ends with one box
// of its own. A button clicked meanwhile still gets its box.
// Its commands go out as the device panel's do (commandReady); answers, missing answers and the
// link's end come in through the slots.
class CommissioningPanel : public QWidget
{
    Q_OBJECT

public:
    // Where the panel finds what it saves and prints, all the window's.
    struct Sources
    {
        const SetupTracker *tracker = nullptr;
        std::function<QString()> port; // the port of the link, as the connection panel names it
        // The statistics snapshot for a report; none when there are no readings.
        std::function<std::optional<commissioningreport::StatisticsSnapshot>()> statistics;
        std::function<QImage()> chart;
    };

    CommissioningPanel(OperatorNotices &notices, const Sources &sources, QWidget *parent = nullptr);
    ~CommissioningPanel() override;

    // The answer with this code is the running sequence's (see CommandSequence::awaits).
    bool awaits(const QString &code) const { return sequence.awaits(code); }

public slots:
    void setLinkOpen(bool open);
    // SerialMsg's answers and missing answers, and the link's end (closed or lost).
    void answerArrived(const QString &code, const QString &data);
    void answerMissing(const QString &code);
    void linkEnded();

signals:
    void commandReady(QString text);

private:
    enum class Job { None, ReadAll, Apply, Check };

    void readAll();
    void saveProfile();
    void applyProfile();
    void checkProfile();
    // A profile chosen in an open dialog and loaded; none when cancelled or refused (told).
    std::optional<profile::Profile> chooseProfile(const QString &title);
    bool run(Job next, const QVector<deviceitems::Request> &steps, CommandSequence::StopRule rule);
    void finished();
    void tellReadAll();
    void tellApply();
    void showCheck();
    QPushButton *buttonOf(Job running) const;
    void showProgress();
    void updateButtons();
    QString profileFolder() const;

    Ui::CommissioningPanel *ui;
    OperatorNotices &notices;
    const Sources sources;
    CommandSequence sequence;
    Job job = Job::None;
    bool linkOpen = false;
    // The profile being applied or checked, and its file.
    profile::Profile chosen;
    QString chosenPath;
    // The sequence buttons' texts, as the form has them: a running one shows its progress.
    QHash<QPushButton *, QString> buttonTexts;
};
