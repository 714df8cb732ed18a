#include "DbObjectsTestSupport.h"
#include "DbTestSupport.h"
#include "ui/common/FakeUserServices.h"

#include "db/UDBObjectProvider.h"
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

#include <functional>
#include <regex>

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
        Form->actRunSqlExecute();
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
    Form->actRunSqlExecute();
    EXPECT_EQ(Scalar("select count(*) from t"), "3");
    ASSERT_TRUE(Form->GetDataSet()->IsOpen());
    EXPECT_EQ(Form->GetDataSet()->GetDisplayText(0, 0).toStdString(), "two");

    editor->setSelection(0, 0, 0, 14);
    Form->actRunSqlExecute();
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
    Form->actRunSqlExecute();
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
    Form->actRunSqlExecute();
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

class SqlFormLongResultTest : public SqlFormTest {
protected:
    void SetUp() override
    {
        SqlFormTest::SetUp();
        Run("CREATE TABLE many(n INTEGER); WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
            std::to_string(Rows) + ") INSERT INTO many SELECT n FROM k;");
        RunText("select n from many");
        Form->GetDataSet()->SetBlockSize(50);
        // One block of 50 rows between two turns of the event loop.
        Form->SetFetchSlice(0);
        ASSERT_LT(Form->GetDataSet()->rowCount(), Rows);
    }
    static constexpr int Rows = 20000;
};

TEST_F(SqlFormLongResultTest, JumpToTheLastRowKeepsTheWindowAnsweringAndCanBeStopped)
{
    TSqlDataSet* dataSet = Form->GetDataSet();
    // Events run while the rows are read: the window paints and Stop works,
    // and the grid shows the rows arriving (not a grey page of the first).
    int readWhileEventsRan = -1;
    bool wasFetching = false;
    bool stopEnabled = false;
    bool gridEnabled = false;
    int lastRowShown = -1;
    QTimer::singleShot(0, [&] {
        wasFetching = Form->IsFetching();
        readWhileEventsRan = dataSet->rowCount();
        stopEnabled = Form->findChild<QAction*>("actStopFetch")->isEnabled();
        gridEnabled = Grid()->isEnabled();
        lastRowShown = Grid()->rowAt(Grid()->viewport()->height() - 1);
    });
    // The status follows a few times a second, not at every step.
    int statusMessages = 0;
    const QMetaObject::Connection counting = QObject::connect(
        Form->findChild<QStatusBar*>("SqlStatusBar"), &QStatusBar::messageChanged, [&] { ++statusMessages; });
    const int firstPageEnd = Grid()->rowAt(Grid()->viewport()->height() - 1);
    QElapsedTimer timer;
    timer.start();
    Trigger("nbLast");
    const qint64 elapsedMs = timer.elapsed();
    QObject::disconnect(counting);
    EXPECT_TRUE(wasFetching);
    EXPECT_TRUE(stopEnabled);
    EXPECT_TRUE(gridEnabled);
    EXPECT_GT(readWhileEventsRan, 0);
    EXPECT_LT(readWhileEventsRan, Rows);
    EXPECT_GT(lastRowShown, firstPageEnd);
    EXPECT_LE(statusMessages, 3 + elapsedMs / TSqlForm::StatusIntervalMs);
    EXPECT_FALSE(Form->IsFetching());
    EXPECT_EQ(dataSet->GetCurrentRow(), Rows - 1);
    EXPECT_EQ(Grid()->currentIndex().row(), Rows - 1);
    EXPECT_FALSE(Form->findChild<QAction*>("actStopFetch")->isEnabled());

    // Escape stops the reading at the rows read; ">|" goes on from there.
    RunText("select n from many");
    dataSet->SetBlockSize(50);
    QAction* stop = Form->findChild<QAction*>("actStopFetch");
    EXPECT_EQ(stop->shortcut(), QKeySequence(Qt::Key_Escape));
    QTimer::singleShot(0, [stop] { stop->trigger(); });
    Trigger("nbLast");
    EXPECT_FALSE(Form->IsFetching());
    EXPECT_FALSE(dataSet->IsFetchedAll());
    // On the last row read when it stopped (the grid may have read a block
    // more to show it).
    EXPECT_GT(dataSet->GetCurrentRow(), 0);
    EXPECT_LT(dataSet->GetCurrentRow(), Rows - 1);
    EXPECT_EQ(Grid()->currentIndex().row(), dataSet->GetCurrentRow());
    EXPECT_TRUE(Form->findChild<QAction*>("nbLast")->isEnabled());
    EXPECT_TRUE(Grid()->isEnabled());
    // The status gives the rows read when it stopped, not the count of the
    // whole result.
    const QString status = Form->GetStatusText();
    ASSERT_TRUE(status.endsWith(" records read.")) << status.toStdString();
    EXPECT_GT(status.section(' ', 0, 0).toInt(), 0);
    EXPECT_LE(status.section(' ', 0, 0).toInt(), dataSet->GetFetchedCount());
    Trigger("nbLast");
    EXPECT_EQ(dataSet->GetCurrentRow(), Rows - 1);

    // Esc pressed in the grid while it reads stops the reading too; clicks
    // and other keys wait.
    RunText("select n from many");
    Grid()->setFocus();
    QTimer::singleShot(0, [this] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(Grid(), &down);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(Grid(), &escape);
    });
    Trigger("nbLast");
    EXPECT_FALSE(dataSet->IsFetchedAll());
    EXPECT_LT(dataSet->GetCurrentRow(), Rows - 1);
}

// A slice of reading tells the views of its rows with one insert.
TEST_F(SqlFormLongResultTest, ASliceOfReadingIsOneInsert)
{
    TSqlDataSet* dataSet = Form->GetDataSet();
    const int before = dataSet->rowCount();
    int inserts = 0;
    QObject::connect(dataSet, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    EXPECT_EQ(dataSet->FetchFor(0), 50);  // one block
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(dataSet->FetchFor(600000), Rows - before - 50);  // to the end
    EXPECT_EQ(inserts, 2);
    EXPECT_TRUE(dataSet->IsFetchedAll());
    EXPECT_EQ(dataSet->FetchFor(600000), 0);
    EXPECT_EQ(inserts, 2);
}

// With the count known, ">|" and Ctrl+End read the last rows by position
// at once; the rows above are read when the grid shows them.
TEST_F(SqlFormLongResultTest, AKnownCountJumpsByPosition)
{
    TSqlDataSet* dataSet = Form->GetDataSet();
    dataSet->SetPositionalRows(1000);
    const QString status = Form->GetStatusText();
    // No reading in steps ("N records read. Press Esc to stop.").
    QStringList messages;
    const QMetaObject::Connection watching =
        QObject::connect(Form->findChild<QStatusBar*>("SqlStatusBar"), &QStatusBar::messageChanged,
                         [&messages](const QString& message) { messages << message; });
    Trigger("nbLast");
    QObject::disconnect(watching);
    EXPECT_TRUE(messages.filter("records read").isEmpty()) << messages.join('|').toStdString();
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

    RunText("select n from many where n > 0");
    dataSet->SetBlockSize(50);
    QTimer::singleShot(0, [this] { Form->findChild<QAction*>("actStopFetch")->trigger(); });
    Trigger("nbLast");
    ASSERT_TRUE(Form->GetStatusText().endsWith(" records read."));
    dataSet->SetPositionalRows(1000);
    Trigger("nbLast");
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
    EXPECT_EQ(Form->GetDataSet()->GetCurrentRow(), Rows - 1);
    EXPECT_EQ(Grid()->currentIndex().row(), Rows - 1);
    // Closing while rows are read stops the reading and keeps the page.
    RunText("select n from many");
    Form->GetDataSet()->SetBlockSize(50);
    bool closed = true;
    QTimer::singleShot(0, [&] { closed = Form->QueryClose(); });
    Trigger("nbLast");
    EXPECT_FALSE(closed);
    EXPECT_FALSE(Form->GetDataSet()->IsFetchedAll());
}

}  // namespace

namespace {
// About 16 s of counting on SQLite's virtual machine when nothing stops it.
const std::string LongCount = "select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c "
                              "where x < 50000000) select x from c)";
}

// A long statement, as a query or inside a script, keeps the window
// answering: the event loop turns at least every 0.2 s, Run is off and Stop
// is on, the hour-glass shows. Stop, Esc or closing the page ends the
// statement within 0.5 s and leaves the database as it was before it: the
// script's earlier statements stay done, its later ones do not run. Another
// page on the connection neither runs nor reads rows meanwhile.
TEST_F(SqlFormTest, ALongStatementKeepsTheWindowAnsweringAndStopEndsIt)
{
    Run("CREATE TABLE many(n INTEGER); WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 5000) "
        "INSERT INTO many SELECT n FROM k;");
    TSqlForm other(&Provider);
    other.show();
    other.SetSqlText("select n from many");
    other.actRunSqlExecute();
    other.GetDataSet()->SetBlockSize(50);
    ASSERT_TRUE(other.GetDataSet()->canFetchMore(QModelIndex()));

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
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        qint64 stoppedAt = -1;
        bool runOff = false;
        bool stopOn = false;
        bool hourGlass = false;
        bool otherReads = true;
        QString otherStatus;
        QString otherLastStatus;
        QString status;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (stoppedAt < 0)
                longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
            if (stoppedAt >= 0 || now < 400)
                return;
            runOff = !Form->findChild<QAction*>("actRunSql")->isEnabled();
            stopOn = Form->findChild<QToolButton*>("tbStop")->isEnabled();
            hourGlass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            otherReads = other.GetDataSet()->canFetchMore(QModelIndex());
            status = Form->GetStatusText();
            other.actRunSqlExecute();
            otherStatus = other.GetStatusText();
            other.findChild<QStatusBar*>("SqlStatusBar")->clearMessage();
            other.findChild<QAction*>("nbLast")->trigger();
            otherLastStatus = other.GetStatusText();
            stoppedAt = now;
            c.Stop(Form.get());
        });
        ticker.start();
        Form->SetSqlText(c.Text);
        Form->actRunSqlExecute();
        const qint64 ended = clock.elapsed();
        ticker.stop();

        ASSERT_GE(stoppedAt, 0);
        EXPECT_LE(longestGap, 200);
        EXPECT_LE(ended - stoppedAt, 500);
        EXPECT_TRUE(runOff);
        EXPECT_TRUE(stopOn);
        EXPECT_TRUE(hourGlass);
        EXPECT_FALSE(otherReads);
        EXPECT_EQ(status, "Running... Press Esc to stop.");
        EXPECT_EQ(otherStatus, "Another statement is running: wait for it to end or stop it.");
        EXPECT_EQ(otherLastStatus, otherStatus);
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
    QElapsedTimer clock;
    clock.start();
    qint64 closedAt = -1;
    bool visibleAfterClose = false;
    QTimer::singleShot(300, [&] {
        closedAt = clock.elapsed();
        Form->close();
        visibleAfterClose = Form->isVisible();
    });
    Form->SetSqlText(LongCount);
    Form->actRunSqlExecute();
    ASSERT_GE(closedAt, 0);
    EXPECT_LE(clock.elapsed() - closedAt, 500);
    EXPECT_TRUE(visibleAfterClose);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->isVisible());
}
