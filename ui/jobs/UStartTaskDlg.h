#pragma once
// The modal "Start a task" dialog: start a new import or export job, ask for
// a task file, or reopen one of the saved tasks (the session manager's
// list, import and export menus of at most five entries each, newest first).
// The dialog itself starts nothing: it hands the choice back to its caller
// (the main window), which opens the job dialog.
//
// A saved task whose file is gone is reported when chosen, and the user may
// remove it from the list; the dialog then stays open.
#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TSessionManager;

struct TStartTaskChoice {
    enum class TKind {
        None,             // closed without a choice
        NewImport,        // "Import LOB From Files" under "Start New Task"
        NewExport,        // "Export LOB To Files" under "Start New Task"
        OpenImportTask,   // ask for an import task file
        OpenExportTask,   // ask for an export task file
        ImportTaskFile,   // the saved import task FileName
        ExportTaskFile,   // the saved export task FileName
    };
    TKind Kind = TKind::None;
    std::string FileName;
};

class TStartTaskDlg : public QDialog {
    Q_OBJECT
public:
    TStartTaskDlg(TSessionManager* sessionManager, QWidget* parent = nullptr);

    const TStartTaskChoice& GetChoice() const { return Choice; }
    // Rebuilds the two task menus from the saved-task list.
    void FillTaskMenus();

private:
    void Choose(TStartTaskChoice::TKind kind, const std::string& fileName = std::string());
    void ChooseTaskFile(TStartTaskChoice::TKind kind, const std::string& fileName);
    void NotShowClicked();

    TSessionManager* SessionManager;
    TStartTaskChoice Choice;
    QMenu* pmImportTasks;
    QMenu* pmExportTasks;
    QToolButton* cbbImportTasks;
    QToolButton* cbbExportTasks;
    QCheckBox* chkNotShow;
    QPushButton* btnClose;
};

// Shows the dialog modally and returns the user's choice.
TStartTaskChoice ShowStartTaskDlg(QWidget* parent, TSessionManager* sessionManager);
