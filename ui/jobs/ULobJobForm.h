#pragma once
// The common frame of the import, export and merge dialogs: the schema and
// table choice, the progress and log pages under a splitter, the Stop
// button, and the rules of a running job.
//
// A job runs on the user-interface thread inside RunJob; the converter lets
// events be processed now and then, so Stop (and the close box) can be used
// meanwhile. While a job runs every control but Stop is disabled and a
// second start is ignored. Closing the dialog (close box, Esc) while a job
// runs stops the job; the dialog closes once the job has ended. When idle, a
// close first asks CanClose (the save question of the task dialogs).
//
// TLobTaskForm adds a task session (import, export): the controls are
// copied into it before a run, a save and the close question, and an
// executor runs it on the dialog's outputer.
#include "core/UStringUtils.h"
#include "ui/jobs/UProgressConvertOutputer.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class TDBDictionary;
class TDBObjectProvider;
class TLobObjectProvider;
class TSessionExecutor;
class TSessionManager;
class TTaskSession;

class TLobJobForm : public QDialog {
    Q_OBJECT
public:
    TLobJobForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects, QWidget* parent);

    bool IsRunning() const { return Running; }

    // The schemas of the dictionary with its default schema selected, the
    // tables of that schema with the first selected, then TableChanged.
    void InitTables();
    // Selects the schema and the table by name when given (no selection when
    // absent from a non-empty list), then TableChanged.
    void SetTable(const std::string& schema, const std::string& table);

    TProgressConvertOutputer& GetOutputer() { return Outputer; }

    // The rules before a run, in order; the first failing one is reported,
    // focuses its control and gives false.
    virtual bool Validate() = 0;

    void reject() override;

protected:
    // The dialog opens with the focus on its first field, not on the output
    // pages below (which come first in the order of creation).
    void showEvent(QShowEvent* event) override;
    // Builds the splitter with pnlControls above and the output pages below
    // (logCaption: the memo page's caption); the subclass fills pnlControls.
    void BuildFrame(const QString& logCaption, int outputHeight);
    // Creates the schema and table combos (children of pnlControls).
    void CreateTableCombos(const QString& tableCaption, bool tableEditable);

    // Runs the job (ignored while one runs) with only Stop enabled; Stop is
    // disabled again however the job ends, and a close asked for meanwhile
    // follows. An exception of the job goes to the exception handling.
    void RunJob(const std::function<void()>& job);
    // Makes the button start the job: Validate first (while its controls can
    // still take the focus), then ExecuteJob under RunJob.
    void SetRunButton(QPushButton* button);
    virtual void ExecuteJob() = 0;
    virtual void StopJob() = 0;
    // Asked before the dialog closes while idle; false keeps it open.
    virtual bool CanClose() { return true; }

    // Reloads the tables of the chosen schema (cbLobField emptied first).
    virtual void SchemaChanged();
    virtual void TableChanged() = 0;

    TDBDictionary& Dictionary() const;
    TDBObjectProvider* DBObjects;
    TLobObjectProvider* LobObjects;

    QWidget* pnlControls = nullptr;
    QSplitter* splOutput = nullptr;
    QComboBox* cbbSchema = nullptr;
    QComboBox* cbTable = nullptr;
    QComboBox* cbLobField = nullptr;
    QLabel* lblSchema = nullptr;
    QLabel* lblTable = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* RunButton = nullptr;
    QTabWidget* pgcOutput = nullptr;
    QWidget* tsProgress = nullptr;
    QWidget* tsOutput = nullptr;
    QLabel* lblNotify = nullptr;
    QProgressBar* pbSave = nullptr;
    QLabel* lblPercent = nullptr;
    QLabel* lblMessage = nullptr;
    QPlainTextEdit* memOutput = nullptr;
    TProgressConvertOutputer Outputer;

private:
    void SetControlsEnabled(bool enabled);

    bool Running = false;
    bool CloseRequested = false;
    std::vector<std::pair<QWidget*, bool>> DisabledControls;
};

class TLobTaskForm : public TLobJobForm {
    Q_OBJECT
public:
    // Loads the task file into the session, then SessionToForm.
    void LoadTask(const std::string& fileName);
    virtual void FormToSession() = 0;
    virtual void SessionToForm() = 0;
    // FormToSession, then the "Save Session" dialog.
    void SaveTask();

protected:
    TLobTaskForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects, TSessionManager* sessionManager,
                 QWidget* parent);

    // Binds the subclass's session and executor (kept by the subclass for
    // the dialog's life). The session gets the session manager's saved-task
    // list; the manager gets the "Save Session" dialog when it has none.
    void SetTask(TTaskSession* session, TSessionExecutor* executor);
    // The run button (runCaption, named runName), Stop, "Save Task" and
    // "Help" (opens helpPage) in a row, children of pnlControls.
    QHBoxLayout* CreateTaskButtons(const QString& runCaption, const QString& runName, const std::string& helpPage);

    // Clears the output, FormToSession, then runs the session.
    void ExecuteJob() override;
    void StopJob() override;
    bool CanClose() override;

private:
    TSessionManager* SessionManager;
    TTaskSession* TaskSession = nullptr;
    TSessionExecutor* TaskExecutor = nullptr;
};
