/*
 * Tests the database object tree view against a real SQLite file created in a temporary directory.
 * The fixture runs a script, opens the provider's connection on that file, then hands the provider
 * to the view, which fills a root node with a Tables folder and a Views folder. Tests read the
 * tree through the fixture helpers and reach the popup menu's actions by object name. They see
 * prompts and answers through the fake user services and errors through ReportedExceptions. LogOn
 * has to run before any tree helper, since Root() reads topLevelItem(0).
 */
#include "ui/common/FakeUserServices.h"
#include "DbTestSupport.h"

#include "db/UDBLogon.h"
#include "db/UDBObjectProvider.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteDBLogonOption.h"
#include "db/UUniSqlExecutor.h"
#include "platform/sqlite/UDbWorker.h"
#include "ui/tree/UDBObjectView.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QTextDocumentFragment>
#include <QTreeWidget>

#include <chrono>
#include <map>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {
// The database objects of one logon, as the application object hands them down.
class TTestProvider : public TDBObjectProvider {
public:
    // Members are built in declaration order, so Logon and its connection exist before the body
    // points the dictionary and executor at that same connection.
    TTestProvider()
        : Logon("SQLite", std::make_unique<TDbConnection>("SQLite"), std::make_unique<TSqliteDBLogonOption>())
    {
        Dictionary.SetConnection(Logon.GetConnection());
        Executor.SetConnection(Logon.GetConnection());
    }
    std::string GetDBType() const override { return "SQLite"; }
    // The getters are const but return mutable pointers, hence the const_cast; every pointer names
    // a member, so it stays valid only as long as this provider.
    TDBLogon* GetLogon() const override { return const_cast<TDBLogon*>(&Logon); }
    TDBDictionary* GetDictionary() const override { return const_cast<TSqliteDBDictionary*>(&Dictionary); }
    TUniSqlExecutor* GetSqlExecutor() const override { return const_cast<TUniSqlExecutor*>(&Executor); }
    TDbConnection* GetConnection() const override { return Logon.GetConnection(); }

    TDBLogon Logon;
    TSqliteDBDictionary Dictionary;
    TUniSqlExecutor Executor;
};

// How often a signal without arguments was emitted.
class TSignalCount {
public:
    // The view is the connection's context, so Qt drops the connection when the view is destroyed;
    // the lambda captures this, so the counter must outlive any emission it may receive.
    template <class Signal>
    TSignalCount(TDBObjectView* view, Signal signal)
    {
        QObject::connect(view, signal, view, [this] { ++Count; });
    }
    int count() const { return Count; }

private:
    int Count = 0;
};

class DBObjectView : public ::testing::Test {
protected:
    // ReportedExceptions is shared across tests, so it is emptied here and each test sees only its
    // own reports.
    DBObjectView() { ReportedExceptions().clear(); }

    // Creates the database with the script and logs on to it.
    void LogOn(const std::string& sql)
    {
        // An empty script is replaced by one that creates and then drops a table, which leaves a
        // database file with no objects.
        CreateDatabase(File(), sql.empty() ? "create table drop_me(x); drop table drop_me;" : sql);
        TDbConnection& connection = *Provider.GetConnection();
        connection.SetDatabase(File());
        TDBLogon::OpenDatabase(connection, "", "", false);
        // The connection is opened first because the tests expect the tree filled as soon as the
        // view gets the provider.
        View.SetDBObjectProvider(&Provider);
    }

    // The same path is what the root node is expected to show as its text.
    std::string File() const { return Dir.File("objects.db"); }
    QTreeWidgetItem* Root() const { return View.GetTree()->topLevelItem(0); }
    // Index 0 is the Tables folder and 1 the Views folder, as the first test checks.
    QTreeWidgetItem* Folder(int index) const { return Root()->child(index); }

    // The texts of the children of a folder.
    std::vector<std::string> Names(int folder) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < Folder(folder)->childCount(); ++i)
            names.push_back(Folder(folder)->child(i)->text(0).toStdString());
        return names;
    }

    // If several children share the name, the last one wins; if none matches, the current item
    // stays as it was.
    void Select(int folder, const std::string& name)
    {
        for (int i = 0; i < Folder(folder)->childCount(); ++i)
            if (Folder(folder)->child(i)->text(0).toStdString() == name)
                View.GetTree()->setCurrentItem(Folder(folder)->child(i));
    }

    // Looks up the QObject name, not the caption; a missing name gives null and the caller would
    // crash.
    QAction* Item(const char* name) const { return View.GetPopupMenu()->findChild<QAction*>(name); }

    // Members are destroyed in reverse order: the view goes before the provider it points to, and
    // the directory outlives the connection to the file inside it.
    TTempDir Dir;
    TFakeUserServices Services;
    TTestProvider Provider;
    TDBObjectView View;
};
}

TEST_F(DBObjectView, EmptyDatabaseShowsTheRootAndTwoEmptyFolders)
{
    // An empty script, so the database holds no table and no view.
    LogOn("");
    ASSERT_EQ(View.GetTree()->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0).toStdString(), File());
    ASSERT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(Folder(0)->text(0), "Tables");
    EXPECT_EQ(Folder(1)->text(0), "Views");
    for (int folder : {0, 1}) {
        EXPECT_EQ(Folder(folder)->childCount(), 0);
        EXPECT_EQ(Folder(folder)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    // The schema label and combo stay hidden for SQLite, and the schema is empty.
    EXPECT_TRUE(View.findChild<QLabel*>("lblSchema")->isHidden());
    EXPECT_TRUE(View.findChild<QComboBox*>("cbbSchema")->isHidden());
    EXPECT_EQ(View.GetSchema(), "");
}

TEST_F(DBObjectView, SelectionDecidesWhatIsEnabled)
{
    // b is created before a, and a table named like the folder shows that it is listed as an
    // ordinary table; the expected order is a, b, Tables.
    LogOn("create table b(x); create table a(x); create table [Tables](x); create view v as select * from a;");
    EXPECT_EQ(Names(0), (std::vector<std::string>{"a", "b", "Tables"}));
    EXPECT_EQ(Names(1), std::vector<std::string>{"v"});

    // Right after logon: every command of the tree is on, "Drop Table"
    // answers that a table must be chosen.
    for (const char* name : {"RefreshItem", "DropTableItem", "ViewDataItem"})
        EXPECT_TRUE(Item(name)->isEnabled()) << name;
    // These two stay off until SetTableDialogAvailable(true) and show NotAvailableHint as their
    // tip.
    for (const char* name : {"CreateTableItem", "ViewStructItem"}) {
        EXPECT_FALSE(Item(name)->isEnabled()) << name;
        EXPECT_EQ(Item(name)->toolTip(), TDBObjectView::NotAvailableHint) << name;
    }
    Item("DropTableItem")->trigger();
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Please select a table."});
    EXPECT_TRUE(Services.Questions.empty());

    View.SetTableDialogAvailable(true);
    // Choosing a view gives an empty table name but a non-empty object name, so Drop and View
    // Table Struct follow the table and View Table Data follows the object.
    const struct {
        int Folder;
        std::string Name;
        std::string Table;
        std::string Object;
    } cases[] = {
        {0, "a", "a", "a"},
        {0, "Tables", "Tables", "Tables"},
        {1, "v", "", "v"},
    };
    for (const auto& c : cases) {
        Select(c.Folder, c.Name);
        EXPECT_EQ(View.GetSelectedTable(), c.Table) << c.Name;
        EXPECT_EQ(View.GetSelectedObject(), c.Object) << c.Name;
        EXPECT_EQ(Item("DropTableItem")->isEnabled(), !c.Table.empty()) << c.Name;
        EXPECT_EQ(Item("ViewStructItem")->isEnabled(), !c.Table.empty()) << c.Name;
        EXPECT_TRUE(Item("ViewDataItem")->isEnabled()) << c.Name;
        // The menu is never shown, so aboutToShow is emitted by hand; pmiEditData's visibility is
        // decided on that signal.
        Q_EMIT View.GetPopupMenu()->aboutToShow();
        EXPECT_TRUE(Item("pmiEditData")->isVisible()) << c.Name;
    }
    // The root and the folders are neither table nor object, so nothing is chosen and Drop Table
    // is off.
    for (QTreeWidgetItem* node : {Root(), Folder(0), Folder(1)}) {
        View.GetTree()->setCurrentItem(node);
        EXPECT_EQ(View.GetSelectedTable(), "");
        EXPECT_EQ(View.GetSelectedObject(), "");
        EXPECT_FALSE(Item("DropTableItem")->isEnabled());
        Q_EMIT View.GetPopupMenu()->aboutToShow();
        EXPECT_FALSE(Item("pmiEditData")->isVisible());
    }
}

// The tree makes its first node current when it gets the focus after the
// logon; that chooses nothing, so "Drop Table" stays on and asks for a table.
TEST_F(DBObjectView, FocusAfterLogonChoosesNoNode)
{
    LogOn("create table a(x);");
    View.show();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(View.GetTree(), &focusIn);
    // Qt makes the root current on focus in, yet the view reports no object chosen.
    EXPECT_EQ(View.GetTree()->currentItem(), Root());
    EXPECT_EQ(View.GetSelectedObject(), "");
    EXPECT_TRUE(Item("DropTableItem")->isEnabled());
    Item("DropTableItem")->trigger();
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Please select a table."});

    Select(0, "a");
    EXPECT_EQ(View.GetSelectedTable(), "a");
    EXPECT_TRUE(Item("DropTableItem")->isEnabled());
    View.hide();
}

// A node's text is its tool tip: the database path is cut in a narrow panel.
// The tip is read as Qt shows it (a tip that looks like markup is rendered).
TEST_F(DBObjectView, EveryNodeShowsItsTextAsToolTip)
{
    LogOn("create table a(x); create view v as select * from a; create table [<b>x</b>  y](x);");
    // Mirrors how Qt shows a tip: text that might be rich text is rendered as HTML. A raw tip of
    // "<b>x</b>  y" would show as x and a single space, so equality only holds if the view's tip
    // renders back to the exact text.
    const auto shown = [](const QString& tip) {
        return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    };
    EXPECT_EQ(shown(Root()->toolTip(0)).toStdString(), File());
    // "<b>x</b>  y" sorts first because '<' comes before 'a'.
    EXPECT_EQ(Names(0), (std::vector<std::string>{"<b>x</b>  y", "a"}));
    for (QTreeWidgetItem* node :
         {Folder(0), Folder(1), Folder(0)->child(0), Folder(0)->child(1), Folder(1)->child(0)})
        EXPECT_EQ(shown(node->toolTip(0)), node->text(0));
}

TEST_F(DBObjectView, CommandsForTheMainWindowAreSignals)
{
    LogOn("create table a(x);");
    TSignalCount viewData(&View, &TDBObjectView::ViewDataRequested);
    TSignalCount importLob(&View, &TDBObjectView::ImportLobRequested);
    TSignalCount exportLob(&View, &TDBObjectView::ExportLobRequested);
    TSignalCount createTable(&View, &TDBObjectView::CreateTableRequested);
    TSignalCount viewStruct(&View, &TDBObjectView::ViewTableStructRequested);
    Item("ViewDataItem")->trigger();
    Item("pmiEditData")->trigger();
    Q_EMIT View.GetTree()->itemDoubleClicked(Folder(0), 0);
    Item("ImportLOB1")->trigger();
    Item("ExportLOB1")->trigger();
    // Three routes request data: the menu item, View/Edit Data and a double click, emitted here
    // straight on the Tables folder.
    EXPECT_EQ(viewData.count(), 3);
    EXPECT_EQ(importLob.count(), 1);
    EXPECT_EQ(exportLob.count(), 1);

    View.SetTableDialogAvailable(true);
    Item("CreateTableItem")->trigger();
    EXPECT_EQ(createTable.count(), 1);
    Item("ViewStructItem")->trigger();
    // With no table chosen, View Table Struct emits nothing and asks for a table instead.
    EXPECT_EQ(viewStruct.count(), 0);
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Please select a table."});
    Select(0, "a");
    Item("ViewStructItem")->trigger();
    EXPECT_EQ(viewStruct.count(), 1);
}

// While a statement runs on the connection (a SQL window's worker has it)
// every command of the menu is off and a drop asked another way is refused;
// afterwards they are as before.
TEST_F(DBObjectView, CommandsWaitForARunningStatement)
{
    LogOn("create table a(x); create view v as select * from a;");
    View.SetTableDialogAvailable(true);
    Select(1, "v");
    // The states are recorded while view v is chosen, so Drop Table starts off and Refresh on.
    const char* const items[] = {"RefreshItem", "CreateTableItem", "DropTableItem", "ViewStructItem",
                                 "ViewDataItem", "pmiEditData",     "ImportLOB1",    "ExportLOB1"};
    std::map<std::string, bool> before;
    for (const char* name : items)
        before[name] = Item(name)->isEnabled();
    EXPECT_FALSE(before["DropTableItem"]);
    EXPECT_TRUE(before["RefreshItem"]);

    // The worker holds the connection and loops until a stop is asked; the view learns of the busy
    // connection through events, so they are processed for up to 5000 ms.
    TDbWorker worker(Provider.GetConnection());
    bool ended = false;
    worker.Begin();
    worker.Run([&worker] { while (!worker.IsStopAsked()) std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
               [&ended](std::exception_ptr) { ended = true; });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Item("RefreshItem")->isEnabled(); }, 5000));
    for (const char* name : items)
        EXPECT_FALSE(Item(name)->isEnabled()) << name;
    Select(0, "a");
    EXPECT_FALSE(Item("DropTableItem")->isEnabled());
    // Called directly because the menu item is off: the drop is refused with a message and no
    // question is asked.
    View.DropTable();
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Another statement is running: wait for it to end or stop it."});
    EXPECT_TRUE(Services.Questions.empty());

    // Stop only asks; the end callback is awaited before End so the worker is idle when released.
    worker.Stop();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }));
    worker.End();
    // Choosing v again must give back exactly the recorded states, and the table is still there.
    Select(1, "v");
    for (const char* name : items)
        EXPECT_EQ(Item(name)->isEnabled(), before[name]) << name;
    Select(0, "a");
    EXPECT_TRUE(Item("DropTableItem")->isEnabled());
    EXPECT_EQ(Names(0), std::vector<std::string>{"a"});
}

TEST_F(DBObjectView, DropAsksAndDropsOnlyTheChosenTable)
{
    // The rows run in order on one database, so each Left is what the earlier rows left behind. If
    // the drop statement were built by bracketing the name, "x]; drop table y; --" would close the
    // bracket and drop y too; y must survive.
    const struct {
        std::string Chosen;
        TMsgButton Answer;
        std::vector<std::string> Left;
    } cases[] = {
        {"t", mbCancel, {" t", "t", "x]; drop table y; --", "y"}},
        {" t", mbOK, {"t", "x]; drop table y; --", "y"}},
        {"t", mbOK, {"x]; drop table y; --", "y"}},
        {"x]; drop table y; --", mbOK, {"y"}},
    };
    LogOn("create table [ t](x); create table t(x); create table \"x]; drop table y; --\"(x); create table y(x);");
    for (const auto& c : cases) {
        Services.Questions.clear();
        Services.Answer = c.Answer;
        Select(0, c.Chosen);
        ASSERT_EQ(View.GetSelectedTable(), c.Chosen);
        Item("DropTableItem")->trigger();
        // Google Test streams the message only on failure, so front() is read only when the list
        // is not empty.
        EXPECT_TRUE(ReportedExceptions().empty()) << ReportedExceptions().front();
        EXPECT_EQ(Services.Questions, std::vector<std::string>{"Drop table " + c.Chosen + "?"});
        EXPECT_EQ(Names(0), c.Left) << c.Chosen;
        // The dictionary reread from the database must agree with the tree.
        EXPECT_EQ(Provider.Dictionary.GetTables(""), c.Left) << c.Chosen;
    }
}

TEST_F(DBObjectView, DropFinishesTheOpenStatementsFirst)
{
    LogOn("create table a(x); insert into a values (1), (2), (3); create table b(x);");
    // An open query still positioned on a row of a stays on the connection while a is dropped.
    TDbQuery page(Provider.GetConnection());
    page.SetSql("select x from a");
    page.Open();
    ASSERT_FALSE(page.Eof());
    Services.Answer = mbOK;
    Select(0, "a");
    View.DropTable();
    EXPECT_EQ(Names(0), std::vector<std::string>{"b"});
}

TEST_F(DBObjectView, FailingDropIsReportedAndTheTreeStays)
{
    LogOn("create table a(x); create table b(x);");
    Services.Answer = mbOK;
    Select(0, "a");
    TDbScript script(Provider.GetConnection());
    script.SetSql("drop table a;");
    script.Execute();  // gone behind the tree's back
    Item("DropTableItem")->trigger();
    // One report with SQLite's error text, and the tree keeps a because it is not reloaded after
    // the failure.
    ASSERT_EQ(ReportedExceptions().size(), 1u);
    EXPECT_THAT(ReportedExceptions()[0], HasSubstr("no such table"));
    EXPECT_EQ(Names(0), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DBObjectView, LogOffAndOnKeepsOneSetOfCommands)
{
    LogOn("create table a(x);");
    // Clearing and setting the provider again must not add actions; the count from the first logon
    // is the reference.
    const int actions = static_cast<int>(View.GetPopupMenu()->actions().size());
    for (int round = 0; round < 3; ++round) {
        View.Clear();
        EXPECT_EQ(View.GetTree()->topLevelItemCount(), 0);
        for (QAction* action : View.GetPopupMenu()->actions())
            EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
        View.SetDBObjectProvider(&Provider);
        EXPECT_EQ(Names(0), std::vector<std::string>{"a"});
    }
    const QList<QAction*> items = View.GetPopupMenu()->actions();
    EXPECT_EQ(items.size(), actions);
    QStringList captions;
    for (QAction* action : items)
        if (!action->isSeparator())
            captions << action->text();
    EXPECT_EQ(captions, (QStringList{"Refresh", "Create Table", "Drop Table", "View Table Struct", "View Table Data",
                                     "View/Edit Data", "Import LOB", "Export LOB"}));
}

TEST_F(DBObjectView, RefreshShowsNewObjectsAndTheCursorComesBackAfterAnError)
{
    LogOn("create table a(x);");
    TDbScript script(Provider.GetConnection());
    script.SetSql("create table b(x); create view w as select 1;");
    script.Execute();
    Item("RefreshItem")->trigger();
    EXPECT_EQ(Names(0), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Names(1), std::vector<std::string>{"w"});

    Provider.GetConnection()->Disconnect();
    // Called directly, the load failure propagates; the busy cursor set on the tree must still be
    // removed.
    EXPECT_THROW(View.LoadObjects(), std::exception);
    EXPECT_FALSE(View.GetTree()->testAttribute(Qt::WA_SetCursor));
    // Through the menu the same failure is caught and reported once, and the cursor is again
    // removed.
    Item("RefreshItem")->trigger();
    EXPECT_EQ(ReportedExceptions().size(), 1u);
    EXPECT_FALSE(View.GetTree()->testAttribute(Qt::WA_SetCursor));
}
