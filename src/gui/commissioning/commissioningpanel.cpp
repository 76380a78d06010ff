/*
 * Drives the commissioning jobs: reading everything, applying a profile and checking the sensor
 * against one. Each job becomes a list of steps for the one CommandSequence, whose commands leave
 * through commandReady and whose answers come back through the slots. While it runs, job says
 * which button shows the progress; when it ends, finished() clears job and passes the results to
 * the matching tell or show method. Saving a profile sends nothing and works from the tracker's
 * setup. For applying and checking, chosen has to be set before run(), since the progress count
 * and the check read it.
 */
#include "commissioning/commissioningpanel.h"
#include "ui_commissioningpanel.h"

#include "commissioning/checkdialog.h"
#include "commissioning/commissioningtexts.h"
#include "commissioning/setuptracker.h"
#include "device/acknowledgements.h"
#include "program/appsettings.h"
#include "window/operatornotices.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

using End = CommandSequence::StepResult::End;

// Two lines "a" and "b" become "  a" and "  b", one under the other. An empty list still yields
// the two blanks, so test for it first where nothing should appear.
QString indented(const QStringList &lines)
{
    return QStringLiteral("  ") + lines.join(QStringLiteral("\n  "));
}

// What the confirmed reads of a sequence tell, as a setup.
ConfirmedSetup setupRead(const QVector<CommandSequence::StepResult> &results)
{
    ConfirmedSetup read;
    for (const CommandSequence::StepResult &result : results) {
        // Steps that were refused, unanswered or not run leave their values unset, so they cannot
        // pass for something the sensor said. The awaited answer's code is derived again from the
        // text sent.
        if (result.end == End::Confirmed)
            read.noteAnswer(result.sentText, deviceitems::awaitedAnswer(result.sentText),
                            result.data);
    }
    return read;
}

} // namespace

CommissioningPanel::CommissioningPanel(OperatorNotices &notices, const Sources &sources,
                                       QWidget *parent)
    : QWidget(parent), ui(new Ui::CommissioningPanel), notices(notices), sources(sources)
{
    ui->setupUi(this);
    // Must happen before the first progress text overwrites them; finished() puts these texts
    // back. The save button is left out because it shows no progress.
    for (QPushButton *button : {ui->readAllBtn, ui->applyProfileBtn, ui->checkProfileBtn})
        buttonTexts.insert(button, button->text());
    connect(ui->readAllBtn, &QPushButton::clicked, this, &CommissioningPanel::readAll);
    connect(ui->saveProfileBtn, &QPushButton::clicked, this, &CommissioningPanel::saveProfile);
    connect(ui->applyProfileBtn, &QPushButton::clicked, this, &CommissioningPanel::applyProfile);
    connect(ui->checkProfileBtn, &QPushButton::clicked, this, &CommissioningPanel::checkProfile);
    connect(&sequence, &CommandSequence::commandReady, this, &CommissioningPanel::commandReady);
    connect(&sequence, &CommandSequence::stepDone, this, &CommissioningPanel::showProgress);
    connect(&sequence, &CommandSequence::finished, this, &CommissioningPanel::finished);
    // linkOpen starts as false, so the three sequence buttons begin disabled.
    updateButtons();
}

CommissioningPanel::~CommissioningPanel()
{
    delete ui;
}

// Touches only the buttons. A running sequence learns of the link's end through linkEnded(), so
// both calls are needed when a link goes down.
void CommissioningPanel::setLinkOpen(bool open)
{
    linkOpen = open;
    updateButtons();
}

void CommissioningPanel::answerArrived(const QString &code, const QString &data)
{
    sequence.answerArrived(code, data);
}

void CommissioningPanel::answerMissing(const QString &code)
{
    sequence.answerMissing(code);
}

void CommissioningPanel::linkEnded()
{
    sequence.linkEnded();
}

// Has to be called after each change of linkOpen or of the sequence's running state. Saving needs
// no link, since it sends nothing, but it waits until the sequence is idle.
void CommissioningPanel::updateButtons()
{
    const bool idle = !sequence.isRunning();
    for (QPushButton *button : {ui->readAllBtn, ui->applyProfileBtn, ui->checkProfileBtn})
        button->setEnabled(linkOpen && idle);
    ui->saveProfileBtn->setEnabled(idle);
}

// Returns null for Job::None; showProgress() and finished() both test for that.
QPushButton *CommissioningPanel::buttonOf(Job running) const
{
    switch (running) {
    case Job::ReadAll:
        return ui->readAllBtn;
    case Job::Apply:
        return ui->applyProfileBtn;
    case Job::Check:
        return ui->checkProfileBtn;
    case Job::None:
        break;
    }
    return nullptr;
}

// Called at the start of a job and after each step; without a job it does nothing. With 3 results
// out of 12 steps the button's own text is followed by "3/12".
void CommissioningPanel::showProgress()
{
    QPushButton *button = buttonOf(job);
    if (!button)
        return;
    // The total is worked out anew from the same functions that produced the steps. For Apply that
    // means chosen must already be the profile being applied.
    const int total =
        job == Job::Apply ? profile::applySteps(chosen.setup).size() : profile::readSteps().size();
    // On the button that started it: the tab has no room for a line more.
    button->setText(
        tr("%1 %2/%3").arg(buttonTexts.value(button)).arg(sequence.results().size()).arg(total));
}

// Returns false when the link is closed, a sequence is already running or the sequence does not
// accept the steps. True means the job was started, and it may already be over.
bool CommissioningPanel::run(Job next, const QVector<deviceitems::Request> &steps,
                             CommandSequence::StopRule rule)
{
    if (!linkOpen || sequence.isRunning())
        return false;
    // Set first: a sequence whose steps all end before the line finishes within start().
    job = next;
    if (!sequence.start(steps, rule)) {
        job = Job::None;
        return false;
    }
    // If the sequence has already ended within start(), finished() has restored the button and its
    // state, and there is no progress left to show.
    if (sequence.isRunning()) {
        showProgress();
        updateButtons();
    }
    return true;
}

// RunAll goes on past items that fail, so one silent item does not hide the rest; tellReadAll()
// lists the failures. The result of run() is not needed, as the button is enabled only when the
// link is open and the sequence idle.
void CommissioningPanel::readAll()
{
    run(Job::ReadAll, profile::readSteps(), CommandSequence::StopRule::RunAll);
}

// Falls back to the working directory until a folder has been remembered.
QString CommissioningPanel::profileFolder() const
{
    const QString folder = AppSettings::profileDir();
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

// Saves what the tracker holds for this link, whichever way it was confirmed, so no full read is
// required first. An incomplete setup is saved too, and the closing message names what is left
// out.
void CommissioningPanel::saveProfile()
{
    // A copy, taken before the file dialog opens: the file and the list of missing items then
    // describe the same state even if more answers arrive meanwhile.
    const ConfirmedSetup setup = sources.tracker->setup();
    if (setup.isEmpty()) {
        notices.tell({QMessageBox::Warning, nullptr, tr("保存配置"),
                      tr("本次连接中传感器尚未确认任何参数：请先读取全部参数或设置参数。")});
        return;
    }
    // With a serial number written as 1234 the proposed name is lx40k-profile-1234.json.
    const QString name = setup.serialNumber
                             ? QStringLiteral("lx40k-profile-%1.json")
                                   .arg(acknowledgements::serialNumberText(*setup.serialNumber))
                             : QStringLiteral("lx40k-profile.json");
    QString path = QFileDialog::getSaveFileName(
        this, tr("保存配置"), QDir(profileFolder()).filePath(name), tr("配置文件 (*.json)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".json");
    // The port source is optional; without it the profile is saved with an empty port.
    const profile::Profile saved{setup, QDateTime::currentDateTime().toString(Qt::ISODate),
                                 sources.port ? sources.port() : QString()};
    const QString error = profile::save(path, saved);
    if (!error.isEmpty()) {
        notices.tell(
            {QMessageBox::Warning, nullptr, tr("保存配置"), tr("配置未保存：%1").arg(error)});
        return;
    }
    AppSettings::setProfileDir(QFileInfo(path).absolutePath());
    QString text = tr("配置已保存到 %1").arg(QDir::toNativeSeparators(path));
    const QStringList missing = CommissioningTexts::unconfirmed(setup);
    if (!missing.isEmpty())
        text += QStringLiteral("\n\n") + tr("以下参数本次连接中未经传感器确认，未写入配置文件：") +
                QStringLiteral("\n") + indented(missing);
    notices.tell({QMessageBox::Information, nullptr, tr("保存配置"), text});
}

// Does not set chosen, which is left to the callers: applyProfile() still has a question to ask
// first.
std::optional<profile::Profile> CommissioningPanel::chooseProfile(const QString &title)
{
    const QString path = QFileDialog::getOpenFileName(this, title, profileFolder(),
                                                      tr("配置文件 (*.json);;所有文件 (*)"));
    if (path.isEmpty())
        return std::nullopt;
    // Remembered before loading, so the next dialog opens in this folder even if the file is
    // refused.
    AppSettings::setProfileDir(QFileInfo(path).absolutePath());
    const profile::Loaded loaded = profile::load(path);
    if (!loaded.profile) {
        notices.tell({QMessageBox::Warning, nullptr, title,
                      tr("配置文件被拒绝，未向传感器发送任何命令。\n%1\n%2")
                          .arg(QDir::toNativeSeparators(path), loaded.error)});
        return std::nullopt;
    }
    // Set only for a profile that loaded. showCheck() prints this path beside chosen, which
    // checkProfile() sets right after.
    chosenPath = path;
    return loaded.profile;
}

// Nothing is sent until the operator has seen the whole plan and agreed. The list shown and the
// steps run are the same vector, so what was agreed to is what goes out.
void CommissioningPanel::applyProfile()
{
    const std::optional<profile::Profile> loaded = chooseProfile(tr("应用配置"));
    if (!loaded)
        return;
    const QVector<deviceitems::Request> steps = profile::applySteps(loaded->setup);
    // A profile can load and still hold nothing that can be set; asking about an empty plan would
    // be pointless.
    if (steps.isEmpty()) {
        notices.tell({QMessageBox::Information, nullptr, tr("应用配置"),
                      tr("配置文件中没有可设置的参数。")});
        return;
    }
    QStringList planned;
    for (const deviceitems::Request &step : steps)
        planned << CommissioningTexts::step(step);
    QString text = tr("将依次向传感器发送以下设置，每项等待传感器确认，遇到拒绝或无应答即停止：") +
                   QStringLiteral("\n") + indented(planned);
    // Told before the operator agrees, because the present link does not survive a change of baud
    // rate.
    if (loaded->setup.baudRate)
        text += QStringLiteral("\n\n") +
                tr("波特率最后设置：此后传感器以 %1 通信，须以该波特率重新连接。")
                    .arg(*loaded->setup.baudRate);
    if (!notices.confirm({QMessageBox::Question, nullptr, tr("应用配置"), text}))
        return;
    // The link may have ended while the operator read the question.
    chosen = *loaded;
    if (!run(Job::Apply, steps, CommandSequence::StopRule::StopAtFailure))
        notices.tell({QMessageBox::Warning, nullptr, tr("警告"), tr("设备未连接")});
}

// Runs every read step, whatever the profile contains, and changes no setting. The comparison
// waits until the sequence has ended.
void CommissioningPanel::checkProfile()
{
    const std::optional<profile::Profile> loaded = chooseProfile(tr("检查配置"));
    if (!loaded)
        return;
    // Before run(), because the sequence may finish within start() and showCheck() then needs the
    // new profile.
    chosen = *loaded;
    if (!run(Job::Check, profile::readSteps(), CommandSequence::StopRule::RunAll))
        notices.tell({QMessageBox::Warning, nullptr, tr("警告"), tr("设备未连接")});
}

// Clears the job, restores the button's text and enables the buttons before any outcome is shown,
// so the panel is idle again by the time the operator reads it.
void CommissioningPanel::finished()
{
    const Job ended = std::exchange(job, Job::None);
    if (QPushButton *button = buttonOf(ended))
        button->setText(buttonTexts.value(button));
    updateButtons();
    switch (ended) {
    case Job::ReadAll:
        tellReadAll();
        break;
    case Job::Apply:
        tellApply();
        break;
    case Job::Check:
        showCheck();
        break;
    case Job::None:
        break;
    }
}

void CommissioningPanel::tellReadAll()
{
    QStringList read;
    QStringList unanswered;
    QStringList notRun;
    const QVector<CommandSequence::StepResult> &results = sequence.results();
    // Sorts each step into one of three groups. Refused, unanswered and bad input all count as not
    // read and carry their reason in brackets; steps not run are listed apart, under the broken
    // link.
    for (const CommandSequence::StepResult &result : results) {
        const QString name = CommissioningTexts::step(result.request);
        if (result.end == End::Confirmed)
            read << tr("%1：%2").arg(name,
                                     CommissioningTexts::valueRead(result.request, result.data));
        else if (result.end == End::NotRun)
            notRun << name;
        else
            unanswered << tr("%1（%2）").arg(name, CommissioningTexts::failure(result));
    }
    QStringList parts;
    if (!read.isEmpty())
        parts << tr("已读取：") + QStringLiteral("\n") + indented(read);
    if (!unanswered.isEmpty())
        parts << tr("未读到：") + QStringLiteral("\n") + indented(unanswered);
    if (!notRun.isEmpty())
        parts << tr("连接已断开，未读取：") + QStringLiteral("\n") + indented(notRun);
    // One missing item is enough to turn the box into a warning.
    const bool complete = unanswered.isEmpty() && notRun.isEmpty();
    notices.tell({complete ? QMessageBox::Information : QMessageBox::Warning, nullptr,
                  tr("读取全部参数"), parts.join(QStringLiteral("\n\n"))});
}

// The steps stop at the first failure, so a single text is enough for it. With steps A, B and C
// and B refused, A is listed as applied, B as the place it stopped and C as not sent.
void CommissioningPanel::tellApply()
{
    QStringList applied;
    QString failed;
    QStringList notSent;
    const QVector<CommandSequence::StepResult> &results = sequence.results();
    for (const CommandSequence::StepResult &result : results) {
        const QString name = CommissioningTexts::step(result.request);
        if (result.end == End::Confirmed)
            applied << name;
        else if (result.end == End::NotRun)
            notSent << name;
        else
            failed = tr("%1：%2").arg(name, CommissioningTexts::failure(result));
    }
    QStringList parts;
    if (failed.isEmpty() && notSent.isEmpty())
        parts << tr("配置已全部应用（%1 项）：").arg(applied.size()) + QStringLiteral("\n") +
                     indented(applied);
    else
        parts << tr("已应用：") + QStringLiteral("\n") +
                     (applied.isEmpty() ? indented({tr("无")}) : indented(applied));
    if (!failed.isEmpty())
        parts << tr("在此停止：") + QStringLiteral("\n") + indented({failed});
    // Explains steps left unsent when the sensor refused nothing.
    if (sequence.endedByLink())
        parts << tr("连接已断开。");
    if (!notSent.isEmpty())
        parts << tr("未发送：") + QStringLiteral("\n") + indented(notSent);
    // Only a confirmed baud rate step counts: the reminder to reconnect must not appear if the
    // step failed or was never sent.
    const bool baudApplied =
        std::any_of(results.cbegin(), results.cend(), [](const CommandSequence::StepResult &r) {
            return r.end == End::Confirmed &&
                   r.request.command->payload == devicecommands::Payload::BaudRate;
        });
    if (baudApplied)
        parts << tr("波特率已改变：请断开，选择新的波特率后重新连接。");
    const bool complete = failed.isEmpty() && notSent.isEmpty();
    notices.tell({complete ? QMessageBox::Information : QMessageBox::Warning, nullptr,
                  tr("应用配置"), parts.join(QStringLiteral("\n\n"))});
}

// Gathers everything the report needs at this moment, so the dialog can save it later without
// asking the panel again.
void CommissioningPanel::showCheck()
{
    commissioningreport::Content content;
    content.checkedAt = QDateTime::currentDateTime();
    content.port = sources.port ? sources.port() : QString();
    content.profilePath = chosenPath;
    content.profile = chosen;
    // Built from this sequence alone, so a value confirmed earlier in the link does not pass for
    // one just read.
    content.read = setupRead(sequence.results());
    // The on/off states, polarities and baud rate the sensor cannot report: as set in this link.
    content.rows = profile::checkRows(chosen.setup, content.read, sources.tracker->setup());
    // Derived from the same rows the table shows, which keeps the headline and the verdicts in
    // agreement.
    content.passed = profile::checkPassed(content.rows);
    // Both sources are optional; without them the content keeps its default statistics and chart.
    if (sources.statistics)
        content.statistics = sources.statistics();
    if (sources.chart)
        content.chart = sources.chart();
    // CheckDialog copies the content, so this local one may go. If open() returns false the dialog
    // has to be deleted here; otherwise it deletes itself when closed.
    auto *dialog = new CheckDialog(content, notices, window());
    if (!notices.open(*dialog))
        delete dialog;
}
