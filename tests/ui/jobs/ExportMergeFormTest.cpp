/*
 * Tests of the LOB export and merge dialogs, run against a 20-row SQLite table built afresh for
 * each test. The fixture creates the database, the two object wrappers on it and an empty "out"
 * folder, then opens a form through the subclass's Create. Tests reach controls only by their
 * object names, click them as a user would, and judge the result by the messages the fake user
 * services record, the files written under the temporary folder and the text of labels. Open can
 * be called again in a test; it drops the current form and builds a new one on the same database.
 */
#include "ui/jobs/JobFormTestSupport.h"

#include "core/UAppUtils.h"
#include "core/UTextConv.h"
#include "transfer/ULobExportSession.h"
#include "transfer/USessionManager.h"
#include "ui/jobs/ULobExportForm.h"
#include "ui/jobs/ULobImportForm.h"
#include "ui/jobs/ULobMergeForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <gmock/gmock.h>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {
// A database of 20 rows with named large objects, and a form on it.
template <class TForm>
class JobFormFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        // The program creates its configuration folder at start-up.
        EnsureAppDataDir();
        // Row i gets 2*i hex digits 'a', that is i bytes 0xAA, followed by CR LF NUL; row 3, for
        // example, stores AA AA AA 0D 0A 00. The table starts empty, so the ids are 1 to 20 in
        // insert order.
        std::string sql = "create table docs(id integer primary key, data blob, name text, ext text);";
        for (int i = 1; i <= RowCount; ++i)
            sql += "insert into docs(name, ext, data) values('doc" + std::to_string(i) + "', 'bin', x'" +
                   std::string(2 * i, 'a') + "0d0a00');";
        CreateDatabase(Dir.File("test.db"), sql);
        // Lob is built from *Db, so Db has to exist first; the form takes both as raw pointers.
        Db = std::make_unique<TTestDbObjects>(Dir.File("test.db"));
        Lob = std::make_unique<TTestLobObjects>(*Db);
        Manager.SetSaveDialog(&SaveDialog);
        // The export tests write into "out". Asserting here stops the test early if the folder
        // cannot be made.
        ASSERT_EQ(mkdir(Dir.File("out").c_str(), 0700), 0);
        Open();
    }
    void TearDown() override { Form->hide(); }

    // Open calls this every time, so each subclass decides which form and which constructor
    // arguments a test gets.
    virtual std::unique_ptr<TForm> Create() = 0;
    void Open(const std::string& table = "docs")
    {
        // Assigning the new form destroys the previous one, so state set on an old form never
        // carries over; InitTables must run before SetTable picks a table.
        Form = Create();
        Form->InitTables();
        Form->SetTable("", table);
        Form->show();
    }
    template <class T>
    T* Find(const char* name) const
    {
        // The search is recursive by object name. A name that matches nothing records a test
        // failure and returns null.
        T* control = Form->template findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Select(const char* combo, const QString& text)
    {
        QComboBox* box = Find<QComboBox>(combo);
        // findText gives -1 when no item has that text, and index -1 leaves the box with no
        // selection.
        box->setCurrentIndex(box->findText(text));
    }
    std::string Blob(int i) const
    {
        std::string bytes(static_cast<size_t>(i), '\xaa');
        // These are the same bytes the SQL stores for row i, for example Blob(2) is AA AA 0D 0A
        // 00. The NUL is appended as a one-character string because a literal would end before it.
        return bytes + "\r\n" + std::string(1, '\0');
    }

    static constexpr int RowCount = 20;
    TTempDir Dir;
    TFakeUserServices User{mbNo};
    TFakeSaveDialog SaveDialog;
    TSessionManager Manager;
    // Members are destroyed in reverse order, so Form goes before Lob and Db, which it points to,
    // and Lob goes before the Db it was built on.
    std::unique_ptr<TTestDbObjects> Db;
    std::unique_ptr<TTestLobObjects> Lob;
    std::unique_ptr<TForm> Form;
};

class ExportFormTest : public JobFormFixture<TLobExportForm> {
public:
    std::unique_ptr<TLobExportForm> Create() override
    {
        return std::make_unique<TLobExportForm>(Db.get(), Lob.get(), &Manager);
    }
};

// Each case opens a fresh form, so one case's arrangement never affects the next. Each case
// expects exactly one message and focus on the named control.
TEST_F(ExportFormTest, ValidationFollowsItsOrder)
{
    struct TCase {
        const char* Name;
        std::function<void(ExportFormTest&)> Arrange;
        const char* Message;
        const char* Focus;
    };
    const TCase cases[] = {
        {"no folder", [](ExportFormTest&) {}, "select a directory", "deSaveTo"},
        {"placeholder folder",
         [](ExportFormTest& t) { t.Find<QLineEdit>("deSaveTo")->setText("select a directory"); },
         "select a directory", "deSaveTo"},
        {"missing folder", [](ExportFormTest& t) { t.Find<QLineEdit>("deSaveTo")->setText(ToQ(t.Dir.File("no"))); },
         "The \"Save To\" folder is not exists.", "deSaveTo"},
        {"sub folder field",
         [](ExportFormTest& t) {
             t.Find<QLineEdit>("deSaveTo")->setText(ToQ(t.Dir.File("out")));
             t.Find<QRadioButton>("rgSubFoldersItem2")->click();
             // With index -1 no field is chosen, which is the condition this case tests.
             t.Find<QComboBox>("cbSubFolderField")->setCurrentIndex(-1);
         },
         "select a field as sub folder", "cbSubFolderField"},
        {"empty query",
         [](ExportFormTest& t) { t.Find<QRadioButton>("rgFromTypeItem1")->click(); }, "input a query", "edtQuery"},
        {"name field by field",
         [](ExportFormTest& t) {
             t.Find<QRadioButton>("rgNameItem0")->click();
             t.Find<QComboBox>("cbNameField")->setCurrentIndex(-1);
         },
         "select a field as name", "cbNameField"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        User.Messages.clear();
        c.Arrange(*this);
        Find<QPushButton>("btnExport")->click();
        EXPECT_THAT(User.Messages, ElementsAre(c.Message));
        EXPECT_EQ(Form->focusWidget(), Find<QWidget>(c.Focus));
    }
    // The check for a missing folder must not create it.
    EXPECT_FALSE(QFileInfo::exists(ToQ(Dir.File("no"))));
}

TEST_F(ExportFormTest, ExportsEveryRowUnderItsName)
{
    Select("cbLobField", "data");
    Find<QRadioButton>("rgNameItem0")->click();
    Select("cbNameField", "name");
    Find<QRadioButton>("rgExtItem0")->click();
    Select("cbExtField", "ext");
    Find<QLineEdit>("deSaveTo")->setText(ToQ(Dir.File("out")));
    Find<QPushButton>("btnExport")->click();
    EXPECT_THAT(User.Messages, IsEmpty());
    // The whole blob must come back byte for byte, CR, LF and NUL included, under the name and
    // extension read from the row.
    for (int i = 1; i <= RowCount; ++i)
        EXPECT_EQ(ReadWholeFile(Dir.File("out/doc" + std::to_string(i) + ".bin")), Blob(i)) << i;
    EXPECT_THAT(FromQ(Find<QLabel>("lblMessage")->text()), StartsWith("20 records,    Elapsed: "));
}

// Notices alone (empty names) are no error: counted in the summary, no
// error notice.
TEST_F(ExportFormTest, NoticesAreCountedAndNoErrorIsShown)
{
    // The rows are changed through the form's own connection handle, so the export reads the null
    // names.
    ASSERT_EQ(sqlite3_exec(Db->GetConnection()->GetHandle(), "update docs set name = null where id in (3, 4)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Select("cbLobField", "data");
    Find<QRadioButton>("rgNameItem0")->click();
    Select("cbNameField", "name");
    Find<QRadioButton>("rgExtItem0")->click();
    Select("cbExtField", "ext");
    Find<QLineEdit>("deSaveTo")->setText(ToQ(Dir.File("out")));
    Find<QPushButton>("btnExport")->click();
    // Row 3 has no name, so its file is named by its number, 3.bin.
    EXPECT_EQ(ReadWholeFile(Dir.File("out/3.bin")), Blob(3));
    EXPECT_THAT(FromQ(Find<QLabel>("lblMessage")->text()), EndsWith("    2 notices, please see log."));
    EXPECT_EQ(Find<QLabel>("lblNotify")->text(), QString());
    EXPECT_THAT(FromQ(Find<QPlainTextEdit>("memOutput")->toPlainText()),
                HasSubstr("Serial: 3\nThe name is empty; the file is named by the row's number."));
}

TEST_F(ExportFormTest, TableModeSavesNoQueryAndQueryModeTrimsIt)
{
    Find<QRadioButton>("rgFromTypeItem1")->click();
    Find<QPlainTextEdit>("edtQuery")->setPlainText("select data,\nname from docs;\n\n  ");
    Find<QPlainTextEdit>("memWhere")->setPlainText("where id > 2\nand id < 5");
    Form->FormToSession();
    // Line breaks become single spaces, and the trailing semicolon and blanks are dropped.
    EXPECT_EQ(Form->GetSession().Query, "select data, name from docs");
    EXPECT_EQ(Form->GetSession().Where, "where id > 2 and id < 5");
    Find<QRadioButton>("rgFromTypeItem0")->click();
    Form->FormToSession();
    // Table mode stores no query, and switching back keeps the table's LOB field selected.
    EXPECT_EQ(Form->GetSession().Query, "");
    EXPECT_EQ(Find<QComboBox>("cbLobField")->currentText(), QStringLiteral("data"));
}

TEST_F(ExportFormTest, QueryFieldsLoadAndATaskReopensInQueryMode)
{
    Find<QRadioButton>("rgFromTypeItem1")->click();
    // In query mode the field list stays empty until btnShowLob runs the query.
    EXPECT_EQ(Find<QComboBox>("cbLobField")->count(), 0);
    EXPECT_FALSE(Find<QComboBox>("cbTable")->isVisible());
    Find<QPlainTextEdit>("edtQuery")->setPlainText("select data, name from docs where id <= 3;");
    Find<QPushButton>("btnShowLob")->click();
    EXPECT_EQ(Find<QComboBox>("cbLobField")->currentText(), QStringLiteral("data"));
    Find<QRadioButton>("rgNameItem0")->click();
    Find<QLineEdit>("deSaveTo")->setText(ToQ(Dir.File("out")));
    // The fake dialog returns this path, so btnSave writes the task there.
    SaveDialog.FileName = Dir.File("query.elt");
    Find<QPushButton>("btnSave")->click();

    Open();
    // A fresh form loads the task, so query mode and the field choices come only from the saved
    // file.
    Form->LoadTask(Dir.File("query.elt"));
    EXPECT_TRUE(Find<QRadioButton>("rgFromTypeItem1")->isChecked());
    EXPECT_TRUE(Find<QPlainTextEdit>("edtQuery")->isVisible());
    EXPECT_EQ(Find<QComboBox>("cbNameField")->currentText(), QStringLiteral("name"));
    Find<QPushButton>("btnExport")->click();
    EXPECT_THAT(User.Messages, IsEmpty());
    EXPECT_EQ(ReadWholeFile(Dir.File("out/doc3.dat")), Blob(3));
    // The query stops at id 3, so only doc1 to doc3 are written.
    EXPECT_FALSE(QFileInfo::exists(ToQ(Dir.File("out/doc4.dat"))));
}

TEST_F(ExportFormTest, ExtensionChoiceEnablesItsEditAfterATaskIsLoaded)
{
    Find<QRadioButton>("rgExtItem0")->click();
    Find<QLineEdit>("deSaveTo")->setText(ToQ(Dir.File("out")));
    SaveDialog.FileName = Dir.File("ext.elt");
    Find<QPushButton>("btnSave")->click();
    Open();
    Form->LoadTask(Dir.File("ext.elt"));
    // The saved choice must also set the edit's enabled state when the task is loaded, not only
    // when the button is clicked.
    EXPECT_FALSE(Find<QLineEdit>("edtExt")->isEnabled());
    Find<QRadioButton>("rgExtItem1")->click();
    EXPECT_TRUE(Find<QLineEdit>("edtExt")->isEnabled());
}

TEST_F(ExportFormTest, LobValuesNameFilesOnlyWhenAllowed)
{
    EXPECT_LT(Find<QComboBox>("cbNameField")->findText(QStringLiteral("data")), 0);
    // The flag fills no boxes by itself; SetTable has to run again so the LOB column is offered in
    // all three boxes.
    Form->SetUseLobValueAsName(true);
    Form->SetTable("", "docs");
    EXPECT_GE(Find<QComboBox>("cbNameField")->findText(QStringLiteral("data")), 0);
    EXPECT_GE(Find<QComboBox>("cbExtField")->findText(QStringLiteral("data")), 0);
    EXPECT_GE(Find<QComboBox>("cbSubFolderField")->findText(QStringLiteral("data")), 0);
}

class MergeFormTest : public JobFormFixture<TLobMergeForm> {
public:
    std::unique_ptr<TLobMergeForm> Create() override
    {
        return std::make_unique<TLobMergeForm>(Db.get(), Lob.get());
    }
};

TEST_F(MergeFormTest, MergesTwiceAndTheMemoKeepsBothSummaries)
{
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Merge LOBs to a file"));
    EXPECT_EQ(Find<QComboBox>("cbLobField")->currentText(), QStringLiteral("data"));
    Find<QLineEdit>("edtSaveFile")->setText(ToQ(Dir.File("merged.bin")));
    Find<QPlainTextEdit>("memWhere")->setPlainText("where id <= 2\nor id = 5");
    Find<QPushButton>("btnSave")->click();
    EXPECT_THAT(User.Messages, IsEmpty());
    // Only rows 1, 2 and 5 match, and each blob is followed by CR LF in the merged file.
    EXPECT_EQ(ReadWholeFile(Dir.File("merged.bin")), Blob(1) + "\r\n" + Blob(2) + "\r\n" + Blob(5) + "\r\n");
    Find<QPushButton>("btnSave")->click();
    // A second merge adds its summary line rather than replacing the first.
    const QStringList lines = Find<QPlainTextEdit>("memOutput")->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("3 records,")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("3 records,")));
    EXPECT_FALSE(Find<QPushButton>("btnStop")->isEnabled());
}

// The progress line of a long job in the narrow dialog is shown whole:
// it wraps, and the page has room for its lines.
TEST_F(MergeFormTest, ALongProgressLineIsShownWhole)
{
    QLabel* message = Find<QLabel>("lblMessage");
    message->setText(QStringLiteral("1300 records / 2000 records    Elapsed: 00:00:01    Remaining: 00:00:01"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(message->wordWrap());
    // A height at least heightForWidth means every wrapped line is visible.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    // The label must also end inside its parent's contents, not be clipped below it.
    EXPECT_LE(message->geometry().bottom(), message->parentWidget()->contentsRect().bottom());
}

// The line of a job of a million records fits the progress page on one
// line ("Remaining:" went to a second line).
TEST_F(MergeFormTest, AMillionRecordsLineStaysOnOneLine)
{
    QLabel* message = Find<QLabel>("lblMessage");
    const QString line = QStringLiteral("1000000 records / 1000000 records    Elapsed: 00:00:01    Remaining: 00:00:01");
    message->setText(line);
    QCoreApplication::processEvents();
    // The contents width has to be at least the full width of the line.
    EXPECT_GE(message->contentsRect().width(), message->fontMetrics().horizontalAdvance(line));
    const QRect wrapped = message->fontMetrics().boundingRect(QRect(0, 0, message->contentsRect().width(), 1000),
                                                              Qt::TextWordWrap | Qt::AlignCenter, line);
    // A height under two line spacings shows the text wraps to a single line at this width.
    EXPECT_LT(wrapped.height(), 2 * message->fontMetrics().lineSpacing());
}

// Each job dialog asks for a close box only.
TEST_F(MergeFormTest, JobDialogsHaveACloseBoxOnly)
{
    // The import and export dialogs are built next to the fixture's merge form, so all three are
    // checked.
    TLobImportForm import(Db.get(), Lob.get(), &Manager);
    TLobExportForm exportForm(Db.get(), Lob.get(), &Manager);
    for (const QWidget* dialog : {static_cast<QWidget*>(Form.get()), static_cast<QWidget*>(&import),
                                  static_cast<QWidget*>(&exportForm)}) {
        const Qt::WindowFlags flags = dialog->windowFlags();
        // The masked window type must be exactly a dialog.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        for (Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                      Qt::WindowContextHelpButtonHint})
            EXPECT_FALSE(flags.testFlag(button)) << dialog->windowTitle().toStdString();
    }
}

// Enter in the file box starts the merge, as in the import and export
// dialogs.
TEST_F(MergeFormTest, EnterInTheFileBoxMerges)
{
    QLineEdit* file = Find<QLineEdit>("edtSaveFile");
    file->setText(ToQ(Dir.File("entered.bin")));
    // Pressing Return alone, without clicking btnSave, has to create the file with no message.
    QTest::keyClick(file, Qt::Key_Return);
    EXPECT_THAT(User.Messages, IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(Dir.File("entered.bin")));
}

TEST_F(MergeFormTest, ValidationAndStopWhenIdle)
{
    // Stop on an idle form must not produce any message.
    Find<QPushButton>("btnStop")->click();
    Find<QPushButton>("btnSave")->click();
    EXPECT_THAT(User.Messages, ElementsAre("select a file"));
    EXPECT_EQ(Form->focusWidget(), Find<QWidget>("edtSaveFile"));
    Find<QComboBox>("cbLobField")->setEditText(QString());
    Find<QPushButton>("btnSave")->click();
    // The file box is still empty, so the last message shows the LOB field is checked before the
    // file.
    EXPECT_EQ(User.Messages.back(), "select a lob field");
}

TEST_F(MergeFormTest, StopsInTheMiddleAndATypedUnknownTableIsReportedOnce)
{
    Lob->EventsEveryRecord = true;
    // The form is reopened after the flag is set, so the merge runs with it on.
    Open();
    Find<QLineEdit>("edtSaveFile")->setText(ToQ(Dir.File("part.bin")));
    // The Stop click is queued for the next event processing, which happens during the merge, so
    // the merge stops partway through.
    AtNextEvents([&] { Find<QPushButton>("btnStop")->click(); });
    Find<QPushButton>("btnSave")->click();
    // A stopped merge writes no file and says so.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("part.bin")));
    EXPECT_THAT(FromQ(Find<QLabel>("lblMessage")->text()), HasSubstr("The merge is incomplete: "));

    QLineEdit* tableEdit = Find<QComboBox>("cbTable")->lineEdit();
    tableEdit->setText(QStringLiteral("nosuch"));
    ReportedExceptions().clear();
    // Emitting the signal twice for the same unknown name must report only one exception, and the
    // LOB field keeps its previous value.
    Q_EMIT tableEdit->editingFinished();
    Q_EMIT tableEdit->editingFinished();
    EXPECT_EQ(ReportedExceptions().size(), 1u);
    EXPECT_EQ(Find<QComboBox>("cbLobField")->currentText(), QStringLiteral("data"));
}
}
