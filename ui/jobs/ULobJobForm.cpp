/*
 * Base dialogs shared by the large-object jobs. TLobJobForm places a controls panel above a tab
 * pane with a progress page and a log, fills the schema and table combos from the database
 * dictionary, and runs a job through RunJob. RunJob locks the controls and enables Stop, then
 * restores both when the job returns. TLobTaskForm adds a task session and executor bound to the
 * on-screen outputer, the Run, Stop, Save Task and Help buttons, task loading and saving, and the
 * question asked on close. BuildFrame must come before CreateTableCombos and CreateTaskButtons,
 * which use its panel and Stop button. SetTask must come before any load, run or save.
 */
#include "ui/jobs/ULobJobForm.h"

#include "core/UTextConv.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectProvider.h"
#include "transfer/USessionExecutor.h"
#include "transfer/USessionManager.h"
#include "transfer/UTaskSession.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/UHelpSettings.h"
#include "ui/common/UReadableText.h"
#include "ui/jobs/UJobFormUtils.h"
#include "ui/jobs/USessionSaveDlg.h"
#include "ui/common/UControlUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

TLobJobForm::TLobJobForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects, QWidget* parent)
    : QDialog(parent), DBObjects(dbObjects), LobObjects(lobObjects)
{
    // A close box only: no help, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void TLobJobForm::BuildFrame(const QString& logCaption, int outputHeight)
{
    splOutput = new QSplitter(Qt::Vertical, this);
    splOutput->setObjectName(QStringLiteral("splOutput"));
    // Neither the controls nor the output pane can be dragged shut.
    splOutput->setChildrenCollapsible(false);
    pnlControls = new QWidget(splOutput);
    pnlControls->setObjectName(QStringLiteral("pnlControls"));

    pgcOutput = new QTabWidget(splOutput);
    pgcOutput->setObjectName(QStringLiteral("pgcOutput"));
    // The tab pages have no parent yet; addTab reparents them to the tab widget, which then owns
    // them.
    tsProgress = new QWidget;
    tsProgress->setObjectName(QStringLiteral("tsProgress"));
    lblNotify = NewPlainLabel(tsProgress);
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    pbSave = new QProgressBar(tsProgress);
    pbSave->setObjectName(QStringLiteral("pbSave"));
    pbSave->setTextVisible(false);
    pbSave->setAccessibleName(QStringLiteral("Progress"));
    lblPercent = NewPlainLabel(tsProgress);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->setAlignment(Qt::AlignCenter);
    lblMessage = NewPlainLabel(tsProgress);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    // The counts and times of a job of a million records fit one line; a
    // longer line wraps, and the pane keeps room for two lines.
    lblMessage->setWordWrap(true);
    lblMessage->setMinimumWidth(lblMessage->fontMetrics().horizontalAdvance(
        QStringLiteral("1000000 records / 1000000 records    Elapsed: 00:00:00    Remaining: 00:00:00")));
    lblMessage->setMinimumHeight(2 * lblMessage->fontMetrics().lineSpacing());
    lblNotify->setWordWrap(true);
    auto* progressLayout = new QVBoxLayout(tsProgress);
    progressLayout->addWidget(lblNotify);
    progressLayout->addWidget(pbSave);
    progressLayout->addWidget(lblPercent);
    progressLayout->addWidget(lblMessage);
    progressLayout->addStretch(1);
    pgcOutput->addTab(tsProgress, QStringLiteral("Progress"));
    tsOutput = new QWidget;
    tsOutput->setObjectName(QStringLiteral("tsOutput"));
    memOutput = new QPlainTextEdit(tsOutput);
    memOutput->setObjectName(QStringLiteral("memOutput"));
    MakeReadableText(memOutput);
    memOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memOutput->setAccessibleName(logCaption);
    auto* outputLayout = new QVBoxLayout(tsOutput);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    outputLayout->addWidget(memOutput);
    pgcOutput->addTab(tsOutput, logCaption);
    // At least the given height, and room for the whole progress page.
    pgcOutput->setMinimumHeight(std::max(outputHeight, pgcOutput->minimumSizeHint().height()));

    splOutput->addWidget(pnlControls);
    splOutput->addWidget(pgcOutput);
    // Extra dialog height goes to the controls panel; the output pane keeps its minimum height.
    splOutput->setStretchFactor(0, 1);
    splOutput->setStretchFactor(1, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splOutput);

    // Created here but laid out by CreateTaskButtons, between the run and save buttons; while a
    // job runs it is the one control left enabled.
    btnStop = new QPushButton(QStringLiteral("&Stop"), pnlControls);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setEnabled(false);
    connect(btnStop, &QPushButton::clicked, this, [this] { RunGuarded([this] { StopJob(); }); });

    // The outputer writes progress, counts, notices and the log into these controls.
    Outputer.SetControls(pbSave, lblMessage, lblNotify, lblPercent, memOutput);
}

void TLobJobForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QWidget* focused = focusWidget();
    // Nothing is moved during a run or when a panel control already has the focus, for example one
    // that LoadTask or SetTable focused.
    if (Running || (focused && pnlControls->isAncestorOf(focused)))
        return;
    // Walks the focus chain from the panel until the chain returns to it, and focuses the first
    // enabled, visible control inside the panel that takes Tab focus.
    for (QWidget* w = pnlControls->nextInFocusChain(); w && w != pnlControls; w = w->nextInFocusChain()) {
        if (pnlControls->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TLobJobForm::CreateTableCombos(const QString& tableCaption, bool tableEditable)
{
    lblSchema = NewPlainLabel(QStringLiteral("S&chema"), pnlControls);
    lblSchema->setObjectName(QStringLiteral("lblSchema"));
    cbbSchema = new QComboBox(pnlControls);
    cbbSchema->setObjectName(QStringLiteral("cbbSchema"));
    SetLabelBuddy(lblSchema, cbbSchema);
    lblTable = NewPlainLabel(tableCaption, pnlControls);
    lblTable->setObjectName(QStringLiteral("lblTable"));
    cbTable = new QComboBox(pnlControls);
    cbTable->setObjectName(QStringLiteral("cbTable"));
    cbTable->setEditable(tableEditable);
    // Typed table names are never added to the list.
    if (tableEditable)
        cbTable->setInsertPolicy(QComboBox::NoInsert);
    SetLabelBuddy(lblTable, cbTable);
    connect(cbbSchema, &QComboBox::activated, this, [this] { RunGuarded([this] { SchemaChanged(); }); });
    // An editable table combo is not connected here; its typed text is not treated as a chosen
    // table.
    if (!tableEditable)
        connect(cbTable, &QComboBox::activated, this, [this] { RunGuarded([this] { TableChanged(); }); });
}

TDBDictionary& TLobJobForm::Dictionary() const
{
    // Throws both when there is no provider and when the provider has no dictionary, so callers
    // never get a null reference.
    TDBDictionary* dictionary = DBObjects ? DBObjects->GetDictionary() : nullptr;
    if (!dictionary)
        throw std::runtime_error("No database dictionary: log on to a database first.");
    return *dictionary;
}

void TLobJobForm::InitTables()
{
    TDBDictionary& dictionary = Dictionary();
    const TStringList schemas = dictionary.GetSchemas();
    const std::string defaultSchema = dictionary.GetDefaultSchema();
    FillCombo(cbbSchema, schemas, false);
    SelectComboItem(cbbSchema, defaultSchema);
    // The tables come from the default schema even if that schema is not in the list, then
    // TableChanged loads the fields of the table that is current.
    FillCombo(cbTable, dictionary.GetTables(defaultSchema), true);
    TableChanged();
}

void TLobJobForm::SetTable(const std::string& schema, const std::string& table)
{
    if (!schema.empty() && cbbSchema->count() > 0)
        cbbSchema->setCurrentIndex(cbbSchema->findText(ToQ(schema)));
    if (!table.empty() && cbTable->count() > 0) {
        cbTable->setCurrentIndex(cbTable->findText(ToQ(table)));
        // With an editable combo a missing table also leaves its typed text, which is cleared so
        // no stale name stays.
        if (cbTable->isEditable() && cbTable->currentIndex() < 0)
            cbTable->setEditText(QString());
    }
    TableChanged();
}

void TLobJobForm::SchemaChanged()
{
    // The LOB field choice belongs to the old schema's table, so it is cleared; cbLobField may be
    // null here.
    if (cbLobField) {
        if (cbLobField->isEditable())
            cbLobField->setEditText(QString());
        else
            cbLobField->setCurrentIndex(-1);
    }
    const std::string current = ComboText(cbTable);
    const TStringList tables = Dictionary().GetTables(ComboText(cbbSchema));
    FillCombo(cbTable, tables, false);
    const int index = cbTable->findText(ToQ(current));
    // Keeps the same table name when the new schema has it; otherwise the first table, or none in
    // an empty schema. For example, T1 stays chosen in a schema that also has T1.
    cbTable->setCurrentIndex(index >= 0 ? index : (cbTable->count() > 0 ? 0 : -1));
    TableChanged();
}

void TLobJobForm::SetControlsEnabled(bool enabled)
{
    // Only direct children of the panel are disabled; a child panel such as the import More
    // Options panel disables its own controls through its parent.
    if (!enabled) {
        DisabledControls.clear();
        for (QWidget* child : pnlControls->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Controls that are already disabled are not recorded, so re-enabling leaves them
            // disabled, as with a custom extension edit while All is chosen.
            if (child == btnStop || !child->isEnabled())
                continue;
            DisabledControls.emplace_back(child, true);
            child->setEnabled(false);
        }
        return;
    }
    for (auto& [control, wasEnabled] : DisabledControls)
        control->setEnabled(wasEnabled);
    DisabledControls.clear();
}

void TLobJobForm::RunJob(const std::function<void()>& job)
{
    // Ignores a second start while a job is running.
    if (Running)
        return;
    Running = true;
    SetControlsEnabled(false);
    btnStop->setEnabled(true);
    btnStop->setFocus();
    RunGuarded(job);
    // Read before Stop is disabled, because disabling it moves the focus away.
    const bool stopHadFocus = btnStop->hasFocus();
    btnStop->setEnabled(false);
    SetControlsEnabled(true);
    Running = false;
    // The keys go on where the job was started, not on the output pages.
    if (stopHadFocus && RunButton)
        RunButton->setFocus(Qt::OtherFocusReason);
    // The summary is read out without the user looking for it, after the
    // control that has the focus.
    // The summary, then the notice; either may be empty.
    QString result;
    for (const QLabel* label : {lblMessage, lblNotify}) {
        const QString text = label->text().simplified();
        if (text.isEmpty())
            continue;
        if (!result.isEmpty())
            result += result.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
        result += text;
    }
    AnnounceAfterFocus(this, result);
    // A close asked for during the job is done here, once the job has returned.
    if (CloseRequested) {
        CloseRequested = false;
        reject();
    }
}

void TLobJobForm::SetRunButton(QPushButton* button)
{
    // Enter in a field starts the job.
    RunButton = button;
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this] {
        // A click while a job runs, or with invalid input, does nothing.
        if (!IsRunning() && Validate())
            RunJob([this] { ExecuteJob(); });
    });
}

void TLobJobForm::reject()
{
    // A close during a run stops the job; RunJob closes the dialog after the job returns.
    if (Running) {
        CloseRequested = true;
        RunGuarded([this] { StopJob(); });
        return;
    }
    // A failed save question or save keeps the dialog open.
    bool canClose = false;
    RunGuarded([&] { canClose = CanClose(); });
    if (canClose)
        QDialog::reject();
}

TLobTaskForm::TLobTaskForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                           TSessionManager* sessionManager, QWidget* parent)
    : TLobJobForm(dbObjects, lobObjects, parent), SessionManager(sessionManager)
{
}

void TLobTaskForm::SetTask(TTaskSession* session, TSessionExecutor* executor)
{
    TaskSession = session;
    TaskExecutor = executor;
    if (SessionManager) {
        // With a session manager, the session gets the saved task list, and the shared save dialog
        // is installed unless one is already set.
        TaskSession->SetSavedTaskList(SessionManager->GetSavedTasks());
        if (!SessionManager->GetSaveDialog())
            SessionManager->SetSaveDialog(&TSessionSaveDlgRunner::Instance());
    }
    // Both pointers are used without a check, so session and executor must be non-null.
    TaskExecutor->SetSession(TaskSession);
    TaskExecutor->SetOutputer(&Outputer);
}

QHBoxLayout* TLobTaskForm::CreateTaskButtons(const QString& runCaption, const QString& runName,
                                             const std::string& helpPage)
{
    auto* btnRun = new QPushButton(runCaption, pnlControls);
    btnRun->setObjectName(runName);
    auto* btnSave = new QPushButton(QStringLiteral("Save T&ask"), pnlControls);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto* btnHelp = new QPushButton(QStringLiteral("&Help"), pnlControls);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRun);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnHelp);

    SetRunButton(btnRun);
    connect(btnSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveTask(); }); });
    // The help page is captured by value, because the argument reference does not outlive this
    // call.
    connect(btnHelp, &QPushButton::clicked, this, [helpPage] { OpenHelpPage(helpPage); });
    return buttons;
}

void TLobTaskForm::LoadTask(const std::string& fileName)
{
    TaskSession->LoadFromFile(fileName);
    // The controls are filled only after the file has been read into the session.
    SessionToForm();
}

void TLobTaskForm::SaveTask()
{
    // Copies the controls first so the saved task matches the screen; with no session manager
    // nothing is saved.
    FormToSession();
    if (SessionManager)
        SessionManager->SaveSession(*TaskSession);
}

void TLobTaskForm::ExecuteJob()
{
    // The output of the previous run is cleared and the session brought up to date before the
    // executor reads it.
    Outputer.Clear();
    FormToSession();
    TaskExecutor->Execute();
}

void TLobTaskForm::StopJob()
{
    TaskExecutor->Stop();
}

bool TLobTaskForm::CanClose()
{
    // Copies the controls first so the close question sees the current settings.
    FormToSession();
    return ConfirmTaskClose(SessionManager, *TaskSession);
}
