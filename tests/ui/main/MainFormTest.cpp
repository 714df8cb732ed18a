/*
 * Drives the main window through its actions: each test builds a TMainForm over a fake SQLite
 * provider, a fake object tree, recording SQL pages and job callbacks that append to JobCalls. It
 * then triggers actions by object name and checks captions, enabled states, tab pages, messages
 * and the recorded calls. The fixture wires every fake in its constructor, so a test only logs on
 * through the fake dialog pointed at a temporary database file, then triggers commands. The
 * counters and vectors in the fixture are the shared state: the callbacks write them and the tests
 * read them.
 */
#include "ui/main/MainWindowTestSupport.h"
#include "db/LogonTestSupport.h"

#include "core/UAppSettings.h"
#include "core/ULongWork.h"
#include "platform/sqlite/UDbWorker.h"
#include "ui/main/UDialogFactory.h"
#include "ui/main/UMDIPager.h"
#include "ui/main/UMainForm.h"
#include "ui/main/UQuillaryFormManager.h"
#include "ui/main/UTabRenameDlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// A main window over a fake provider, with recording services, tree and
// SQL pages, and the start-task dialog counted.
class MainFormTest : public ::testing::Test {
protected:
    // Builds the form first and only then swaps in the tree, the start-task dialog, the page
    // creator and the job dialogs. As a result every test starts with hooks that record what they
    // are asked to do instead of opening real windows.
    MainFormTest()
    {
        TMainFormContext context;
        // The form reaches the provider only through this pointer. The provider is a fixture
        // member, so it exists for every call a test makes.
        context.DBObjects = &Provider;
        // Counted so EditDataOpenSqlAndJobCommands can check that Create Batch File runs this hook
        // exactly once.
        context.CreateBatchFile = [this] { ++BatchFileRuns; };
        Form = std::make_unique<TMainForm>(context);
        auto tree = std::make_unique<TFakeObjectTree>();
        // Keeps a raw pointer before ownership moves to the form, so tests can still set the
        // selection and read LoadedFrom and ClearCount.
        Tree = tree.get();
        Form->SetObjectView(std::move(tree));
        // Counts launches of the start-task dialog instead of showing it;
        // CancelledFirstLogonIsNotOfferedAgain expects the count to stay 0.
        Form->GetDialogFactory()->SetStartTaskDialog([this] { ++StartTaskShown; });
        // Each new SQL page is a TRecordingSqlPage parented to the widget the manager passes, and
        // Qt's parenting owns it. Pages only remembers it so tests can read its text and run
        // count, or make it refuse to close.
        Form->GetFormManager()->SetSqlPageCreator([this](QWidget* page) {
            auto* sqlPage = new TRecordingSqlPage(page);
            Pages.push_back(sqlPage);
            return sqlPage;
        });
        // Each job callback appends one line to JobCalls, as "verb schema.table" or "verb task
        // file". With an empty schema, importing table t is recorded as "import .t".
        TJobDialogs jobs;
        jobs.ShowImportForm = [this](const std::string& schema, const std::string& table) {
            JobCalls.push_back("import " + schema + "." + table);
        };
        jobs.ShowExportForm = [this](const std::string& schema, const std::string& table) {
            JobCalls.push_back("export " + schema + "." + table);
        };
        jobs.ShowMergeForm = [this] { JobCalls.push_back("merge"); };
        jobs.OpenImportTask = [this](const std::string& file) { JobCalls.push_back("import task " + file); };
        jobs.OpenExportTask = [this](const std::string& file) { JobCalls.push_back("export task " + file); };
        Form->GetFormManager()->SetJobDialogs(jobs);
    }

    // Returns nullptr when no QAction has that object name; Trigger asserts against that, while
    // ExpectLoggedOn dereferences the result directly.
    QAction* Action(const char* name) { return Form->findChild<QAction*>(name); }
    // An ASSERT in a void helper only returns from the helper, so the test goes on after a failed
    // lookup, though the failure is recorded.
    void Trigger(const char* name)
    {
        QAction* action = Action(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // The trailing underscore keeps this accessor apart from the Pages vector; it finds the tab
    // widget named pgcChild.
    QTabWidget* Pages_() { return Form->findChild<QTabWidget*>("pgcChild"); }
    // A non-empty Database makes the fake dialog open (and create) that file, so actLogon succeeds
    // without a user; an empty one counts as cancelled.
    void LogOn()
    {
        Provider.Dialog->Database = Dir.File("data.db");
        Trigger("actLogon");
        ASSERT_TRUE(Provider.GetConnection()->IsConnected());
    }
    // Every command of the enabling rule, with its state while logged on.
    void ExpectLoggedOn(bool loggedOn)
    {
        // These ten commands follow the connection: enabled while logged on, disabled otherwise,
        // with actLogon the reverse.
        for (const char* name : {"actLogoff", "actNewSql", "actEditData", "actOpen", "actImportLob", "actExportLob",
                                 "actMergeLOBs", "actOpenImportTask", "actOpenExportTask", "actCreateBatchFile"})
            EXPECT_EQ(Action(name)->isEnabled(), loggedOn) << name;
        EXPECT_EQ(Action("actLogon")->isEnabled(), !loggedOn);
        EXPECT_EQ(Form->findChild<QMenu*>("mniLoadTask")->isEnabled(), loggedOn);
        EXPECT_EQ(Form->findChild<QToolButton*>("btnTaskList")->isEnabled(), loggedOn);
        // Program-wide commands that need no connection stay enabled in both states.
        for (const char* name : {"actExit", "ScheduledTasks1", "Options1", "mniContent", "mniHomepage", "mniEmail",
                                 "ShowLog1", "Upgrade1", "mniAbout"})
            EXPECT_TRUE(Action(name)->isEnabled()) << name;
        // The tree commands stay disabled in both states, logged on or not.
        for (const char* name : {"mniRefresh", "mniViewTableInfo", "mniCreateTable", "mniDropTable"})
            EXPECT_FALSE(Action(name)->isEnabled()) << name;
    }

    // Members are destroyed in reverse order of declaration, so Form goes before the Provider it
    // points at and before Services, Dir and ConfigHome.
    TTempConfigHome ConfigHome;
    TTempDir Dir;
    TFakeUserServices Services;
    TFakeDBProvider Provider;
    std::unique_ptr<TMainForm> Form;
    // Non-owning; the form owns the tree after SetObjectView.
    TFakeObjectTree* Tree = nullptr;
    // Non-owning, in creation order; a closed page's pointer stays in the vector, so tests only
    // touch pages they know are open.
    std::vector<TRecordingSqlPage*> Pages;
    std::vector<std::string> JobCalls;
    int StartTaskShown = 0;
    int BatchFileRuns = 0;
};
}

// Checks that the named widgets and actions exist and that the actions carry their captions. It
// then checks the title and enabled states before logon, after logon and after logoff. After logon
// the title carries the database path; after logoff it reads Not Logged On and the tree has been
// cleared once.
TEST_F(MainFormTest, ControlsActionsAndCaptionsThroughLogonAndLogoff)
{
    // Expects the static instance to be the form the fixture just built.
    EXPECT_EQ(TMainForm::Instance(), Form.get());
    for (const char* name : {"ToolBar1", "tbLogon", "tbLogoff", "tbOpen", "ToolButton2", "tbNewSql", "btnImportLob",
                             "btnExportLob", "btnTaskList", "pnlBg", "pnlSchema", "lblSchema", "cbbSchema", "tvDB",
                             "Splitter1", "pgcChild", "pmTree", "MainMenu1"})
        EXPECT_NE(Form->findChild<QObject*>(name), nullptr) << name;
    // Pairs each action name with the caption it must show; fromLatin1 is exact for these ASCII
    // captions.
    const struct {
        const char* Name;
        const char* Caption;
    } captions[] = {
        {"actLogon", "Log On"},           {"actLogoff", "Log Off"},
        {"actNewSql", "Query"},           {"actEditData", "View/Edit Data"},
        {"actOpen", "Open Sql"},          {"actExit", "Exit"},
        {"actImportLob", "Import LOB"},   {"actExportLob", "Export LOB"},
        {"actMergeLOBs", "Merge LOBs to a file"},
        {"actOpenImportTask", "Import Lob Task"},
        {"actOpenExportTask", "Export Lob Task"},
        {"actCreateBatchFile", "Create Batch File"},
    };
    for (const auto& c : captions)
        EXPECT_EQ(Action(c.Name)->text(), QString::fromLatin1(c.Caption)) << c.Name;
    EXPECT_EQ(Form->findChild<QToolButton*>("tbNewSql")->text(), "Query");
    EXPECT_EQ(Form->findChild<QToolButton*>("btnTaskList")->toolTip(), "Select Task");

    // Before any logon the title is only the program name; the "SqliteQuillary -- ..." form
    // appears only after a logon or logoff.
    EXPECT_EQ(Form->windowTitle(), "Quillary");
    EXPECT_FALSE(Form->findChild<QWidget*>("cbbSchema")->isEnabled());
    ExpectLoggedOn(false);

    LogOn();
    EXPECT_EQ(Form->windowTitle().toStdString(), "SqliteQuillary -- SQLite (" + Dir.File("data.db") + ")");
    EXPECT_EQ(Tree->LoadedFrom, &Provider);
    ExpectLoggedOn(true);

    Trigger("actLogoff");
    EXPECT_FALSE(Provider.GetConnection()->IsConnected());
    EXPECT_EQ(Form->windowTitle(), "SqliteQuillary -- Not Logged On");
    EXPECT_EQ(Tree->ClearCount, 1);
    ExpectLoggedOn(false);
}

// With Database left empty the fake logon counts as cancelled. The dialog is shown once, and the
// title, the tree and the enabled states stay as they were before logon.
TEST_F(MainFormTest, CancelledLogonChangesNothing)
{
    Trigger("actLogon");
    EXPECT_EQ(Provider.Dialog->ShowCount, 1);
    EXPECT_EQ(Form->windowTitle(), "Quillary");
    EXPECT_EQ(Tree->LoadedFrom, nullptr);
    ExpectLoggedOn(false);
}

// Showing the form runs its first activation, which offers the logon dialog once; the fake cancels
// it, so no start-task dialog follows. Hiding, reshowing and calling FormActivate again must not
// reopen the logon dialog, so ShowCount stays 1.
TEST_F(MainFormTest, CancelledFirstLogonIsNotOfferedAgain)
{
    Form->show();
    // Lets the activation queued by show() run before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(Form->IsActivated());
    EXPECT_EQ(Provider.Dialog->ShowCount, 1);
    EXPECT_EQ(StartTaskShown, 0);
    EXPECT_EQ(Form->windowTitle(), "Quillary");
    Form->hide();
    Form->show();
    Form->FormActivate();
    QApplication::processEvents();
    EXPECT_EQ(Provider.Dialog->ShowCount, 1);
    EXPECT_EQ(StartTaskShown, 0);
}

// Each case builds its own form so the first-launch logic runs afresh, then shows it so the fake
// logon succeeds. Unset, -1, true and yes show the start-task dialog; 0, FALSE and false do not.
// The unset case comes first because nothing removes a key once it has been written, so later
// cases would see the last value written.
TEST_F(MainFormTest, FirstLogonOffersTheStartTaskDialogAsSet)
{
    const struct {
        const char* Value;  // nullptr: no key
        int Shown;
    } cases[] = {
        {nullptr, 1}, {"-1", 1}, {"true", 1}, {"yes", 1}, {"0", 0}, {"FALSE", 0}, {"false", 0},
    };
    for (const auto& c : cases) {
        TMainFormContext context;
        context.DBObjects = &Provider;
        // This local form shares the fixture's Provider; the logoff at the end of the loop leaves
        // it disconnected for the next case.
        TMainForm form(context);
        int shown = 0;
        form.GetDialogFactory()->SetStartTaskDialog([&shown] { ++shown; });
        if (c.Value)
            WriteAppSetting(AppSettingShowTaskListOnLaunch, c.Value);
        Provider.Dialog->Database = Dir.File("data.db");
        form.show();
        QApplication::processEvents();
        EXPECT_TRUE(Provider.GetConnection()->IsConnected());
        EXPECT_EQ(shown, c.Shown) << (c.Value ? c.Value : "(none)");
        // At most once per run, but the tool button always shows it.
        form.GetDialogFactory()->ShowStartTaskOnLaunch();
        EXPECT_EQ(shown, c.Shown);
        // The tool button opens the dialog even when the setting held it back at launch, so the
        // count rises by one in every case.
        form.findChild<QToolButton*>("btnTaskList")->click();
        EXPECT_EQ(shown, c.Shown + 1);
        // Returns the shared provider to disconnected, so the next form's show logs on again.
        Provider.GetLogon()->Logoff();
    }
}

// Opens two SQL pages and closes one through the tab context menu. It then runs the rename dialog
// four ways, and tries Close and Rename both outside any tab and on a page that refuses to close.
TEST_F(MainFormTest, PagesOpenRenameAndClose)
{
    LogOn();
    QTabWidget* pages = Pages_();
    Trigger("actNewSql");
    Trigger("actNewSql");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "Query");
    // The newest page becomes current, so index 1 is the second one.
    EXPECT_EQ(pages->currentIndex(), 1);
    // Gives the second tab a distinct caption so the test can tell which tab survives the close.
    pages->setTabText(1, "Second");

    TMDIPager* pager = Form->GetFormManager()->GetPager();
    QTabBar* bar = pages->tabBar();
    // Gives the bar a real size so tabRect returns usable geometry while the form is not shown.
    bar->resize(400, 30);
    // Popping the menu over tab 0 records 0 as the popup index and makes that tab current; Close
    // then acts on it.
    pager->TabContextPopup(bar->tabRect(0).center());
    EXPECT_EQ(pager->GetPopupIndex(), 0);
    EXPECT_EQ(pages->currentIndex(), 0);
    pager->CloseClick();
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), "Second");
    EXPECT_EQ(Form->GetFormManager()->FormCount(), 1);

    // A page opened after a close never repeats a name still in use.
    Trigger("actNewSql");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_NE(pages->widget(0)->objectName(), pages->widget(1)->objectName());

    // Rename: blanks only, Cancel and the close box keep the caption; a name
    // with blanks around is taken as typed.
    const struct {
        QString Typed;
        const char* Button;  // nullptr: the dialog is closed
        QString Caption;
    } renames[] = {
        {"   ", "OKBtn", "Second"},
        {"Other", "CancelBtn", "Second"},
        {"Other", nullptr, "Second"},
        {"  Mine ", "OKBtn", "  Mine "},
    };
    // Each round reopens the popup on tab 0 because Rename acts on the popup index.
    // WithModalDialog queues the handler; RenameClick then opens the modal dialog, and the handler
    // fills edtNewName and presses a button or closes the dialog.
    for (const auto& r : renames) {
        pager->TabContextPopup(bar->tabRect(0).center());
        WithModalDialog(
            [&r](QWidget* dialog) {
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->windowTitle(), "Rename Tab Name");
                dialog->findChild<QLineEdit*>("edtNewName")->setText(r.Typed);
                if (r.Button)
                    dialog->findChild<QPushButton*>(r.Button)->click();
                else
                    dialog->close();
            },
            [pager] { pager->RenameClick(); });
        // Compared after the dialog has gone: "   " leaves "Second", while "  Mine " is kept with
        // its blanks.
        EXPECT_EQ(pages->tabText(0), r.Caption) << r.Typed.toStdString();
    }

    // Outside any tab Close and Rename do nothing.
    pager->TabContextPopup(QPoint(-50, -50));
    EXPECT_EQ(pager->GetPopupIndex(), -1);
    pager->CloseClick();
    pager->RenameClick();
    EXPECT_EQ(pages->count(), 2);

    // A page with unposted edits that the user keeps stays open.
    Pages.back()->CanClose = false;
    pager->TabContextPopup(bar->tabRect(1).center());
    pager->CloseClick();
    EXPECT_EQ(pages->count(), 2);
}

// With three pages open, logoff first asks each page whether it can close. If any page refuses, no
// page closes and the connection stays.
TEST_F(MainFormTest, LogoffClosesThePagesBeforeDisconnecting)
{
    LogOn();
    for (int i = 0; i < 3; ++i)
        Trigger("actNewSql");
    ASSERT_EQ(Pages_()->count(), 3);

    // A page that refuses (unposted edits, the user cancels) keeps the logon.
    Pages[1]->CanClose = false;
    Trigger("actLogoff");
    EXPECT_EQ(Pages_()->count(), 3);
    EXPECT_TRUE(Provider.GetConnection()->IsConnected());
    // The page that refused is made current, so the user sees which one held the logoff back.
    EXPECT_EQ(Pages_()->currentIndex(), 1);

    // Nor does the window close.
    Form->show();
    // close() returns false when the close is refused, and the window stays visible.
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());

    Pages[1]->CanClose = true;
    Trigger("actLogoff");
    // Once every page agrees, logoff closes all three, disconnects, clears the tree once and
    // resets the title.
    EXPECT_EQ(Pages_()->count(), 0);
    EXPECT_FALSE(Provider.GetConnection()->IsConnected());
    EXPECT_EQ(Tree->ClearCount, 1);
    EXPECT_EQ(Form->windowTitle(), "SqliteQuillary -- Not Logged On");
}

// While a statement runs (long work on the window's thread), closing a page
// or the window stops the work first and closes once it has ended.
TEST_F(MainFormTest, ClosingDuringLongWorkStopsItAndClosesAfterIt)
{
    LogOn();
    Trigger("actNewSql");
    Trigger("actNewSql");
    TMDIPager* pager = Form->GetFormManager()->GetPager();
    bool stopped = false;
    {
        // While this work object lives, closing page 0 calls the stop lambda and returns false,
        // and both pages stay.
        TLongWork work([&stopped] { stopped = true; });
        EXPECT_FALSE(pager->ClosePage(0));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(Pages_()->count(), 2);
    }
    // Leaving the work's scope does not close the page by itself; the deferred close runs on the
    // next processEvents, which brings the count to 1.
    EXPECT_EQ(Pages_()->count(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pages_()->count(), 1);

    Form->show();
    stopped = false;
    {
        TLongWork work([&stopped] { stopped = true; });
        // The window refuses to close in the same way: it calls the stop lambda and hides only
        // after the work's scope ends and events are processed.
        EXPECT_FALSE(Form->close());
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(Form->isVisible());
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->isVisible());
}

// While a statement runs on the connection (a SQL window's worker has it),
// the commands that need the connection are off once it has run for a
// moment, refuse with a message when they come another way (the start-task
// dialog, a key), and open no dialog; they are on again when it has ended.
TEST_F(MainFormTest, CommandsThatNeedTheConnectionWaitForARunningStatement)
{
    LogOn();
    ExpectLoggedOn(true);
    TDbConnection* connection = Provider.GetConnection();
    // Runs a statement on the form's own connection, as a SQL window's worker would; the test
    // calls Begin before Run, and End only after the end callback has fired.
    TDbWorker worker(connection);
    bool ended = false;
    worker.Begin();
    // The recursive CTE counts to 100000000, long enough for the commands to turn off before it
    // ends. The end callback sets ended whether the statement finished or was stopped.
    worker.Run(
        [connection] {
            TDbQuery count(connection);
            count.SetSql("select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c "
                         "where x < 100000000) select x from c)");
            count.Open();
        },
        [&ended](std::exception_ptr) { ended = true; });
    // The commands turn off only once the statement has run a moment, so the test pumps events for
    // up to 5000 ms until actImportLob goes off.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Action("actImportLob")->isEnabled(); }, 5000));
    for (const char* name : {"actLogoff", "actEditData", "actImportLob", "actExportLob", "actMergeLOBs",
                             "actOpenImportTask", "actOpenExportTask"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    EXPECT_FALSE(Form->findChild<QMenu*>("mniLoadTask")->isEnabled());
    EXPECT_FALSE(Form->findChild<QToolButton*>("btnTaskList")->isEnabled());
    // A new, empty SQL window and the program's own commands stay.
    for (const char* name : {"actNewSql", "actOpen", "actExit", "actCreateBatchFile"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;

    // A selected table makes each job command get past the selection check and reach the busy
    // check.
    Tree->SelectedObject = "t";
    // The execute methods are called directly because trigger() on a disabled QAction does
    // nothing; each call must refuse with the message.
    Form->actImportLobExecute();
    Form->actExportLobExecute();
    Form->actMergeLOBsExecute();
    Form->OpenImportTask(Dir.File("a.ilt"));
    Form->actEditDataExecute();
    Form->actLogoffExecute();
    EXPECT_TRUE(JobCalls.empty());
    EXPECT_TRUE(Pages.empty());
    EXPECT_TRUE(connection->IsConnected());
    // Six calls give six identical messages, with no job dialog, no page and no disconnect.
    ASSERT_EQ(Services.Messages.size(), 6u);
    for (const std::string& message : Services.Messages)
        EXPECT_EQ(message, "Another statement is running: wait for it to end or stop it.");

    // Stopping the worker ends the statement; once ended is set, End runs and the states return to
    // the logged-on set.
    worker.Stop();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }));
    worker.End();
    ExpectLoggedOn(true);
    Form->actImportLobExecute();
    // With the empty schema the import is recorded as "import .t".
    EXPECT_EQ(JobCalls, (std::vector<std::string>{"import .t"}));
}

// A page creator that throws leaves no tab and shows a System Error message; once SupportEmail is
// set, the message names that address. A creator returning a plain QWidget, which offers no
// TSqlPage, adds no tab either.
TEST_F(MainFormTest, FailedPageCreationLeavesNoPage)
{
    LogOn();
    Form->GetFormManager()->SetSqlPageCreator(
        [](QWidget*) -> QWidget* { throw std::runtime_error("no memory for the window"); });
    Trigger("actNewSql");
    EXPECT_EQ(Pages_()->count(), 0);
    ASSERT_EQ(Services.Messages.size(), 1u);
    EXPECT_EQ(Services.MessageCaptions[0], "System Error");
    EXPECT_EQ(Services.Messages[0], "Form create error!");

    WriteAppSetting("SupportEmail", "help@example.org");
    Trigger("actNewSql");
    EXPECT_EQ(Services.Messages.back(), "Form create error, please send mail to help@example.org!");
    Form->GetFormManager()->SetSqlPageCreator([](QWidget* page) { return new QWidget(page); });
    Trigger("actNewSql");
    EXPECT_EQ(Pages_()->count(), 0) << "a window that offers no SQL text is no SQL window";
}

TEST_F(MainFormTest, EditDataOpenSqlAndJobCommands)
{
    LogOn();
    Trigger("actEditData");
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Please select a table or view."});
    EXPECT_EQ(Pages_()->count(), 0);

    Tree->SelectedObject = "my view";
    Tree->SelectedIsView = true;
    Tree->ViewData();  // a double click in the tree
    ASSERT_EQ(Pages_()->count(), 1);
    EXPECT_EQ(Pages_()->tabText(0), "Edit my view");
    EXPECT_EQ(Pages.back()->Text, "select * from [my view]");
    EXPECT_EQ(Pages.back()->RunCount, 1);

    // Import with a view selected opens the dialog with no table.
    Tree->Schema = "";
    // GetSelectedTable is empty while a view is selected, so the import is recorded with no table;
    // the export runs after SelectedIsView is cleared and gets the selected name.
    Trigger("actImportLob");
    Tree->SelectedIsView = false;
    Trigger("actExportLob");
    Trigger("actMergeLOBs");
    EXPECT_EQ(JobCalls, (std::vector<std::string>{"import .", "export .my view", "merge"}));

    JobCalls.clear();
    // Services.Files is still empty, so the file dialog answers with no file and no task opens,
    // though its filter is recorded.
    Trigger("actOpenImportTask");  // cancelled
    Services.Files = {"/tmp/job.elt"};
    Trigger("actOpenExportTask");
    EXPECT_EQ(JobCalls, std::vector<std::string>{"export task /tmp/job.elt"});
    EXPECT_EQ(Services.Filters,
              (std::vector<std::string>{"Import Lob Task (*.ilt)|*.ilt", "Export Lob Task (*.elt)|*.elt"}));

    JobCalls.clear();
    // Only lower-case .ilt and .elt names are routed; c.ILT, d.txt and noext produce no job call.
    for (const char* file : {"a.ilt", "b.elt", "c.ILT", "d.txt", "noext"})
        Form->GetFormManager()->OpenFile(file);
    EXPECT_EQ(JobCalls, (std::vector<std::string>{"import task a.ilt", "export task b.elt"}));

    const std::string sqlFile = Dir.File("query.sql");
    // The CRLF in the file reaches the page as a plain LF.
    WriteWholeFile(sqlFile, "select 1;\r\nselect 2;\n");
    Services.Files = {sqlFile};
    Trigger("actOpen");
    EXPECT_EQ(Pages_()->tabText(Pages_()->count() - 1), "Open Sql");
    EXPECT_EQ(Pages.back()->Text, "select 1;\nselect 2;\n");
    EXPECT_EQ(Services.Filters.back(), "Sql file (*.sql)|*.sql|All (*.*)|*.*");

    Trigger("actCreateBatchFile");
    EXPECT_EQ(BatchFileRuns, 1);
}

// The tree's popup has three entries. Edit Data appears only while something is selected, whereas
// the import entry and the main actEditData stay visible. Each entry shares its enabled state and
// text with its action and runs it when triggered.
TEST_F(MainFormTest, TreePopupShowsEditDataOnlyForATableOrView)
{
    QMenu* popup = Form->findChild<QMenu*>("pmTree");
    ASSERT_EQ(Tree->PopupMenu, popup);
    const QList<QAction*> entries = popup->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->objectName(), "pmiEditData");
    EXPECT_EQ(entries[1]->objectName(), "ImportLOB1");
    EXPECT_EQ(entries[2]->objectName(), "ExportLOB1");
    // For the empty string *selected is 0, so the entry must be hidden; for "t" it shows.
    for (const char* selected : {"", "t"}) {
        Tree->SelectedObject = selected;
        // Emitting aboutToShow runs the visibility update without opening the menu.
        Q_EMIT popup->aboutToShow();
        EXPECT_EQ(entries[0]->isVisible(), *selected != 0) << selected;
        EXPECT_TRUE(entries[1]->isVisible());
        EXPECT_TRUE(Action("actEditData")->isVisible()) << "the menu and tool bar keep their entry";
    }

    // The entries follow their actions and run them.
    EXPECT_FALSE(entries[0]->isEnabled());
    LogOn();
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_EQ(entries[2]->text(), "Export LOB");
    entries[1]->trigger();
    EXPECT_EQ(JobCalls, std::vector<std::string>{"import .t"});
}

// With no settings, each command shows a message naming the missing setting and opens nothing.
// Once set, the scheduler program runs with no arguments, Contents and Homepage both open the home
// page, and Email opens a mailto link to the support address.
TEST_F(MainFormTest, HelpAndToolsEntriesUseTheirSettings)
{
    Trigger("ScheduledTasks1");
    Trigger("mniHomepage");
    Trigger("mniEmail");
    ASSERT_EQ(Services.Messages.size(), 3u);
    EXPECT_NE(Services.Messages[0].find("No scheduler program is set"), std::string::npos);
    EXPECT_NE(Services.Messages[1].find("No home page address is set"), std::string::npos);
    EXPECT_NE(Services.Messages[2].find("No support email address is set"), std::string::npos);
    EXPECT_TRUE(Services.Urls.empty());
    EXPECT_TRUE(Services.Programs.empty());

    WriteAppSetting("SchedulerProgram", "/usr/bin/scheduler");
    WriteAppSetting("HomePage", "https://example.org/quillary");
    WriteAppSetting("SupportEmail", "help@example.org");
    Trigger("ScheduledTasks1");
    Trigger("mniContent");
    Trigger("mniHomepage");
    Trigger("mniEmail");
    EXPECT_EQ(Services.Programs, std::vector<std::string>{"/usr/bin/scheduler"});
    EXPECT_TRUE(Services.ProgramArguments[0].empty());
    EXPECT_EQ(Services.Urls, (std::vector<std::string>{"https://example.org/quillary", "https://example.org/quillary",
                                                       "mailto:help@example.org"}));
}

TEST_F(MainFormTest, CommandErrorsGoToTheExceptionHandling)
{
    LogOn();
    TJobDialogs jobs;
    jobs.ShowMergeForm = [] { throw std::runtime_error("merge went wrong"); };
    Form->GetFormManager()->SetJobDialogs(jobs);
    // The reported-exception list is shared by the whole process, so it is cleared before the
    // trigger and again afterwards to keep other tests from seeing this entry.
    ReportedExceptions().clear();
    Trigger("actMergeLOBs");
    EXPECT_EQ(ReportedExceptions(), std::vector<std::string>{"merge went wrong"});
    ReportedExceptions().clear();
}
