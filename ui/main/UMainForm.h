#pragma once
// The program's main window: menus, tool bar and actions, the database
// object tree on the left, the pages of the SQL windows on the right.
// It logs on and off and keeps every command's enabled state in step with
// the logon; pages go through the form manager, dialogs through the dialog
// factory.
//
// States and captions: "Quillary" before the first logon; "SqliteQuillary
// -- <provider> (<connection caption>)" while logged on; "SqliteQuillary --
// Not Logged On" after a log-off.
#include "ui/main/UMainFormContext.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TDBDictionary;
class TDBFacade;
class TDialogFactory;
class TObjectTreeView;
class TQuillaryFormManager;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(const TMainFormContext& context, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The one main window while it exists (the start-task dialog acts
    // through it); none otherwise.
    static TMainForm* Instance();

    // The object tree (owned from here on); its own widget, when it has
    // one, takes the place of the window's tree controls.
    void SetObjectView(std::unique_ptr<TObjectTreeView> view);
    TObjectTreeView* GetObjectView() const { return DBObjectView.get(); }
    QTreeWidget* GetTree() const { return tvDB; }
    QComboBox* GetSchemaCombo() const { return cbbSchema; }
    QLabel* GetSchemaLabel() const { return lblSchema; }
    QMenu* GetTreePopupMenu() const { return pmTree; }

    TQuillaryFormManager* GetFormManager() const { return FormManager.get(); }
    TDialogFactory* GetDialogFactory() const { return DialogFactory.get(); }
    bool IsActivated() const { return Activated; }

    // The commands (also used by the start-task dialog).
    void actLogonExecute();
    void actLogoffExecute();
    void actNewSqlExecute();
    void actOpenExecute();
    void actEditDataExecute();
    void actImportLobExecute();
    void actExportLobExecute();
    void actMergeLOBsExecute();
    void actOpenImportTaskExecute();
    void actOpenExportTaskExecute();
    void actCreateBatchFileExecute();
    void actExitExecute();
    void OpenImportTask(const std::string& fileName);
    void OpenExportTask(const std::string& fileName);

    // The first activation: logs on when not connected, then offers the
    // start-task dialog; later calls do nothing. Runs queued after the
    // window is first shown.
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    // A page with unposted edits may keep the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanels();
    void ConnectCommands();
    // Logged-on state of every command, the task-list button and the
    // "Load Task" menu.
    void SetLoggedOn(bool loggedOn);
    // The commands that need the connection are off while a statement runs
    // on it, and refuse with a message when they come another way.
    void UpdateCommands();
    bool RefuseWhileStatementRuns() const;
    // Log off, then the dialog logon of the provider's logon.
    bool Logon();
    // The keyboard focus to the object tree, and to it when the window's
    // focus is lost (its control gone, hidden or disabled).
    void FocusTree();
    void FocusTreeWhenLost();
    // The pages came or went: the empty pager takes no focus.
    void PagesChanged(int current);
    void OpenAddress(const std::string& address, const std::string& missingText);

    void btnTaskListClick();
    void pmTreePopup();
    void ScheduledTasks1Click();
    void Options1Click();
    void ShowLog1Click();
    void mniContentClick();
    void mniHomepageClick();
    void mniEmailClick();
    void Upgrade1Click();
    void mniAboutClick();

    TMainFormContext Context;
    bool LoggedOn = false;
    bool StatementRuns = false;
    bool Activated = false;
    bool FirstShowSeen = false;
    TDBDictionary* Dictionary = nullptr;
    std::unique_ptr<TDialogFactory> DialogFactory;
    std::unique_ptr<TDBFacade> DBFacade;
    std::unique_ptr<TQuillaryFormManager> FormManager;
    std::unique_ptr<TObjectTreeView> DBObjectView;

    QAction* actLogon;
    QAction* actLogoff;
    QAction* actNewSql;
    QAction* actEditData;
    QAction* actOpen;
    QAction* actExit;
    QAction* actImportLob;
    QAction* actExportLob;
    QAction* actMergeLOBs;
    QAction* actOpenImportTask;
    QAction* actOpenExportTask;
    QAction* actCreateBatchFile;

    QMenu* mniLoadTask;
    QMenu* pmTree;
    QAction* pmiEditData;
    QToolBar* ToolBar1;
    QToolButton* btnTaskList;
    QWidget* pnlBg;
    QWidget* pnlSchema;
    QLabel* lblSchema;
    QComboBox* cbbSchema;
    QTreeWidget* tvDB;
    QSplitter* Splitter1;
    QTabWidget* pgcChild;
};
