/*
 * Tests the Create Table dialog and its Execute SQL window through their named child widgets. Fill
 * types rows into the grids the way a user would. OK runs the checks and, when they pass, opens
 * the Execute SQL window over the generated script, whose run creates the table through a
 * connection. Modal windows are driven by WhenModal, so each callback must be queued before the
 * call that opens its window. TFakeUserServices records every message in place of message boxes,
 * and the database tests read back the schema the script left.
 */
#include "DbObjectsTestSupport.h"
#include "DbTestSupport.h"
#include "ui/common/FakeUserServices.h"

#include "core/UNameValueList.h"
#include "db/UDBObjectProvider.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteTableCreator.h"
#include "db/UTableInfo.h"
#include "db/UUniSqlExecutor.h"
#include "ui/createtable/UCreateTableDlg.h"
#include "ui/createtable/UTableCreateExecuteForm.h"

// QScintilla's headers use the Qt keywords that this build switches off.
#define slots Q_SLOTS
#define signals Q_SIGNALS
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Finds a child by object name at any depth. It uses EXPECT rather than ASSERT because ASSERT only
// works in functions that return void. A missing child is recorded as a failure and null is
// returned.
template <class T>
T* Find(const QObject* owner, const char* name)
{
    T* object = owner->findChild<T*>(QLatin1String(name));
    EXPECT_NE(object, nullptr) << name;
    return object;
}

// One column row as the user fills it: name, type, default and the three
// flags ("1" ticked).
struct TColumnRow {
    std::string Name, Type, Default;
    bool NotNull = false, PrimaryKey = false, AutoIncrement = false;
};
// An index row: its name, its columns as one comma-separated text such as "n,data]", and its type,
// "UNIQUE", "NON_UNIQUE" or empty.
struct TIndexRow {
    std::string Name, Columns, Type;
};

// Gives empty text for a cell that has no item, so checks on unfilled cells compare with "".
QString Text(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

// False for a cell without an item as well as for an unticked one.
bool Ticked(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* item = grid->item(row, col);
    return item && item->checkState() == Qt::Checked;
}

// Adds rows through the insert buttons and types into them.
void Fill(QWidget* dialog, const std::string& tableName, const std::vector<TColumnRow>& columns,
          const std::vector<TIndexRow>& indexes = {})
{
    Find<QLineEdit>(dialog, "edtTableName")->setText(QString::fromStdString(tableName));
    auto* columnGrid = Find<QTableWidget>(dialog, "grdColumns");
    for (const TColumnRow& c : columns) {
        Find<QToolButton>(dialog, "btnInsertColumn")->click();
        // Each insert makes the new row current, so currentRow names the row just added. Its cells
        // already exist as items, and columns 3 to 5 are check boxes.
        const int row = columnGrid->currentRow();
        columnGrid->item(row, 0)->setText(QString::fromStdString(c.Name));
        columnGrid->item(row, 1)->setText(QString::fromStdString(c.Type));
        columnGrid->item(row, 2)->setText(QString::fromStdString(c.Default));
        columnGrid->item(row, 3)->setCheckState(c.NotNull ? Qt::Checked : Qt::Unchecked);
        columnGrid->item(row, 4)->setCheckState(c.PrimaryKey ? Qt::Checked : Qt::Unchecked);
        columnGrid->item(row, 5)->setCheckState(c.AutoIncrement ? Qt::Checked : Qt::Unchecked);
    }
    auto* indexGrid = Find<QTableWidget>(dialog, "grdIndexes");
    for (const TIndexRow& i : indexes) {
        Find<QToolButton>(dialog, "btnInsertIndex")->click();
        // Index inserts work the same way: the new row is current and its three cells already hold
        // items.
        const int row = indexGrid->currentRow();
        indexGrid->item(row, 0)->setText(QString::fromStdString(i.Name));
        indexGrid->item(row, 1)->setText(QString::fromStdString(i.Columns));
        indexGrid->item(row, 2)->setText(QString::fromStdString(i.Type));
    }
}

// setCurrentIndex does not emit activated, which Qt sends only for a user's choice. The signal is
// therefore emitted by hand to run the dialog's view switch.
void ChooseView(QWidget* dialog, int index)
{
    auto* combo = Find<QComboBox>(dialog, "cbbChangeView");
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// The SQL view's editor text, whose line ends are the LF that NL stands for.
std::string SqlShown(QWidget* dialog)
{
    return Find<QsciScintilla>(dialog, "synSql")->text().toStdString();
}

// Runs the callback once the next modal window is open.
void WhenModal(std::function<void(QWidget*)> callback)
{
    // The zero timer fires once control is back in an event loop, which is the modal loop of the
    // window the caller opens next. The callback is copied into the lambda, so it outlives the
    // caller's frame. With no modal window the case fails and the callback is skipped.
    QTimer::singleShot(0, [callback] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        callback(window);
    });
}

// Members are built in the order declared: the fake services are installed before the dialog
// exists, and the dialog is destroyed before the creator it points to.
class CreateTableDlgTest : public ::testing::Test {
protected:
    CreateTableDlgTest()
    {
        Dialog.SetTableCreator(&Creator);
        // The dialog gets no dictionary, so these tests need no database.
        Dialog.SetDictionary(nullptr);
    }

    TFakeUserServices Services;
    TSqliteTableCreator Creator;
    TCreateTableDlg Dialog;
};

// The editors show the statements with LF line ends.
const std::string NL = "\n";
}

TEST_F(CreateTableDlgTest, DesignDefaults)
{
    EXPECT_EQ(Dialog.windowTitle(), "Create Table");
    auto* modes = Find<QComboBox>(&Dialog, "cbbFieldTypeMode");
    ASSERT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->itemText(0), "Auto Detect");
    EXPECT_EQ(modes->itemText(1), "nvarchar(255)");
    EXPECT_EQ(modes->itemText(2), "clob");
    EXPECT_EQ(modes->currentIndex(), 0);
    auto* view = Find<QComboBox>(&Dialog, "cbbChangeView");
    EXPECT_EQ(view->itemText(0), "View Form");
    EXPECT_EQ(view->itemText(1), "View SQL");
    // The dialog is never shown in this test, so visibility is taken relative to the dialog. The
    // schema chooser starts hidden and the design panel shown.
    EXPECT_FALSE(Find<QComboBox>(&Dialog, "cbbSchema")->isVisibleTo(&Dialog));
    EXPECT_TRUE(Find<QWidget>(&Dialog, "pnlDesign")->isVisibleTo(&Dialog));
    EXPECT_FALSE(Find<QWidget>(&Dialog, "pnlSql")->isVisibleTo(&Dialog));
    auto* columns = Find<QTableWidget>(&Dialog, "grdColumns");
    const QStringList titles = {"Field Name", "Data Type", "Default", "Not Null", "Primary Key", "Auto Increament"};
    for (int col = 0; col < titles.size(); ++col) {
        EXPECT_EQ(columns->horizontalHeaderItem(col)->text(), titles[col]);
        EXPECT_FALSE(columns->isColumnHidden(col));
    }
    auto* pages = Find<QTabWidget>(&Dialog, "pcTable");
    EXPECT_EQ(pages->tabText(0), "Columns");
    EXPECT_EQ(pages->tabText(1), "Indexes");
    EXPECT_TRUE(pages->isTabVisible(1));
    // OK is the default button, so Return in the dialog presses it.
    EXPECT_TRUE(Find<QPushButton>(&Dialog, "OKBtn")->isDefault());
}

TEST_F(CreateTableDlgTest, ValidationMessagesInOrder)
{
    // A valid INTEGER column, used by the cases whose fault lies elsewhere.
    const TColumnRow id{"id", "INTEGER", ""};
    // Each case is built to trip one check, and exactly one message must come out. Page is the tab
    // the dialog must switch to (0 Columns, 1 Indexes), and Row and Col are the cell it must make
    // current. Messages count rows from 1 and the grid from 0: the duplicate "dup" and " dup " are
    // compared trimmed, reported at "row 2 and row 5", and leave row 4 current.
    const struct {
        std::string Case;
        std::string Table;
        std::vector<TColumnRow> Columns;
        std::vector<TIndexRow> Indexes;
        std::string Message;
        int Page;   // -1: not looked at
        int Row, Col;
    } cases[] = {
        {"no name", "  ", {id}, {}, "Please input Table Name", -1, 0, 0},
        {"blank in name", "my table", {id}, {}, "Table Name can not contain char \"    \".", -1, 0, 0},
        {"long name", std::string(256, 't'), {id}, {}, "Table Name length can not > 255.", -1, 0, 0},
        {"no field", " books ", {}, {}, "No Field, Please add", 0, 0, 0},
        {"empty field name", "t", {id, {" ", "", ""}}, {}, "Please input Field Name, Row: 2", 0, 1, 0},
        {"bad field name", "t", {{"a#b", "TEXT", ""}}, {},
         "Field Name can not contain char \" #  \". Row: 1", 0, 0, 0},
        {"no type", "t", {id, {"x", "  ", ""}}, {}, "Please select Data Type, Row: 2", 0, 1, 1},
        {"key on a blob", "t", {{"b", "blob", "", false, true}}, {}, "can not set primary key to data type blob", 0, 0, 4},
        {"key on a clob", "t", {{"b", "Clob", "", true, true}}, {}, "can not set primary key to data type Clob", 0, 0, 4},
        {"duplicate column", "t", {{"a", "TEXT", ""}, {"dup", "TEXT", ""}, {"b", "TEXT", ""}, {"c", "TEXT", ""},
                                   {" dup ", "TEXT", ""}}, {},
         "Duplicate column name \"dup\" at row 2 and row 5", 0, 4, 0},
        // SQLite takes names that differ in letter case only for one.
        {"column names in two cases", "t", {{"id", "INTEGER", "", true, true}, {"x", "TEXT", ""}, {"ID", "TEXT", ""}},
         {}, "The column names \"id\" and \"ID\" at row 1 and row 3 differ only in letter case; SQLite takes them "
         "for one name.", 0, 2, 0},
        {"empty index name", "t", {id}, {{"", "id", "UNIQUE"}}, "Please input Index Name, Row: 1", 1, 0, 0},
        {"bad index name", "t", {id}, {{"i x", "id", "UNIQUE"}},
         "Index Name can not contain char \"    \". Row: 1", 1, 0, 0},
        {"no index columns", "t", {id}, {{"ix", "", "UNIQUE"}}, "Please input Columns, Row: 1", 1, 0, 1},
        {"duplicate index", "t", {id}, {{"ix", "id", ""}, {"iy", "id", ""}, {"ix ", "id", ""}},
         "Duplicate index name \"ix\" at row 1 and row 3", 1, 2, 0},
        {"index names in two cases", "t", {id}, {{"Ix", "id", ""}, {"iX", "id", ""}},
         "The index names \"Ix\" and \"iX\" at row 1 and row 2 differ only in letter case; SQLite takes them for "
         "one name.", 1, 1, 0},
    };
    // The cases run in the order of the checks: the table name first, then the columns, then the
    // indexes. The name " books " is trimmed, so it passes and the next check speaks.
    for (const auto& c : cases) {
        // Rows that pass by mistake open the Execute SQL window: close it,
        // so that the case fails instead of waiting.
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* window = QApplication::activeModalWidget())
                window->close();
        });
        // The zero timeout fires in the next event loop. If OK wrongly succeeds, that loop is the
        // modal loop of the Execute SQL window, and the window gets closed.
        closer.start(0);
        // A fresh dialog for each case, so no rows carry over from earlier cases.
        TCreateTableDlg dialog;
        dialog.SetTableCreator(&Creator);
        Fill(&dialog, c.Table, c.Columns, c.Indexes);
        // The test starts on the page other than the one expected, so the check below shows that
        // the dialog switched. Name cases (Page -1) start on Indexes.
        Find<QTabWidget>(&dialog, "pcTable")->setCurrentIndex(c.Page == 1 ? 0 : 1);
        // Messages from earlier cases are cleared, so each case expects only its own one.
        Services.Messages.clear();
        Find<QPushButton>(&dialog, "OKBtn")->click();
        EXPECT_EQ(Services.Messages, std::vector<std::string>{c.Message}) << c.Case;
        EXPECT_FALSE(dialog.IsCreated()) << c.Case;
        if (c.Page < 0)
            continue;
        EXPECT_EQ(Find<QTabWidget>(&dialog, "pcTable")->currentIndex(), c.Page) << c.Case;
        // With no columns there is no row to make current, so only the page is checked.
        if (c.Columns.empty())
            continue;
        auto* grid = Find<QTableWidget>(&dialog, c.Page == 0 ? "grdColumns" : "grdIndexes");
        EXPECT_EQ(grid->currentRow(), c.Row) << c.Case;
        EXPECT_EQ(grid->currentColumn(), c.Col) << c.Case;
    }
}

TEST_F(CreateTableDlgTest, AcceptedDefinitionsReachTheExecuteWindow)
{
    // Rows that pass: a ticked "Not Null" that no key implies, a large
    // object that is not a key, an index whose columns are blanks (trimmed
    // away in the statement).
    // Cancel in the Execute SQL window leaves the dialog open without a
    // message.
    Fill(&Dialog, " books ",
         {{"key", "INTEGER", "", false, true}, {"name", "TEXT", ""}, {"data", "blob", "", true, false}},
         {{"ix", "   ", "NON_UNIQUE"}});
    // Filled by the callback inside the Execute SQL window's loop, before the click on OK returns.
    std::string script;
    WhenModal([&script](QWidget* window) {
        auto* form = qobject_cast<TTableCreateExecuteForm*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Execute SQL");
        script = Find<QsciScintilla>(form, "edtSql")->text().toStdString();
        // BitBtn2 cancels the window: no message comes and the dialog stays on its design panel.
        Find<QPushButton>(form, "BitBtn2")->click();
    });
    Find<QPushButton>(&Dialog, "OKBtn")->click();
    EXPECT_TRUE(Services.Messages.empty());
    EXPECT_FALSE(Dialog.IsCreated());
    EXPECT_TRUE(Dialog.findChild<QWidget*>("pnlDesign")->isVisibleTo(&Dialog));
    // The expected script: the table name is trimmed and the key column gets "not null" and a
    // constraint named pk_books. The ticked "Not Null" of the blob column does not appear, the
    // index name gets "_books" added, and its blank columns give empty brackets.
    EXPECT_EQ(script, "create table [books] (" + NL + "[key] INTEGER not null ," + NL + "[name] TEXT," + NL + "[data] blob," + NL +
                          "CONSTRAINT [pk_books] PRIMARY KEY([key])" + NL + ");" + NL +
                          "create index [ix_books] on [books] ([]);");
}

TEST_F(CreateTableDlgTest, ViewSqlShowsTheStatements)
{
    Fill(&Dialog, "books",
         {{"id", "INTEGER", "", false, true, true}, {"title", "NVARCHAR(255)", ""}, {"data", "BLOB", ""}},
         {{"idx_title", "title", "UNIQUE"}});
    // Index 1 is "View SQL".
    ChooseView(&Dialog, 1);
    EXPECT_FALSE(Find<QWidget>(&Dialog, "pnlDesign")->isVisibleTo(&Dialog));
    EXPECT_TRUE(Find<QWidget>(&Dialog, "pnlSql")->isVisibleTo(&Dialog));
    // With AUTOINCREMENT ticked, the key is written inline as PRIMARY KEY AUTOINCREMENT, and no
    // pk_ constraint is added. "title" has only a UNIQUE index over it, yet it shows "not null"
    // though unticked. The index becomes "create unique index" named idx_title_books.
    EXPECT_EQ(SqlShown(&Dialog), "create table [books] (" + NL + "[id] INTEGER not null  PRIMARY KEY AUTOINCREMENT," +
                                     NL + "[title] NVARCHAR(255) not null ," + NL + "[data] BLOB" + NL + ");" +
                                     NL + "create unique index [idx_title_books] on [books] ([title]);");
    // The view is not validated: empty grids still give a statement.
    TCreateTableDlg empty;
    empty.SetTableCreator(&Creator);
    ChooseView(&empty, 1);
    // With no name and no rows, the statement still comes out with empty brackets for the name.
    EXPECT_EQ(SqlShown(&empty), "create table [] (" + NL + ");");
    EXPECT_TRUE(Services.Messages.empty());

    // ResetView brings back the design panel and sets the view combo to "View Form".
    Dialog.ResetView();
    EXPECT_TRUE(Find<QWidget>(&Dialog, "pnlDesign")->isVisibleTo(&Dialog));
    EXPECT_EQ(Find<QComboBox>(&Dialog, "cbbChangeView")->currentIndex(), 0);
}

TEST_F(CreateTableDlgTest, SourceFieldsAndFieldTypeModes)
{
    // Source fields come as name=type pairs and their names are made into identifiers. A blank
    // becomes "_" and a name already taken gets a numbered suffix, so "a_b" then "a_b_001".
    // Brackets and parentheses are dropped, so "a(b)" gives "ab", and an empty type loads as
    // NVARCHAR(255). The table name " my [table] " is trimmed the same way to "my_table".
    const TStringList fields = {"a b=INTEGER", "a_b=", "a(b)=BLOB"};
    Dialog.SetTableName(" my [table] ");
    EXPECT_EQ(Dialog.GetTableName(), "my_table");
    Dialog.SetSourceFields(&fields);
    Dialog.LoadSourceFields();
    auto* grid = Find<QTableWidget>(&Dialog, "grdColumns");
    ASSERT_EQ(grid->rowCount(), 3);
    const QStringList names = {"a_b", "a_b_001", "ab"};
    const QStringList loaded = {"INTEGER", "NVARCHAR(255)", "BLOB"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Text(grid, row, 0), names[row]);
        EXPECT_EQ(Text(grid, row, 1), loaded[row]);
        // Loaded columns never come ticked as keys.
        EXPECT_FALSE(Ticked(grid, row, 4));
    }
    Find<QToolButton>(&Dialog, "btnInsertColumn")->click();
    auto* modes = Find<QComboBox>(&Dialog, "cbbFieldTypeMode");
    // Mode 2, "clob", writes clob into every row, the inserted one too. Mode 0, Auto Detect, puts
    // back each loaded type and leaves the inserted row empty, since that row had no source type.
    modes->setCurrentIndex(2);
    Q_EMIT modes->activated(2);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Text(grid, row, 1), "clob") << row;
    modes->setCurrentIndex(0);
    Q_EMIT modes->activated(0);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Text(grid, row, 1), loaded[row]) << row;
    EXPECT_EQ(Text(grid, 3, 1), "");

    // A later load starts from empty grids.
    const TStringList none;
    Dialog.SetSourceFields(&none);
    Dialog.LoadSourceFields();
    // The load empties both grids first, so an empty list leaves no rows.
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(CreateTableDlgTest, RowButtons)
{
    auto* grid = Find<QTableWidget>(&Dialog, "grdColumns");
    Find<QToolButton>(&Dialog, "btnDeleteColumn")->click();  // nothing to delete
    EXPECT_TRUE(Services.Messages.empty());
    for (const char* name : {"a", "c"}) {
        Find<QToolButton>(&Dialog, "btnInsertColumn")->click();
        grid->item(grid->currentRow(), 0)->setText(name);
    }
    // With row 0 current, the insert lands at row 1 and becomes current, giving "a", "b", "c".
    grid->setCurrentCell(0, 0);
    Find<QToolButton>(&Dialog, "btnInsertColumn")->click();  // below the current row
    EXPECT_EQ(grid->currentRow(), 1);
    grid->item(1, 0)->setText("b");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(Text(grid, 0, 0) + Text(grid, 1, 0) + Text(grid, 2, 0), "abc");
    grid->setCurrentCell(0, 0);
    Find<QToolButton>(&Dialog, "btnDeleteColumn")->click();
    EXPECT_EQ(Text(grid, 0, 0) + Text(grid, 1, 0), "bc");

    // (-1, -1) leaves no current cell. The delete buttons answer that with a message and remove
    // nothing.
    grid->setCurrentCell(-1, -1);
    Find<QToolButton>(&Dialog, "btnDeleteColumn")->click();
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Please select the COLUMN you want to delete."});
    auto* indexes = Find<QTableWidget>(&Dialog, "grdIndexes");
    Find<QToolButton>(&Dialog, "btnInsertIndex")->click();
    indexes->setCurrentCell(-1, -1);
    Find<QToolButton>(&Dialog, "btnDeleteIndex")->click();
    EXPECT_EQ(Services.Messages.back(), "Please select the INDEX you want to delete.");
    EXPECT_EQ(indexes->rowCount(), 1);
    EXPECT_EQ(Find<QToolButton>(&Dialog, "btnInsertIndex")->toolTip(), "Insert Column");
}

// Space on Insert Column gives the new row's first cell the keyboard: F2
// there opens it for the name.
TEST_F(CreateTableDlgTest, InsertColumnGivesTheNewCellTheKeyboard)
{
    // Key clicks move the focus only in an active window, so the test waits until the platform
    // reports the dialog active.
    Dialog.show();
    QApplication::setActiveWindow(&Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    auto* grid = Find<QTableWidget>(&Dialog, "grdColumns");
    auto* insert = Find<QToolButton>(&Dialog, "btnInsertColumn");
    // The focus arrives by a tab reason, as a keyboard user would reach the button.
    insert->setFocus(Qt::TabFocusReason);
    QTest::keyClick(insert, Qt::Key_Space);
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 0);
    // Each key goes to whatever widget holds the focus at that moment: the grid takes F2, and the
    // cell editor F2 opened takes the text and Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), "title");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();  // the editor hands its text over queued
    EXPECT_EQ(Text(grid, 0, 0), "title");
}

// The Execute SQL window over the script of a table "t" with a column "a".
struct TOneColumnExecuteForm {
    // Members are declared so that the services are installed before the form is built, and the
    // form is destroyed before the creator and table info it uses.
    TOneColumnExecuteForm()
    {
        Info.Table = "t";
        Info.FieldNames = {"a"};
        Creator.SetTableInfo(&Info);
        Form.SetTableCreator(&Creator);
    }

    TFakeUserServices Services;
    TSqliteTableCreator Creator;
    TTableInfo Info;
    TTableCreateExecuteForm Form;
};

// The generated script takes no TAB: Tab and Shift+Tab, and the SQL
// window's Ctrl+Tab, F6, Ctrl+Shift+Tab and Shift+F6, leave it for the
// buttons.
TEST(TableCreateExecuteForm, TheKeysOfTheSqlWindowLeaveTheScript)
{
    TOneColumnExecuteForm execute;
    // Forward keys must land on BitBtn1, backward keys on BitBtn2.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Reached;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, "BitBtn1"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "BitBtn2"},
        {Qt::Key_Tab, Qt::ControlModifier, "BitBtn1"},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "BitBtn2"},
        {Qt::Key_F6, Qt::NoModifier, "BitBtn1"},
        {Qt::Key_F6, Qt::ShiftModifier, "BitBtn2"},
    };
    // The checks run inside the modal loop of Form.Run. The window is activated first, so key
    // clicks change the focus widget.
    WhenModal([&cases](QWidget* window) {
        QApplication::setActiveWindow(window);
        auto* sql = Find<QsciScintilla>(window, "edtSql");
        const QString script = sql->text();
        for (const auto& c : cases) {
            // The focus goes back to the script before each key, so every case starts from the
            // editor.
            sql->setFocus();
            QTest::keyClick(sql, c.Key, c.Modifiers);
            EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(window, c.Reached)) << c.Key << " " << c.Modifiers;
            // The script is compared as well, so a key that typed into it fails even if the focus
            // moved.
            EXPECT_EQ(sql->text(), script);
        }
        window->close();
    });
    // Run blocks until the callback has closed the window.
    execute.Form.Run();
}

TEST(TableCreateExecuteForm, ResultTextStartsEmptyAtEveryRun)
{
    TOneColumnExecuteForm execute;
    TFakeUserServices& services = execute.Services;
    TTableCreateExecuteForm& form = execute.Form;
    // BitBtn2 leaves "canceled" as the result. The next run, closed without a button, must leave
    // an empty result, so text from an earlier run is not kept.
    WhenModal([](QWidget* window) { Find<QPushButton>(window, "BitBtn2")->click(); });
    form.Run();
    EXPECT_EQ(form.GetResultText(), "canceled");
    WhenModal([](QWidget* window) { window->close(); });
    form.Run();
    EXPECT_EQ(form.GetResultText(), "");
    // Escape in the script's editor closes the window, as anywhere in it.
    WhenModal([](QWidget* window) {
        auto* sql = Find<QsciScintilla>(window, "edtSql");
        sql->setFocus();
        // The press goes straight to the editor, so it tests whether Escape there closes the
        // window. If it does not, the window is closed here so that Run returns and the failure is
        // reported.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(sql, &press);
        const bool closed = !window->isVisible();
        if (!closed)
            window->close();
        EXPECT_TRUE(closed);
    });
    form.Run();
    EXPECT_EQ(form.GetResultText(), "");
    // Without an executor the run fails: the error is shown, the window stays.
    WhenModal([&services](QWidget* window) {
        // BitBtn1 runs the script, and the creator has no executor.
        Find<QPushButton>(window, "BitBtn1")->click();
        EXPECT_EQ(services.Messages.size(), 1u);
        EXPECT_TRUE(window->isVisible());
        window->close();
    });
    form.Run();
    EXPECT_EQ(form.GetResultText(), "");
    // The kind is read after Run returns, since the message was recorded inside the modal loop.
    ASSERT_EQ(services.MessageKinds.size(), 1u);
    EXPECT_EQ(services.MessageKinds[0], TMsgKind::Error);
}

class CreateTableDbTest : public TDbFileTest {
protected:
    CreateTableDbTest() : Provider(&Connection) {}

    // Counts rows of type 'table' in sqlite_schema with exactly this name, so views and indexes do
    // not count. The name is bound as a parameter, so quotes and brackets in it need no escaping.
    bool TableExists(const std::string& name)
    {
        TDbQuery query(&Connection);
        query.SetSql("select count(*) from sqlite_schema where type = 'table' and name = :n");
        query.BindText("n", name);
        query.Open();
        return query.GetInt64(0) == 1;
    }

    TFakeUserServices Services;
    TConnectionDBObjects Provider;
};

TEST_F(CreateTableDbTest, ExecuteCreatesTheTableAskedFor)
{
    // Names with quotes and brackets check that the script quotes each name, so it reaches the
    // schema unchanged.
    const std::string table = "my\"tab]le";
    // Two nested WhenModal calls. The outer one runs in the loop of the dialog ExecuteCreateTable
    // opens, and it queues the inner one before clicking OK. The inner one therefore runs in the
    // Execute SQL window and presses BitBtn1 to run the script.
    WhenModal([&](QWidget* dialog) {
        Fill(dialog, table,
             {{"col\"1", "INTEGER", "", false, true}, {"data]", "BLOB", ""}, {"x[y", "NVARCHAR(255)", "7"},
              {"n", "REAL", "", true}},
             {{"ix", "x[y", "UNIQUE"}, {"iz", "n,data]", "NON_UNIQUE"}});
        WhenModal([](QWidget* form) { Find<QPushButton>(form, "BitBtn1")->click(); });
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    // Returns only after both windows have closed, true here because the table was made.
    EXPECT_TRUE(ExecuteCreateTable(nullptr, &Provider));
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Table " + table + " created."});
    ASSERT_TRUE(TableExists(table));
    const auto info = Provider.GetDictionary()->GetTableInfo("", table);
    EXPECT_EQ(info->FieldNames, (TStringList{"col\"1", "data]", "x[y", "n"}));
    // Types read back in lower case: "INTEGER" comes back as "integer".
    EXPECT_EQ(GetListValue(info->FieldTypes, "col\"1"), "integer");
    EXPECT_EQ(GetListValue(info->FieldTypes, "data]"), "blob");
    EXPECT_TRUE(GetListFlag(info->PrimaryKeys, "col\"1"));
    EXPECT_FALSE(GetListFlag(info->PrimaryKeys, "data]"));
    // NOT NULL comes from the keys alone: the ticked "n" stays nullable.
    EXPECT_TRUE(GetListFlag(info->NotNulls, "col\"1"));
    EXPECT_TRUE(GetListFlag(info->NotNulls, "x[y"));
    EXPECT_FALSE(GetListFlag(info->NotNulls, "n"));
    // The default is matched by containment, so any quoting kept around the 7 does not matter.
    EXPECT_NE(GetListValue(info->Defaults, "x[y").find('7'), std::string::npos);
    // Index names read back with "_" and the table name added, as in ix_my"tab]le.
    EXPECT_EQ(GetListValue(info->Indexes, "ix_" + table), "x[y");
    EXPECT_EQ(GetListValue(info->IndexTypes, "ix_" + table), "UNIQUE");
    EXPECT_EQ(GetListValue(info->Indexes, "iz_" + table), "n,data]");
    EXPECT_EQ(GetListValue(info->IndexTypes, "iz_" + table), "NON_UNIQUE");
}

TEST_F(CreateTableDbTest, EditedScriptRunsAsEdited)
{
    // The name rules refuse blanks; a script edited in the Execute SQL
    // window may still use them.
    WhenModal([&](QWidget* dialog) {
        Fill(dialog, "t", {{"a", "TEXT", ""}});
        WhenModal([](QWidget* form) {
            auto* editor = Find<QsciScintilla>(form, "edtSql");
            // The script is edited in the window: "[t]" becomes "[my table]" and "[a]" becomes "[a
            // "col"]". BitBtn1 then runs the edited text as it stands.
            editor->setText(editor->text().replace("[t]", "[my table]").replace("[a]", "[a \"col\"]"));
            Find<QPushButton>(form, "BitBtn1")->click();
        });
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    EXPECT_TRUE(ExecuteCreateTable(nullptr, &Provider));
    // The message names the table typed in the dialog, "t", though the script made "my table".
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Table t created."});
    EXPECT_FALSE(TableExists("t"));
    ASSERT_TRUE(TableExists("my table"));
    EXPECT_EQ(Provider.GetDictionary()->GetTableInfo("", "my table")->FieldNames, TStringList{"a \"col\""});
}

TEST_F(CreateTableDbTest, FailingIndexLeavesNoTable)
{
    bool stillOpen = false;
    WhenModal([&](QWidget* dialog) {
        Fill(dialog, "books", {{"id", "INTEGER", "", false, true}, {"title", "TEXT", ""}},
             {{"ix", "nosuch", "UNIQUE"}});
        // The run fails on the index over a column that does not exist, and the window stays open;
        // BitBtn2 then cancels it. Back in the dialog, OK leaves it open, and CancelBtn ends
        // ExecuteCreateTable with false.
        WhenModal([this](QWidget* form) {
            Find<QPushButton>(form, "BitBtn1")->click();
            EXPECT_TRUE(form->isVisible());
            Find<QPushButton>(form, "BitBtn2")->click();
        });
        Find<QPushButton>(dialog, "OKBtn")->click();
        stillOpen = dialog->isVisible();
        Find<QPushButton>(dialog, "CancelBtn")->click();
    });
    EXPECT_FALSE(ExecuteCreateTable(nullptr, &Provider));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(Services.Messages.size(), 1u);
    const std::string& message = Services.Messages[0];
    // The one error message holds both the unknown column and the failing statement.
    EXPECT_NE(message.find("nosuch"), std::string::npos) << message;
    EXPECT_NE(message.find("Failed statement: create unique index [ix_books] on [books] ([nosuch]);"),
              std::string::npos)
        << message;
    // The table created before the failing index is not there, and no transaction is left open.
    EXPECT_FALSE(TableExists("books"));
    EXPECT_FALSE(Connection.InTransaction());
}

TEST_F(CreateTableDbTest, ViewTableStructIsReadOnly)
{
    // A key over two columns (a, d), a unique constraint on b and a plain index on c, to check how
    // each kind is shown.
    Run("create table parts (a integer, b text default 'abc' unique, c blob, d real not null, primary key (a, d));"
        "create index ic on parts (c)");
    bool checked = false;
    WhenModal([&](QWidget* dialog) {
        checked = true;
        EXPECT_EQ(Find<QLineEdit>(dialog, "edtTableName")->text(), "parts");
        // In the viewer nothing can be changed: the name and the type mode are disabled, the row
        // buttons and Cancel are hidden, the grids have no edit triggers and the key boxes cannot
        // be ticked.
        EXPECT_FALSE(Find<QLineEdit>(dialog, "edtTableName")->isEnabled());
        EXPECT_FALSE(Find<QComboBox>(dialog, "cbbFieldTypeMode")->isEnabled());
        for (const char* name : {"btnInsertColumn", "btnDeleteColumn", "btnInsertIndex", "btnDeleteIndex"})
            EXPECT_FALSE(Find<QToolButton>(dialog, name)->isVisible()) << name;
        EXPECT_FALSE(Find<QPushButton>(dialog, "CancelBtn")->isVisible());
        auto* grid = Find<QTableWidget>(dialog, "grdColumns");
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        ASSERT_EQ(grid->rowCount(), 4);
        const QStringList names = {"a", "b", "c", "d"};
        const bool keys[] = {true, false, false, true};
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(Text(grid, row, 0), names[row]);
            // Both columns of the two-column key show as ticked keys.
            EXPECT_EQ(Ticked(grid, row, 4), keys[row]) << row;
            EXPECT_FALSE(grid->item(row, 4)->flags() & Qt::ItemIsUserCheckable);
        }
        // Only d is ticked Not Null, and b's default shows with "abc" in it.
        EXPECT_TRUE(Ticked(grid, 3, 3));
        EXPECT_FALSE(Ticked(grid, 1, 3));
        EXPECT_TRUE(Text(grid, 1, 2).contains("abc"));
        EXPECT_EQ(Text(grid, 2, 1), "blob");
        auto* indexes = Find<QTableWidget>(dialog, "grdIndexes");
        EXPECT_EQ(indexes->editTriggers(), QAbstractItemView::NoEditTriggers);
        bool uniqueB = false, plainC = false;
        // SQLite makes its own index for the unique constraint on b, so that row is found by its
        // columns and type rather than by a name.
        for (int row = 0; row < indexes->rowCount(); ++row) {
            uniqueB = uniqueB || (Text(indexes, row, 1) == "b" && Text(indexes, row, 2) == "UNIQUE");
            plainC = plainC || (Text(indexes, row, 0) == "ic" && Text(indexes, row, 1) == "c" &&
                                Text(indexes, row, 2) == "NON_UNIQUE");
        }
        EXPECT_TRUE(uniqueB);
        EXPECT_TRUE(plainC);
        ChooseView(dialog, 1);
        const std::string sql = SqlShown(dialog);
        EXPECT_EQ(sql.rfind("create table [parts] (", 0), 0u) << sql;
        // The two-column key appears as one named constraint that lists both columns.
        EXPECT_NE(sql.find("CONSTRAINT [pk_parts] PRIMARY KEY([a],[d])"), std::string::npos) << sql;
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    ShowTableStruct(nullptr, &Provider, "parts");
    EXPECT_TRUE(checked);

    // The viewer shows the table's own names, blanks and quotes included.
    Run("create table [my \"t\"] ([a col] text, b blob)");
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(Find<QLineEdit>(dialog, "edtTableName")->text(), "my \"t\"");
        EXPECT_EQ(Text(Find<QTableWidget>(dialog, "grdColumns"), 0, 0), "a col");
        ChooseView(dialog, 1);
        // The names show as SQLite stores them, set in square brackets with the inner quotes kept.
        EXPECT_EQ(SqlShown(dialog), "create table [my \"t\"] (" + NL + "[a col] text," + NL + "[b] blob" + NL + ");");
        dialog->close();
    });
    ShowTableStruct(nullptr, &Provider, "my \"t\"");
    EXPECT_TRUE(Services.Messages.empty());
    // A null provider throws instead of opening a window.
    EXPECT_THROW(ShowTableStruct(nullptr, nullptr, "parts"), std::runtime_error);
}

// Every column of the design grid is at least as wide as its header needs
// for its whole title ("Primary Key" was cut).
TEST_F(CreateTableDlgTest, ColumnTitlesFitTheirColumns)
{
    // sectionSizeHint is the width the header needs for its whole title, so each column must be at
    // least that wide.
    auto* columns = Find<QTableWidget>(&Dialog, "grdColumns");
    for (int col = 0; col < columns->columnCount(); ++col)
        EXPECT_GE(columns->columnWidth(col), columns->horizontalHeader()->sectionSizeHint(col))
            << columns->horizontalHeaderItem(col)->text().toStdString();
}

TEST(CreateTableDlgWidth, EveryColumnIsInSightAtTheFirstSize)
{
    // A larger font than the offscreen default, as on a desktop with the
    // DejaVu fonts, where "Auto Increament" sat behind the sideways scroll.
    const QFont before = QApplication::font();
    QFont large = before;
    // The application font is made half again as large before the dialog is built, so the dialog's
    // first layout uses the larger text.
    large.setPointSizeF(before.pointSizeF() * 1.5);
    QApplication::setFont(large);
    TFakeUserServices services;
    TCreateTableDlg dialog;
    dialog.show();
    QCoreApplication::processEvents();
    auto* columns = Find<QTableWidget>(&dialog, "grdColumns");
    int total = 0;
    for (int col = 0; col < columns->columnCount(); ++col)
        total += columns->columnWidth(col);
    // All column widths together must fit in the viewport, so no sideways scrolling is needed to
    // reach the last column.
    EXPECT_GE(columns->viewport()->width(), total);
    // The font is put back because every later test in the process shares it; a failed EXPECT
    // above does not return early, so this line always runs.
    QApplication::setFont(before);
}
