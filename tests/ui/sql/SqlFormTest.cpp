#include "DbObjectsTestSupport.h"
#include "DbTestSupport.h"
#include "ui/common/FakeUserServices.h"

#include "db/UDBObjectProvider.h"
#include "platform/sqlite/UDbWorker.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/fieldeditor/UFieldEditForm.h"
#include "ui/fieldeditor/UFieldEditor.h"
#include "ui/sql/USqlDataSet.h"
#include "ui/sql/USqlForm.h"

#define slots Q_SLOTS
#define signals Q_SIGNALS
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAccessible>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <regex>
#include <thread>

namespace {

struct TEditorCall {
    TCellEditorKind Kind;
    std::string Field;
    bool ReadOnly;
};

class SqlFormTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Run("BEGIN; CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20), data BLOB, code BINARY(4));"
            "INSERT INTO t VALUES(1, 'one', x'0102', x'AABBCCDD'), (2, 'two', NULL, NULL), (3, 'three', x'03', NULL);"
            "CREATE TABLE c(x INTEGER); COMMIT;");
        Form = std::make_unique<TSqlForm>(&Provider);
        // The field editor's stand-in: records the call and, when writable,
        // puts NewValue into the field.
        Form->SetCellEditor([this](TCellEditorKind kind, TRecordCursor& cursor, int field, bool readOnly, QWidget*) {
            Calls.push_back({kind, cursor.GetFieldName(field), readOnly});
            if (readOnly || NewValue.isNull())
                return false;
            cursor.SetValue(field, NewValue);
            return true;
        });
        Form->show();
    }

    void RunText(const std::string& text)
    {
        Form->SetSqlText(text);
        RunNow();
    }

    // Runs the text as Run does and waits for the run's end.
    void RunNow(TSqlForm* form = nullptr)
    {
        form = form ? form : Form.get();
        form->actRunSqlExecute();
        WaitIdle(form);
    }

    // Waits until the window's work on the worker (a run, the reading of
    // the rows) has ended.
    void WaitIdle(TSqlForm* form = nullptr)
    {
        form = form ? form : Form.get();
        ASSERT_TRUE(ProcessEventsUntil([form] { return !form->IsWorking(); }));
    }

    bool GridShown() { return Form->findChild<QWidget*>("pnlGrid")->isVisible(); }
    bool InfoShown() { return Form->findChild<QWidget*>("pnlInfo")->isVisible(); }
    QString Info() { return Form->findChild<QTextEdit*>("memInfo")->toPlainText(); }
    bool InfoIsRed()
    {
        auto* memo = Form->findChild<QTextEdit*>("memInfo");
        QTextCursor cursor(memo->document());
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat().foreground().color() == QColor(Qt::red);
    }
    QTableView* Grid() { return Form->findChild<QTableView*>("grdData"); }
    void Trigger(const char* name) { Form->findChild<QAction*>(name)->trigger(); }

    TFakeUserServices Services;
    TConnectionDBObjects Provider{&Connection, "SQLite", TConnectionDBObjects::ConnectionOnly};
    std::unique_ptr<TSqlForm> Form;
    std::vector<TEditorCall> Calls;
    QByteArray NewValue;
};

TEST_F(SqlFormTest, HasTheControlsOfTheWindow)
{
    for (const char* name : {"ToolBar2", "tbLoad", "tbSave", "tbClear", "tbRun", "edtSql", "Splitter2", "pnlGrid",
                             "ToolBar1", "grdData", "pnlInfo", "memInfo", "SqlStatusBar", "pmGrid"})
        EXPECT_NE(Form->findChild<QObject*>(name), nullptr) << name;
    auto* run = Form->findChild<QAction*>("actRunSql");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text(), "Run");
    EXPECT_EQ(run->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)}));
    EXPECT_EQ(Form->findChild<QAction*>("actClear")->text(), "Clear");
    Form->SetSqlText("select 1");
    Form->findChild<QAction*>("EditSelectAll1")->trigger();
    Form->findChild<QAction*>("EditDelete1")->trigger();
    EXPECT_EQ(Form->GetSqlText(), "");
    Form->findChild<QAction*>("EditUndo1")->trigger();
    EXPECT_EQ(Form->GetSqlText(), "select 1");
    EXPECT_EQ(Form->findChild<QsciScintilla*>("edtSql")->marginWidth(0), 57);
    EXPECT_TRUE(GridShown());
    EXPECT_FALSE(InfoShown());
}

TEST_F(SqlFormTest, QueriesAndScriptsFollowTheRunRule)
{
    struct TCase {
        const char* Text;
        bool Grid;
        int Records;             // -1: not opened
        const char* QueryText;  // the grid's statement
    };
    const TCase cases[] = {
        {"  SELECT * FROM t;", true, 3, "SELECT * FROM t"},
        {"select 1; select 2 as two", true, 1, "select 2 as two"},
        {"with a as (select 1) select * from a", true, 1, "with a as (select 1) select * from a"},
        {"pragma table_info(t)", true, 4, "pragma table_info(t)"},
        {"-- note\nselect name from t where id > 1", true, 2, "select name from t where id > 1"},
        {"delete from c", false, -1, ""},
        {"selectx", false, -1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        RunText(c.Text);
        EXPECT_EQ(GridShown(), c.Grid);
        EXPECT_EQ(InfoShown(), !c.Grid);
        TSqlDataSet* dataSet = Form->GetDataSet();
        EXPECT_EQ(dataSet->IsOpen(), c.Records >= 0);
        if (c.Records >= 0) {
            EXPECT_EQ(dataSet->GetRecordCount(), c.Records);
            EXPECT_EQ(dataSet->GetSql(), c.QueryText);
            const std::string status = Form->GetStatusText().toStdString();
            EXPECT_TRUE(std::regex_match(status, std::regex(std::to_string(c.Records) + R"( records, \d+\.\d{3} seconds\.)")))
                << status;
        }
    }
    // "delete from c": the time alone; "selectx": a query that fails, in red.
    RunText("delete from c");
    EXPECT_TRUE(std::regex_match(Info().toStdString(), std::regex(R"(\d+(\.\d+)? seconds\. )"))) << Info().toStdString();
    EXPECT_FALSE(InfoIsRed());
    RunText("select * from nosuch");
    EXPECT_TRUE(Info().contains("no such table: nosuch"));
    EXPECT_TRUE(InfoIsRed());
    EXPECT_FALSE(Form->GetDataSet()->IsOpen());
    EXPECT_TRUE(Form->GetStatusText().isEmpty());
}

// Names with a "$" inside run as written, one statement at a time and in a
// script; they are no parameters.
TEST_F(SqlFormTest, DollarNamesRunAsWritten)
{
    for (const char* text : {"create table p(price$usd integer)", "insert into p values (7)",
                             "insert into p values (8); insert into p select price$usd + 1 from p where price$usd = 8"}) {
        SCOPED_TRACE(text);
        RunText(text);
        EXPECT_FALSE(InfoIsRed()) << Info().toStdString();
    }
    for (const char* text : {"select price$usd from p order by 1", "select 1 as a$b; select price$usd from p order by 1"}) {
        SCOPED_TRACE(text);
        RunText(text);
        ASSERT_TRUE(GridShown()) << Info().toStdString();
        EXPECT_EQ(Form->GetDataSet()->GetRecordCount(), 3);
        EXPECT_EQ(Grid()->model()->headerData(0, Qt::Horizontal).toString(), "price$usd");
        EXPECT_EQ(Grid()->model()->index(2, 0).data().toString(), "9");
    }
    RunText("select 1 as a$b");
    ASSERT_TRUE(GridShown()) << Info().toStdString();
    EXPECT_EQ(Grid()->model()->headerData(0, Qt::Horizontal).toString(), "a$b");
}

TEST_F(SqlFormTest, ScriptStopsAtTheFirstErrorAndRunsRowsOnce)
{
    RunText("insert into c values(1); bad sql; insert into c values(3);");
    EXPECT_EQ(Scalar("select group_concat(x) from c"), "1");
    EXPECT_TRUE(InfoShown());
    EXPECT_TRUE(Info().contains("syntax error"));
    EXPECT_TRUE(InfoIsRed());

    // A script whose last statement returns rows: each statement runs once.
    RunText("insert into c values(10); insert into c values(11) returning x");
    EXPECT_EQ(Scalar("select count(*) from c"), "3");
    EXPECT_TRUE(GridShown());
    EXPECT_EQ(Form->GetDataSet()->GetRecordCount(), 1);
    EXPECT_EQ(Form->GetDataSet()->GetDisplayText(0, 0).toStdString(), "11");
    RunText("insert into c values(12); select count(*) from c");
    EXPECT_EQ(Form->GetDataSet()->GetDisplayText(0, 0).toStdString(), "4");
    EXPECT_EQ(Scalar("select count(*) from c"), "4");
}

TEST_F(SqlFormTest, SelectionRunsInsteadOfTheWholeText)
{
    Form->SetSqlText("delete from t;\nselect name from t where id = 2");
    auto* editor = Form->findChild<QsciScintilla*>("edtSql");
    editor->setSelection(1, 0, 1, editor->lineLength(1));
    RunNow();
    EXPECT_EQ(Scalar("select count(*) from t"), "3");
    ASSERT_TRUE(Form->GetDataSet()->IsOpen());
    EXPECT_EQ(Form->GetDataSet()->GetDisplayText(0, 0).toStdString(), "two");

    editor->setSelection(0, 0, 0, 14);
    RunNow();
    EXPECT_TRUE(InfoShown());
    EXPECT_EQ(Scalar("select count(*) from t"), "0");
}

TEST_F(SqlFormTest, CellButtonsAndEditCellOpenTheFieldEditor)
{
    RunText("select * from t");
    QTableView* grid = Grid();
    // "Edit Cell" only for a text column.
    auto* editCell = Form->findChild<QAction*>("mniEditCell");
    auto* menu = Form->findChild<QMenu*>("pmGrid");
    grid->setCurrentIndex(Form->GetDataSet()->index(0, 1));
    Q_EMIT grid->customContextMenuRequested(grid->visualRect(grid->currentIndex()).center());
    EXPECT_TRUE(editCell->isVisible());
    menu->close();
    grid->setCurrentIndex(Form->GetDataSet()->index(0, 0));
    Q_EMIT grid->customContextMenuRequested(grid->visualRect(grid->currentIndex()).center());
    EXPECT_FALSE(editCell->isVisible());
    menu->close();

    EXPECT_TRUE(Form->GetDataSet()->IsButtonField(2));
    EXPECT_TRUE(Form->GetDataSet()->IsButtonField(3));
    EXPECT_FALSE(Form->GetDataSet()->IsButtonField(1));

    // A BLOB cell of the second row: the editor writes, Post stores.
    NewValue = QByteArray::fromHex("DEADBEEF");
    grid->setCurrentIndex(Form->GetDataSet()->index(1, 2));
    Form->EditBlobCell();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Kind, TCellEditorKind::Blob);
    EXPECT_EQ(Calls[0].Field, "data");
    EXPECT_FALSE(Calls[0].ReadOnly);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(Form->HasPendingEdits());
    Trigger("nbPost");
    EXPECT_FALSE(Form->HasPendingEdits());
    EXPECT_EQ(Scalar("select hex(data) from t where id = 2"), "DEADBEEF");

    // A text cell through "Edit Cell", posted by moving to another row.
    NewValue = "uno";
    grid->setCurrentIndex(Form->GetDataSet()->index(0, 1));
    Form->EditStringCell();
    EXPECT_EQ(Calls.back().Kind, TCellEditorKind::String);
    grid->setCurrentIndex(Form->GetDataSet()->index(2, 1));
    EXPECT_EQ(Scalar("select name from t where id = 1"), "uno");
    EXPECT_EQ(Form->GetDataSet()->GetCurrentRow(), 2);

    // A mouse click on a bytes cell's button.
    NewValue = QByteArray();
    const QPoint at = grid->visualRect(Form->GetDataSet()->index(0, 3)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &click);
    }
    QApplication::processEvents();
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_EQ(Calls.back().Kind, TCellEditorKind::Binary);
    EXPECT_EQ(Calls.back().Field, "code");
    EXPECT_EQ(Form->GetDataSet()->GetCurrentRow(), 0);
}

TEST_F(SqlFormTest, TextTypedOverTheWholeSelectionRunsWhole)
{
    // Select all, then type a new statement over it: the selection is gone,
    // so the whole new text runs (not an empty selection).
    auto* editor = Form->findChild<QsciScintilla*>("edtSql");
    Form->SetSqlText("select 1");
    editor->setFocus();
    editor->selectAll(true);
    ASSERT_TRUE(editor->hasSelectedText());
    for (const QChar c : QString("select * from nosuch")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    ASSERT_EQ(Form->GetSqlText(), "select * from nosuch");
    RunNow();
    EXPECT_TRUE(Info().contains("no such table: nosuch")) << Info().toStdString();
    EXPECT_TRUE(InfoIsRed());
}

TEST_F(SqlFormTest, TheGridKeepsTheKeyboardFocusAcrossTheFieldEditor)
{
    RunText("select * from t");
    QTableView* grid = Grid();
    Form->activateWindow();
    QApplication::setActiveWindow(Form.get());
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    grid->setCurrentIndex(Form->GetDataSet()->index(0, 2));
    bool gridOffMeanwhile = false;
    Form->SetCellEditor([&](TCellEditorKind, TRecordCursor&, int, bool, QWidget*) {
        gridOffMeanwhile = !grid->isEnabled();
        return false;
    });
    Form->EditBlobCell();
    EXPECT_TRUE(gridOffMeanwhile);
    EXPECT_TRUE(grid->isEnabled());
    // The next key goes to the grid, not to the page's tab or the SQL text.
    EXPECT_TRUE(grid->hasFocus());
}

// The keys a keyboard user has: from the SQL text to the result and back,
// Tab out of the grid, Enter on a large-object cell, the navigator's buttons.
TEST_F(SqlFormTest, TheKeyboardReachesTheResultAndComesBack)
{
    auto* editor = Form->findChild<QsciScintilla*>("edtSql");
    QTableView* grid = Grid();
    QApplication::setActiveWindow(Form.get());
    const auto press = [](QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent override(QEvent::ShortcutOverride, key, mods);
        QApplication::sendEvent(target, &override);
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &event);
    };
    RunText("select * from t");
    EXPECT_TRUE(editor->hasFocus());
    struct TKeyCase {
        int ToResult;
        Qt::KeyboardModifiers ToResultMods;
        int Back;
        Qt::KeyboardModifiers BackMods;
    };
    const TKeyCase cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_F6, Qt::NoModifier, Qt::Key_F6, Qt::ShiftModifier},
    };
    for (const TKeyCase& keys : cases) {
        editor->setFocus();
        Form->SetSqlText("select * from t");
        press(editor, keys.ToResult, keys.ToResultMods);
        EXPECT_TRUE(grid->hasFocus()) << keys.ToResult;
        EXPECT_TRUE(grid->currentIndex().isValid());
        EXPECT_EQ(Form->GetSqlText(), "select * from t");
        press(grid, keys.Back, keys.BackMods);
        EXPECT_TRUE(editor->hasFocus()) << keys.Back;
        EXPECT_EQ(Form->GetSqlText(), "select * from t");
    }
    // Tab in the grid leaves it; the arrow keys stay between its cells.
    EXPECT_FALSE(grid->tabKeyNavigation());
    // Enter on a large-object cell opens the field editor as Space does.
    grid->setFocus();
    grid->setCurrentIndex(Form->GetDataSet()->index(0, 2));
    press(grid, Qt::Key_Return);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Field, "data");
    press(grid, Qt::Key_Space);
    EXPECT_EQ(Calls.size(), 2u);
    // Enter on a text cell opens nothing.
    grid->setCurrentIndex(Form->GetDataSet()->index(0, 1));
    press(grid, Qt::Key_Return);
    EXPECT_EQ(Calls.size(), 2u);
    // The navigator's buttons are reached by Tab and named by their hints.
    auto* bar = Form->findChild<QToolBar*>("ToolBar1");
    QWidget* post = bar->widgetForAction(Form->findChild<QAction*>("nbPost"));
    EXPECT_TRUE(post->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(post->accessibleName(), "Post edit");
    // After a script the messages take the result's place.
    RunText("delete from c");
    editor->setFocus();
    press(editor, Qt::Key_F6);
    EXPECT_TRUE(Form->findChild<QTextEdit*>("memInfo")->hasFocus());
    EXPECT_FALSE(editor->toolTip().isEmpty());
}

// A run tells a screen reader its result, its error or its stop without
// moving the focus from the SQL text; the messages are read line by line
// with a caret the keys move, from their first line.
TEST_F(SqlFormTest, ARunIsAnnouncedAndItsMessagesReadFromTheirFirstLine)
{
    auto* messages = Form->findChild<QTextEdit*>("memInfo");
    EXPECT_TRUE(messages->isReadOnly());
    EXPECT_TRUE(messages->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    const struct {
        const char* Text;
        const char* Said;  // a regular expression
    } cases[] = {
        {"select * from t", R"(3 records, \d+\.\d{3} seconds\.)"},
        {"delete from c", R"(\d+(\.\d+)? seconds\.)"},
        {"select * from nosuch", R"(.*no such table: nosuch)"},
        {"insert into c values(1);\nbad sql;\ninsert into c values(2);", R"(.*syntax error)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ClearAnnouncement(Form.get());
        RunText(c.Text);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !AnnouncedText(Form.get()).isEmpty(); }, 3000));
        const std::string said = AnnouncedText(Form.get()).toStdString();
        EXPECT_TRUE(std::regex_match(said, std::regex(c.Said))) << said;
        EXPECT_EQ(messages->textCursor().position(), 0);
    }
    // Down goes from the error to the line below it.
    messages->setFocus();
    QTest::keyClick(messages, Qt::Key_Down);
    EXPECT_EQ(messages->textCursor().blockNumber(), 1);
    QTest::keyClick(messages, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(messages->textCursor().position(), 0);
}

TEST_F(SqlFormTest, ReadOnlyResultOpensTheEditorReadOnly)
{
    RunText("select name, data from t");
    EXPECT_FALSE(Form->GetDataSet()->CanModify());
    Grid()->setCurrentIndex(Form->GetDataSet()->index(0, 1));
    NewValue = "x";
    Form->EditBlobCell();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Calls[0].ReadOnly);
    EXPECT_FALSE(Form->HasPendingEdits());
}

TEST_F(SqlFormTest, FailedPostIsShownAndKeepsTheRowModified)
{
    RunText("select * from t");
    TSqlDataSet* dataSet = Form->GetDataSet();
    ASSERT_TRUE(dataSet->setData(dataSet->index(0, 1), QString("mine")));
    Run("DELETE FROM t WHERE id = 1");
    Trigger("nbPost");
    ASSERT_EQ(Services.Messages.size(), 1u);
    EXPECT_NE(Services.Messages[0].find("no row of \"t\""), std::string::npos);
    EXPECT_TRUE(Form->GetStatusText().contains("no row of \"t\""));
    EXPECT_TRUE(Info().contains("no row of \"t\""));
    EXPECT_TRUE(Form->HasPendingEdits());
    EXPECT_EQ(dataSet->GetDisplayText(0, 1).toStdString(), "mine");
    // Moving away fails the same way; the row stays current.
    Grid()->setCurrentIndex(dataSet->index(2, 1));
    EXPECT_EQ(dataSet->GetCurrentRow(), 0);
    EXPECT_TRUE(Form->HasPendingEdits());

    // Closing asks first: Cancel keeps the page, No drops the edits.
    Services.Answers = {mbCancel};
    EXPECT_FALSE(Form->QueryClose());
    EXPECT_TRUE(Form->HasPendingEdits());
    Services.Answers = {mbNo};
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->HasPendingEdits());
    EXPECT_FALSE(dataSet->IsOpen());
}

TEST_F(SqlFormTest, NavigatorInsertsAndDeletesWithConfirmation)
{
    RunText("select id, name from t");
    TSqlDataSet* dataSet = Form->GetDataSet();
    // A new row left without a value is dropped.
    Grid()->setCurrentIndex(dataSet->index(1, 1));
    Trigger("nbInsert");
    EXPECT_EQ(dataSet->rowCount(), 4);
    Grid()->setCurrentIndex(dataSet->index(2, 1));
    EXPECT_EQ(dataSet->rowCount(), 3);
    EXPECT_EQ(dataSet->GetState(), TRecordState::Browse);
    EXPECT_EQ(Scalar("select count(*) from t"), "3");
    EXPECT_EQ(dataSet->GetCurrentRow(), 1);

    Grid()->setCurrentIndex(dataSet->index(0, 1));
    Trigger("nbInsert");
    ASSERT_TRUE(dataSet->setData(dataSet->index(0, 1), QString("new")));
    Trigger("nbPost");
    EXPECT_EQ(Scalar("select count(*) from t where name = 'new'"), "1");
    Services.Answers = {mbCancel};
    Trigger("nbDelete");
    EXPECT_EQ(Scalar("select count(*) from t"), "4");
    Services.Answers = {mbOK};
    Trigger("nbDelete");
    EXPECT_EQ(Services.Questions.back(), "Delete record?");
    EXPECT_EQ(Scalar("select count(*) from t"), "3");
    Trigger("nbLast");
    EXPECT_EQ(dataSet->GetCurrentRow(), 2);
    // Refresh runs the statement again (on the worker, as Run does).
    Run("insert into t(name) values('four')");
    Trigger("nbRefresh");
    WaitIdle();
    EXPECT_EQ(dataSet->rowCount(), 4);
    EXPECT_TRUE(Form->GetStatusText().startsWith("4 records, ")) << Form->GetStatusText().toStdString();
}

// Used from the keyboard, a navigator button that disables itself (Insert,
// Post) gives the focus back to the grid's row, not to the next button, and
// the result is said; a button that stays usable keeps the focus.
TEST_F(SqlFormTest, TheNavigatorGivesTheFocusBackToTheGridAndSaysTheResult)
{
    RunText("select id, name from t");
    TSqlDataSet* dataSet = Form->GetDataSet();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    auto* bar = Form->findChild<QToolBar*>("ToolBar1");
    const auto button = [&](const char* name) { return bar->widgetForAction(Form->findChild<QAction*>(name)); };
    const auto press = [&](const char* name) {
        QWidget* pressed = button(name);
        pressed->setFocus(Qt::TabFocusReason);
        ClearAnnouncement(Form.get());
        QTest::keyClick(pressed, Qt::Key_Space);
    };
    const auto said = [this] {
        (void)QTest::qWaitFor([this] { return !AnnouncedText(Form.get()).isEmpty(); }, 2000);
        return AnnouncedText(Form.get()).toStdString();
    };
    EXPECT_EQ(said().rfind("3 records", 0), 0u);
    Grid()->setCurrentIndex(dataSet->index(1, 1));
    press("nbInsert");
    EXPECT_EQ(dataSet->GetState(), TRecordState::Insert);
    EXPECT_TRUE(Grid()->hasFocus());
    EXPECT_EQ(Grid()->currentIndex().row(), dataSet->GetCurrentRow());
    EXPECT_EQ(said(), "New record.");
    ASSERT_TRUE(dataSet->setData(Grid()->currentIndex().siblingAtColumn(1), QString("four")));
    press("nbPost");
    EXPECT_EQ(Scalar("select count(*) from t where name = 'four'"), "1");
    EXPECT_TRUE(Grid()->hasFocus());
    EXPECT_EQ(said(), "Record posted.");
    // Next stays usable: the focus stays on it. Last disables itself.
    Grid()->setCurrentIndex(dataSet->index(0, 1));
    press("nbNext");
    EXPECT_TRUE(button("nbNext")->hasFocus());
    press("nbLast");
    EXPECT_TRUE(Grid()->hasFocus());
    EXPECT_EQ(Grid()->currentIndex().row(), dataSet->rowCount() - 1);
    // A click leaves the focus where it was.
    Form->findChild<QsciScintilla*>("edtSql")->setFocus();
    Form->findChild<QAction*>("nbFirst")->trigger();
    EXPECT_TRUE(Form->findChild<QsciScintilla*>("edtSql")->hasFocus());
}

TEST_F(SqlFormTest, LoadsAndSavesSqlFilesAndChangesTheGridFont)
{
    const std::string file = Dir.File("q.sql");
    WriteWholeFile(file, "select 1;\r\nselect 2;\r\n");
    Services.Files = {file};
    Form->tbLoadClick();
    EXPECT_EQ(Form->GetSqlText(), "select 1;\nselect 2;\n");
    EXPECT_EQ(Services.Filters.back(), "Sql file (*.sql)|*.sql");
    const std::string saved = Dir.File("saved.sql");
    Services.Files = {saved};
    Form->SetSqlText("select 3;");
    Form->tbSaveClick();
    EXPECT_EQ(ReadWholeFile(saved), "select 3;\n");
    Form->actClearExecute();
    EXPECT_EQ(Form->GetSqlText(), "");

    Form->SetFontChooser([](QFont& font) {
        font.setPointSize(17);
        return true;
    });
    Form->Font1Click();
    EXPECT_EQ(Grid()->font().pointSize(), 17);
}

TEST_F(SqlFormTest, NumericColumnsShowTheirValuesOnOneLine)
{
    QFont font = Grid()->font();
    font.setPointSize(16);
    Grid()->setFont(font);
    RunText("select 1.0 / 7 as r, 123456789.0 / 7 as big, id, name from t");
    QTableView* grid = Grid();
    EXPECT_FALSE(grid->wordWrap());
    const QFontMetrics metrics(grid->font());
    for (int column : {0, 1, 2}) {
        const QString shown = Form->GetDataSet()->GetDisplayText(0, column);
        EXPECT_GE(grid->columnWidth(column), metrics.horizontalAdvance(shown)) << shown.toStdString();
    }
}

TEST_F(SqlFormTest, ReplacedTextStartsAtItsFirstCharacter)
{
    auto* editor = Form->findChild<QsciScintilla*>("edtSql");
    const std::string longLine = "select '" + std::string(600, 'x') + "' as wide";
    const std::string file = Dir.File("wide.sql");
    WriteWholeFile(file, "select '" + std::string(700, 'y') + "' as other");
    const struct {
        const char* How;
        std::function<void()> Replace;
    } cases[] = {
        {"SetSqlText", [&] { Form->SetSqlText("select '" + std::string(500, 'z') + "'"); }},
        {"Open",
         [&] {
             Services.Files = {file};
             Form->tbLoadClick();
         }},
    };
    for (const auto& c : cases) {
        Form->SetSqlText(longLine);
        editor->setCursorPosition(0, static_cast<int>(longLine.size()));
        editor->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 2000UL);
        ASSERT_GT(editor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0) << c.How;
        c.Replace();
        EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0) << c.How;
        int line = -1, index = -1;
        editor->getCursorPosition(&line, &index);
        EXPECT_EQ(index, 0) << c.How;
    }
}

TEST_F(SqlFormTest, EditCommandsActOnTheFocusedControl)
{
    RunText("select * from t");
    Form->activateWindow();
    QApplication::setActiveWindow(Form.get());
    QTableView* grid = Grid();
    TSqlDataSet* dataSet = Form->GetDataSet();
    QClipboard* clipboard = QApplication::clipboard();

    // The grid's current cell: copy, paste, undo, delete, cut.
    grid->setFocus();
    grid->setCurrentIndex(dataSet->index(0, 1));
    Trigger("EditCopy1");
    EXPECT_EQ(clipboard->text(), "one");
    clipboard->setText("uno");
    Trigger("EditPaste1");
    EXPECT_EQ(dataSet->GetDisplayText(0, 1), "uno");
    EXPECT_TRUE(Form->HasPendingEdits());
    Trigger("EditUndo1");
    EXPECT_FALSE(Form->HasPendingEdits());
    EXPECT_EQ(dataSet->GetDisplayText(0, 1), "one");
    Trigger("EditCut1");
    EXPECT_EQ(clipboard->text(), "one");
    EXPECT_EQ(dataSet->GetDisplayText(0, 1), "");
    Trigger("EditUndo1");
    grid->setCurrentIndex(dataSet->index(1, 1));
    Trigger("EditDelete1");
    EXPECT_EQ(dataSet->GetDisplayText(1, 1), "");
    Trigger("EditUndo1");
    EXPECT_EQ(Form->GetSqlText(), "select * from t");

    // The grid's cell editor.
    grid->setCurrentIndex(dataSet->index(2, 1));
    grid->edit(grid->currentIndex());
    auto* cellEditor = grid->findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr);
    cellEditor->setFocus();
    Trigger("EditSelectAll1");
    Trigger("EditCopy1");
    EXPECT_EQ(clipboard->text(), "three");
    Trigger("EditDelete1");
    EXPECT_EQ(cellEditor->text(), "");
    EXPECT_EQ(Form->GetSqlText(), "select * from t");

    // The read-only info text copies but does not change.
    Form->SetSqlText("delete from c");
    RunNow();
    auto* info = Form->findChild<QTextEdit*>("memInfo");
    const QString shown = info->toPlainText();
    info->setFocus();
    Trigger("EditSelectAll1");
    Trigger("EditDelete1");
    Trigger("EditCut1");
    EXPECT_EQ(info->toPlainText(), shown);
    EXPECT_EQ(clipboard->text(), shown);

    // The SQL text: Delete removes the character after the caret, as Del does.
    auto* editor = Form->findChild<QsciScintilla*>("edtSql");
    editor->setFocus();
    editor->setCursorPosition(0, 0);
    Trigger("EditDelete1");
    EXPECT_EQ(Form->GetSqlText(), "elete from c");
    Trigger("EditUndo1");
    EXPECT_EQ(Form->GetSqlText(), "delete from c");
}

TEST_F(SqlFormTest, TheWindowKeepsOneFieldEditorOfEachKind)
{
    // The window's own editors, not the test's stand-in.
    Form = std::make_unique<TSqlForm>(&Provider);
    Form->show();
    RunText("select * from t");
    std::vector<QWidget*> shownWindows;
    auto editAndResize = [&](int row, QSize size) {
        Grid()->setCurrentIndex(Form->GetDataSet()->index(row, 2));
        QTimer::singleShot(0, [&shownWindows, size] {
            QWidget* window = QApplication::activeModalWidget();
            shownWindows.push_back(window);
            if (!window)
                return;
            if (size.isValid())
                window->resize(size);
            window->close();
        });
        Form->EditBlobCell();
    };
    // A size the user gives (within the screen) is kept for the next value.
    editAndResize(0, QSize(760, 520));
    editAndResize(2, QSize());
    ASSERT_EQ(shownWindows.size(), 2u);
    ASSERT_NE(shownWindows[0], nullptr);
    EXPECT_EQ(shownWindows[0], shownWindows[1]);
    EXPECT_EQ(shownWindows[1]->size(), QSize(760, 520));
    EXPECT_EQ(shownWindows[0], Form->GetCellEditor(TCellEditorKind::Blob)->GetEditForm());
    EXPECT_EQ(shownWindows[0]->parentWidget(), Form.get());
    // Between uses the editors are unbound.
    for (TCellEditorKind kind : {TCellEditorKind::String, TCellEditorKind::Binary, TCellEditorKind::Blob}) {
        EXPECT_EQ(Form->GetCellEditor(kind)->GetCursor(), nullptr);
        EXPECT_EQ(Form->GetCellEditor(kind)->GetDataField(), "");
    }
}

TEST_F(SqlFormTest, TheGridFollowsTheRecordsOfTheFieldEditor)
{
    RunText("select * from t");
    QTableView* grid = Grid();
    TSqlDataSet* dataSet = Form->GetDataSet();
    grid->setCurrentIndex(dataSet->index(0, 2));
    std::vector<int> gridRowsMeanwhile;
    // The editor's Next twice, as the field editor's tool buttons do.
    Form->SetCellEditor([&](TCellEditorKind, TRecordCursor& cursor, int, bool, QWidget*) {
        for (int step = 0; step < 2; ++step) {
            cursor.MoveTo(cursor.GetCurrentRow() + 1);
            gridRowsMeanwhile.push_back(grid->currentIndex().row());
        }
        return false;
    });
    Form->EditBlobCell();
    EXPECT_EQ(gridRowsMeanwhile, (std::vector<int>{1, 2}));
    EXPECT_EQ(dataSet->GetCurrentRow(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->currentIndex().column(), 2);
}

// Watches the window's thread while work runs: Wait turns its event loop
// as the window's own loop does, notes the longest time one turn held the
// thread (the time waiting for events, and for a processor on a loaded
// machine, not counted), and runs OnTick about every 10 ms between turns,
// as a user's actions.
struct TThreadWatch {
    TThreadWatch() { Clock.start(); }
    void Wait(const std::function<bool()>& done)
    {
        qint64 lastTick = -10;
        while (!done() && Clock.elapsed() < 60000) {
            QElapsedTimer turn;
            turn.start();
            const double queued = ThreadRunQueueWaitMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double held = static_cast<double>(turn.nsecsElapsed()) / 1e6 - (ThreadRunQueueWaitMs() - queued);
            LongestGap = std::max(LongestGap, static_cast<qint64>(held));
            if (OnTick && Clock.elapsed() - lastTick >= 10) {
                lastTick = Clock.elapsed();
                OnTick(lastTick);
            }
            QThread::msleep(1);
        }
        EXPECT_TRUE(done());
    }
    QElapsedTimer Clock;
    qint64 LongestGap = 0;
    std::function<void(qint64)> OnTick;
};

// Walks the accessible tree below a window as a screen reader does (name,
// role, state and value of every object); returns the objects met.
int WalkAccessibleTree(QAccessibleInterface* face)
{
    if (!face)
        return 0;
    int objects = 1;
    (void)face->text(QAccessible::Name);
    (void)face->text(QAccessible::Value);
    (void)face->role();
    (void)face->state();
    for (int i = 0; i < face->childCount(); ++i)
        objects += WalkAccessibleTree(face->child(i));
    return objects;
}

class SqlFormLongResultTest : public SqlFormTest {
protected:
    void SetUp() override
    {
        SqlFormTest::SetUp();
        Run("CREATE TABLE many(n INTEGER); WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
            std::to_string(Rows) + ") INSERT INTO many SELECT n FROM k;");
        RunText("select n from many");
        ASSERT_LT(Form->GetDataSet()->rowCount(), Rows);
    }

    // ">|" and its end.
    void JumpToLast()
    {
        Trigger("nbLast");
        WaitIdle();
    }

    static constexpr int Rows = 20000;
    // About 50 us a row: a second to read them all.
    static constexpr const char* SlowRows = "select n, length(hex(zeroblob(20000 + (n & 0)))) as h from many";
};

// ">|" reads on the worker: the window shows at once that it reads, keeps
// answering and shows the rows arriving; Stop or Esc ends the reading at the
// rows read, which the status counts and the grid holds (nothing more is
// read by itself), and ">|" goes on from there.
TEST_F(SqlFormLongResultTest, JumpToTheLastRowKeepsTheWindowAnsweringAndCanBeStopped)
{
    TSqlDataSet* dataSet = Form->GetDataSet();
    RunText(SlowRows);
    Form->SetFetchSlice(20);
    int rowsMeanwhile = -1;
    bool stopEnabled = false;
    bool gridEnabled = false;
    TThreadWatch watch;
    watch.OnTick = [&](qint64 now) {
        if (now < 300 || rowsMeanwhile >= 0)
            return;
        rowsMeanwhile = dataSet->rowCount();
        stopEnabled = Form->findChild<QAction*>("actStopFetch")->isEnabled();
        gridEnabled = Grid()->isEnabled();
    };
    // The status bar shows the reading before the first row comes.
    QStringList messages;
    const QMetaObject::Connection watching =
        QObject::connect(Form->findChild<QStatusBar*>("SqlStatusBar"), &QStatusBar::messageChanged,
                         [&messages](const QString& message) { messages << message; });
    Trigger("nbLast");
    EXPECT_TRUE(Form->IsFetching());
    EXPECT_EQ(Form->GetStatusText(), QString("%1 records read. Press Esc to stop.").arg(dataSet->GetFetchedCount()));
    watch.Wait([this] { return !Form->IsWorking(); });
    QObject::disconnect(watching);
    EXPECT_LE(watch.LongestGap, 100);
    EXPECT_TRUE(stopEnabled);
    EXPECT_TRUE(gridEnabled);
    EXPECT_GT(rowsMeanwhile, 200);
    EXPECT_LT(rowsMeanwhile, Rows);
    EXPECT_LE(messages.size(), 3 + watch.Clock.elapsed() / TSqlForm::StatusIntervalMs);
    EXPECT_EQ(dataSet->GetCurrentRow(), Rows - 1);
    EXPECT_EQ(Grid()->currentIndex().row(), Rows - 1);
    EXPECT_FALSE(Form->findChild<QAction*>("actStopFetch")->isEnabled());
    EXPECT_TRUE(std::regex_match(Form->GetStatusText().toStdString(), std::regex(R"(20000 records, .*)")))
        << Form->GetStatusText().toStdString();

    // Stop, Esc in the grid (clicks and other keys wait meanwhile): the
    // reading ends at the rows read; the status counts the rows the grid
    // holds, also after the grid has been scrolled to its end.
    const std::function<void()> stops[] = {
        [this] { Form->findChild<QToolButton*>("tbStop")->click(); },
        [this] {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(Grid(), &down);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(Grid(), &escape);
        },
    };
    for (const auto& stop : stops) {
        RunText(SlowRows);
        Grid()->setFocus();
        TThreadWatch stopping;
        bool stopped = false;
        stopping.OnTick = [&](qint64 now) {
            if (!stopped && now >= 300) {
                stopped = true;
                stop();
            }
        };
        Trigger("nbLast");
        stopping.Wait([this] { return !Form->IsWorking(); });
        EXPECT_LE(stopping.LongestGap, 100);
        EXPECT_FALSE(dataSet->IsFetchedAll());
        const int held = dataSet->rowCount();
        EXPECT_GT(held, 200);
        EXPECT_LT(held, Rows);
        EXPECT_EQ(dataSet->GetCurrentRow(), held - 1);
        EXPECT_EQ(Grid()->currentIndex().row(), held - 1);
        Grid()->scrollToBottom();
        QApplication::processEvents();
        EXPECT_EQ(dataSet->rowCount(), held);
        EXPECT_EQ(Form->GetStatusText(), QString("%1 records read.").arg(held));
        EXPECT_TRUE(Form->findChild<QAction*>("nbLast")->isEnabled());
        EXPECT_TRUE(Grid()->isEnabled());
    }
    JumpToLast();
    EXPECT_EQ(dataSet->GetCurrentRow(), Rows - 1);
    EXPECT_EQ(Grid()->model()->data(dataSet->index(Rows - 1, 0)).toString(), QString::number(Rows));
}

// With the count known, ">|" and Ctrl+End read the last rows by position
// at once; the rows above are read when the grid shows them.
TEST_F(SqlFormLongResultTest, AKnownCountJumpsByPosition)
{
    TSqlDataSet* dataSet = Form->GetDataSet();
    dataSet->SetPositionalRows(1000);
    const QString status = Form->GetStatusText();
    JumpToLast();
    EXPECT_EQ(dataSet->GetCurrentRow(), Rows - 1);
    EXPECT_EQ(Grid()->currentIndex().row(), Rows - 1);
    EXPECT_LT(dataSet->GetFetchedCount(), Rows / 2);
    EXPECT_EQ(Form->GetStatusText(), status);
    EXPECT_FALSE(Form->findChild<QAction*>("nbLast")->isEnabled());
    const QModelIndex middle = dataSet->index(Rows / 2, 0);
    Grid()->scrollTo(middle);
    EXPECT_EQ(Grid()->model()->data(middle).toString().toStdString(), std::to_string(Rows / 2 + 1));

    RunText("select n from many");
    Form->GetDataSet()->SetPositionalRows(1000);
    Grid()->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(Grid(), &press);
    WaitIdle();
    EXPECT_EQ(Grid()->currentIndex().row(), Rows - 1);
    EXPECT_LT(Form->GetDataSet()->GetFetchedCount(), Rows / 2);
}

// The status bar gives the rows the grid holds: after a delete, an insert,
// and a jump that follows a stopped reading; and it tells when the file
// changed under rows not read yet.
TEST_F(SqlFormLongResultTest, TheStatusFollowsTheRecords)
{
    TSqlDataSet* dataSet = Form->GetDataSet();
    auto count = [this] { return Form->GetStatusText().section(' ', 0, 1).toStdString(); };
    RunText("select rowid, n from many");
    ASSERT_EQ(count(), "20000 records,");
    Grid()->setCurrentIndex(dataSet->index(1, 0));
    Services.Answers = {mbOK};
    Trigger("nbDelete");
    EXPECT_EQ(count(), "19999 records,");
    Trigger("nbInsert");
    ASSERT_TRUE(dataSet->setData(dataSet->index(1, 1), QString("7")));
    Trigger("nbPost");
    EXPECT_EQ(count(), "20000 records,");

    RunText(std::string(SlowRows) + " where n > 0");
    ClearAnnouncement(Form.get());
    QTimer::singleShot(200, [this] { Form->findChild<QAction*>("actStopFetch")->trigger(); });
    JumpToLast();
    ASSERT_EQ(Form->GetStatusText(), QString("%1 records read.").arg(dataSet->rowCount()));
    // A reader hears the status the reading ended with.
    EXPECT_TRUE(QTest::qWaitFor([this] { return AnnouncedText(Form.get()) == Form->GetStatusText(); }, 2000))
        << AnnouncedText(Form.get()).toStdString();
    dataSet->SetPositionalRows(1000);
    JumpToLast();
    EXPECT_EQ(dataSet->GetFetchedCount() < Rows, true);
    EXPECT_EQ(count(), "20000 records,");

    // Another program deletes rows; the grid shows the middle.
    TDbConnection other("SQLite");
    other.SetDatabase(DatabaseFile());
    other.Connect();
    dataSet->SetIdleReleaseMs(0);
    QApplication::processEvents();
    TDbScript script(&other);
    script.SetSql("DELETE FROM many WHERE n BETWEEN 100 AND 200");
    script.Execute();
    Grid()->scrollTo(dataSet->index(Rows / 2, 0));
    EXPECT_EQ(Grid()->model()->data(dataSet->index(Rows / 2, 0)).toString(), "");
    QApplication::processEvents();
    EXPECT_TRUE(Form->GetStatusText().contains("Refresh runs the statement again"))
        << Form->GetStatusText().toStdString();
}

TEST_F(SqlFormLongResultTest, CtrlEndReachesTheLastRowOfTheResult)
{
    Grid()->setFocus();
    Grid()->setCurrentIndex(Form->GetDataSet()->index(0, 0));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(Grid(), &press);
    WaitIdle();
    EXPECT_EQ(Form->GetDataSet()->GetCurrentRow(), Rows - 1);
    EXPECT_EQ(Grid()->currentIndex().row(), Rows - 1);
    // Closing while rows are read stops the reading and keeps the page.
    RunText(SlowRows);
    Trigger("nbLast");
    EXPECT_FALSE(Form->QueryClose());
    WaitIdle();
    EXPECT_FALSE(Form->GetDataSet()->IsFetchedAll());
}

// ">|" on a result whose rows come slowly (a row after a long step): the
// window answers meanwhile, Stop ends the step, and the status counts the
// rows the grid holds; ">|" runs the statement again from where it was and
// reads to the end, each row once.
TEST_F(SqlFormLongResultTest, ASlowJumpIsStoppedInsideItsStep)
{
    Run("CREATE TABLE slow(id INTEGER PRIMARY KEY, x); WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
        "k WHERE i < 12000) INSERT INTO slow SELECT i, i * 2 FROM k;");
    // Rows 1 to 300 at once, then 6000 and 12000 after long steps.
    RunText("select id, x from slow where id <= 300 or (id % 6000) = length(hex(zeroblob(100000 + (id & 0)))) * 0");
    TSqlDataSet* dataSet = Form->GetDataSet();
    ASSERT_EQ(dataSet->rowCount(), 200);
    // Esc once the 300 rows are in the grid and no row has followed for
    // 0.2 s: inside the long step.
    qint64 stoppedAt = -1;
    qint64 quietSince = -1;
    TThreadWatch watch;
    watch.OnTick = [&](qint64 now) {
        if (stoppedAt >= 0 || dataSet->rowCount() < 300)
            return;
        if (quietSince < 0)
            quietSince = now;
        if (now - quietSince >= 200) {
            stoppedAt = now;
            QTest::keyClick(Form->findChild<QsciScintilla*>("edtSql"), Qt::Key_Escape);
        }
    };
    Form->SetFetchSlice(20);
    Trigger("nbLast");
    watch.Wait([this] { return !Form->IsWorking(); });
    ASSERT_GE(stoppedAt, 0);
    EXPECT_LE(watch.Clock.elapsed() - stoppedAt, 500);
    EXPECT_LE(watch.LongestGap, 100);
    EXPECT_TRUE(Form->GetWorker().IsStopTaken());
    EXPECT_EQ(dataSet->rowCount(), 300);
    EXPECT_EQ(Form->GetStatusText(), "300 records read.");

    JumpToLast();
    ASSERT_EQ(dataSet->rowCount(), 302);
    EXPECT_EQ(dataSet->GetDisplayText(299, 0), "300");
    EXPECT_EQ(dataSet->GetDisplayText(300, 0), "6000");
    EXPECT_EQ(dataSet->GetDisplayText(301, 0), "12000");
    EXPECT_TRUE(Form->GetStatusText().startsWith("302 records, ")) << Form->GetStatusText().toStdString();
}

}  // namespace

namespace {
// About 16 s of counting on SQLite's virtual machine when nothing stops it.
const std::string LongCount = "select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c "
                              "where x < 50000000) select x from c)";
}

// A long statement, as a query or inside a script, runs on the worker: the
// window's thread is never held more than 0.1 s and answers a screen
// reader's walk of its tree, Run is off and Stop is on, the hour-glass
// shows. Stop or Esc ends the statement within 0.5 s and leaves the
// database as it was before it: the script's earlier statements stay done,
// its later ones do not run. Another page on the connection neither runs,
// reads on nor opens a cell meanwhile.
TEST_F(SqlFormTest, ALongStatementKeepsTheWindowAnsweringAndStopEndsIt)
{
    Run("CREATE TABLE many(n INTEGER, data BLOB); WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k "
        "WHERE n < 5000) INSERT INTO many SELECT n, x'01' FROM k;");
    TSqlForm other(&Provider);
    other.SetCellEditor([this](TCellEditorKind kind, TRecordCursor& cursor, int field, bool readOnly, QWidget*) {
        Calls.push_back({kind, cursor.GetFieldName(field), readOnly});
        return false;
    });
    other.show();
    other.SetSqlText("select n, data from many");
    RunNow(&other);
    other.GetDataSet()->SetBlockSize(50);
    ASSERT_TRUE(other.GetDataSet()->canFetchMore(QModelIndex()));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form.get());
    QElapsedTimer walking;
    walking.start();
    const int idleObjects = WalkAccessibleTree(window);
    const qint64 idleWalk = walking.elapsed();

    const std::string script = "insert into c values(1); create table z as " + LongCount + "; insert into c values(2);";
    struct TCase {
        const char* Name;
        std::string Text;
        std::function<void(TSqlForm*)> Stop;
    };
    const TCase cases[] = {
        {"query, Stop", LongCount, [](TSqlForm* form) { form->findChild<QToolButton*>("tbStop")->click(); }},
        {"query, Esc", LongCount,
         [](TSqlForm* form) { QTest::keyClick(form->findChild<QsciScintilla*>("edtSql"), Qt::Key_Escape); }},
        {"script, Stop", script, [](TSqlForm* form) { form->findChild<QToolButton*>("tbStop")->click(); }},
        {"script, Esc", script,
         [](TSqlForm* form) { QTest::keyClick(form->findChild<QsciScintilla*>("edtSql"), Qt::Key_Escape); }},
    };
    QApplication::setActiveWindow(Form.get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Run("delete from c");
        qint64 stoppedAt = -1;
        bool runOff = false;
        bool stopOn = false;
        bool hourGlass = false;
        bool otherReads = true;
        int objects = 0;
        qint64 walk = -1;
        QString otherStatus;
        QString otherLastStatus;
        QString status;
        TThreadWatch watch;
        watch.OnTick = [&](qint64 now) {
            if (stoppedAt >= 0 || now < 400)
                return;
            runOff = !Form->findChild<QAction*>("actRunSql")->isEnabled();
            stopOn = Form->findChild<QToolButton*>("tbStop")->isEnabled();
            hourGlass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            otherReads = other.GetDataSet()->canFetchMore(QModelIndex());
            status = Form->GetStatusText();
            QElapsedTimer timer;
            timer.start();
            objects = WalkAccessibleTree(window);
            walk = timer.elapsed();
            other.actRunSqlExecute();
            otherStatus = other.GetStatusText();
            other.findChild<QStatusBar*>("SqlStatusBar")->clearMessage();
            other.findChild<QAction*>("nbLast")->trigger();
            otherLastStatus = other.GetStatusText();
            other.findChild<QTableView*>("grdData")->setCurrentIndex(other.GetDataSet()->index(0, 1));
            other.EditBlobCell();
            stoppedAt = now;
            c.Stop(Form.get());
        };
        Form->SetSqlText(c.Text);
        Form->actRunSqlExecute();
        watch.Wait([this] { return !Form->IsWorking(); });
        const qint64 ended = watch.Clock.elapsed();

        ASSERT_GE(stoppedAt, 0);
        EXPECT_LE(watch.LongestGap, 100);
        EXPECT_LE(ended - stoppedAt, 500);
        EXPECT_TRUE(runOff);
        EXPECT_TRUE(stopOn);
        EXPECT_TRUE(hourGlass);
        EXPECT_FALSE(otherReads);
        EXPECT_GT(objects, 10);
        EXPECT_LE(walk, std::max<qint64>(2 * idleWalk, 100)) << idleObjects << " objects idle";
        EXPECT_EQ(status, "Running... Press Esc to stop.");
        EXPECT_EQ(otherStatus, "Another statement is running: wait for it to end or stop it.");
        EXPECT_EQ(otherLastStatus, otherStatus);
        EXPECT_TRUE(Calls.empty());
        EXPECT_FALSE(other.IsWorking());
        EXPECT_FALSE(Form->IsRunning());
        EXPECT_TRUE(Form->findChild<QAction*>("actRunSql")->isEnabled());
        EXPECT_FALSE(Form->findChild<QToolButton*>("tbStop")->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(InfoShown());
        EXPECT_FALSE(InfoIsRed());
        EXPECT_EQ(Form->GetStatusText(), "Stopped.");
        // A reader hears it, and reads the messages from the stop's line.
        EXPECT_TRUE(QTest::qWaitFor([this] { return AnnouncedText(Form.get()) == "Stopped."; }, 2000));
        ClearAnnouncement(Form.get());
        EXPECT_EQ(Form->findChild<QTextEdit*>("memInfo")->textCursor().position(), 0);
        EXPECT_TRUE(other.GetDataSet()->canFetchMore(QModelIndex()));
        if (c.Text == script) {
            EXPECT_TRUE(Info().startsWith("Statement 2 was stopped after ")) << Info().toStdString();
            EXPECT_TRUE(Info().contains("create table z as select count(*)")) << Info().toStdString();
            EXPECT_EQ(Scalar("select group_concat(x) from c"), "1");
            EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 'z'"), "0");
        } else {
            EXPECT_TRUE(Info().startsWith("The statement was stopped after ")) << Info().toStdString();
            EXPECT_FALSE(Form->GetDataSet()->IsOpen());
        }
    }
    // The rows of the other page are read again once the run has ended.
    other.GetDataSet()->fetchMore(QModelIndex());
    EXPECT_GT(other.GetDataSet()->rowCount(), 50);

    // Closing the page during a run stops the statement first; the page
    // closes when it has returned.
    qint64 closedAt = -1;
    bool visibleAfterClose = false;
    TThreadWatch watch;
    watch.OnTick = [&](qint64 now) {
        if (closedAt >= 0 || now < 300)
            return;
        closedAt = now;
        Form->close();
        visibleAfterClose = Form->isVisible();
    };
    Form->SetSqlText(LongCount);
    Form->actRunSqlExecute();
    watch.Wait([this] { return !Form->isVisible(); });
    ASSERT_GE(closedAt, 0);
    EXPECT_LE(watch.Clock.elapsed() - closedAt, 500);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(Form->IsWorking());
}

namespace {
class SqlFormStopTest : public SqlFormTest {
protected:
    // Runs text and stops it when stopWhen says so (asked every 10 ms);
    // returns the milliseconds from the stop to the end of the run, and
    // checks that the window's thread was never held more than 0.1 s.
    qint64 RunAndStop(const std::string& text, const std::function<bool(qint64 now)>& stopWhen)
    {
        qint64 stoppedAt = -1;
        TThreadWatch watch;
        watch.OnTick = [&](qint64 now) {
            if (stoppedAt < 0 && stopWhen(now)) {
                stoppedAt = now;
                Form->findChild<QToolButton*>("tbStop")->click();
            }
            if (Form->GetStatusText() == CannotStop)
                SawCannotStop = true;
        };
        SawCannotStop = false;
        Form->SetSqlText(text);
        Form->actRunSqlExecute();
        watch.Wait([this] { return !Form->IsWorking(); });
        EXPECT_LE(watch.LongestGap, 100);
        EXPECT_GE(stoppedAt, 0);
        return stoppedAt < 0 ? -1 : watch.Clock.elapsed() - stoppedAt;
    }

    static constexpr const char* CannotStop =
        "This step of the statement cannot be stopped: the statement stops or ends when the step is done.";
    static constexpr const char* CouldNotStop = "The statement could not be stopped and ran to its end.";
    bool SawCannotStop = false;
};
}

// A statement run as a script that holds only it reports as a statement;
// CREATE INDEX is stopped like any other, and leaves no index.
TEST_F(SqlFormStopTest, SingleStatementsReportAsStatements)
{
    Run("CREATE TABLE big(id INTEGER PRIMARY KEY, x INTEGER, name TEXT); WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 FROM k WHERE i < 1000000) INSERT INTO big SELECT i, i, hex(randomblob(12)) FROM k;");
    const std::string sum = Scalar("select sum(x) from big");
    struct TCase {
        const char* Text;
        const char* Shown;
    };
    const TCase cases[] = {
        {"update big set x = x + 1 where id > (select count(*) from (with recursive c(x) as (select 1 union all select "
         "x + 1 from c where x < 50000000) select x from c))",
         "update big set x = x + 1 where id > "},
        {"create index big_name on big(name, x, id)", "create index big_name on big(name, x, id)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_LE(RunAndStop(c.Text, [](qint64 now) { return now >= 300; }), 500);
        EXPECT_TRUE(Info().startsWith(QString("The statement was stopped after ")) && Info().contains(c.Shown))
            << Info().toStdString();
        EXPECT_FALSE(Info().contains("Statement 1"));
        EXPECT_FALSE(Info().contains(" seconds. \n")) << Info().toStdString();
        EXPECT_EQ(Form->GetStatusText(), "Stopped.");
    }
    EXPECT_EQ(Scalar("select sum(x) from big"), sum);
    EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 'big_name'"), "0");
}

// A step in which SQLite calls back nothing cannot be stopped: the window
// says so while it waits, and the statement runs to its end.
TEST_F(SqlFormStopTest, AStepThatCannotBeStoppedIsSaidSo)
{
    AddPauseFunction(Connection);
    RunAndStop("select pause_ms(1500) as done", [](qint64 now) { return now >= 200; });
    EXPECT_TRUE(SawCannotStop);
    EXPECT_TRUE(GridShown());
    EXPECT_EQ(Form->GetDataSet()->GetDisplayText(0, 0), "1");
    EXPECT_EQ(Form->GetStatusText(), CouldNotStop);
    EXPECT_TRUE(Info().contains(CouldNotStop));
}

// VACUUM is stopped while it copies the database out; once it copies the
// file back (no progress from SQLite, the journal exists), it cannot be,
// and the window says so; the file holds its rows either way.
TEST_F(SqlFormStopTest, VacuumIsStoppedOrSaysItCannotBe)
{
    Run("CREATE TABLE big(id INTEGER PRIMARY KEY, data BLOB); WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
        "FROM k WHERE i < 60000) INSERT INTO big SELECT i, randomblob(1500) FROM k; DELETE FROM big WHERE id % 3 = 0;");
    const std::string rows = Scalar("select count(*) from big");
    const std::string sample = Scalar("select hex(data) from big where id = 4000");
    const std::string journal = DatabaseFile() + "-journal";

    EXPECT_LE(RunAndStop("vacuum", [](qint64 now) { return now >= 100; }), 500);
    EXPECT_EQ(Form->GetStatusText(), "Stopped.");
    EXPECT_TRUE(Info().startsWith("The statement was stopped after ")) << Info().toStdString();

    qint64 stoppedAt = -1;
    const qint64 afterStop = RunAndStop("vacuum", [&](qint64 now) {
        if (!QFileInfo::exists(QString::fromStdString(journal)))
            return false;
        stoppedAt = now;
        return true;
    });
    ASSERT_GE(stoppedAt, 0);
    EXPECT_TRUE(Info().contains(CouldNotStop)) << Info().toStdString();
    EXPECT_EQ(Form->GetStatusText(), CouldNotStop);
    // Said while it waits, when the wait was long enough to say it.
    if (afterStop > TSqlForm::NoProgressMs + 100) {
        EXPECT_TRUE(SawCannotStop);
    }
    EXPECT_EQ(Scalar("select count(*) from big"), rows);
    EXPECT_EQ(Scalar("select hex(data) from big where id = 4000"), sample);
    EXPECT_EQ(Scalar("pragma integrity_check"), "ok");
}
