/*
 * Tests the large-object import dialog end to end against a real SQLite file in a temporary
 * folder. Before each test the fixture builds a database with a docs table, writes thirty input
 * files, creates the providers and a session manager tied to a fake save dialog, and opens the
 * form on docs. Fake user services record the messages, questions and URLs the form would show, so
 * tests can check them. Tests drive the form through its named child widgets and check row counts,
 * labels, memo text, screen-reader announcements and session state. A test that must act in the
 * middle of a job uses converters that process events after each record, so a zero-delay timer
 * queued with AtNextEvents fires inside the record loop.
 */
#include "ui/common/UAccessibleNames.h"
#include "ui/jobs/JobFormTestSupport.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "core/UMRUListFileStore.h"
#include "core/UTextConv.h"
#include "transfer/ULobImportSession.h"
#include "transfer/USessionManager.h"
#include "ui/common/UHelpSettings.h"
#include "ui/jobs/UJobFormUtils.h"
#include "ui/jobs/ULobImportForm.h"

#include <QElapsedTimer>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {
class ImportFormTest : public ::testing::Test {
public:
    // The order matters: Lob wraps Db, and the save dialog is set on the manager before the form
    // is built. The input files exist before the first test step runs.
    void SetUp() override
    {
        // The program creates its configuration folder at start-up.
        EnsureAppDataDir();
        // docs has a blob column plus name, ext and folder text columns, which feed the lob, name,
        // extension and folder combos. "other" gives the table list a second entry.
        CreateDatabase(Dir.File("test.db"),
                       "create table docs(id integer primary key, data blob, name text, ext text, folder text);"
                       "create table other(code text, body blob)");
        Db = std::make_unique<TTestDbObjects>(Dir.File("test.db"));
        Lob = std::make_unique<TTestLobObjects>(*Db);
        Manager.SetSaveDialog(&SaveDialog);
        // mkdir returns nonzero if the folder already exists, so the assertion also proves the
        // files go into a fresh "in" folder.
        ASSERT_EQ(mkdir(Dir.File("in").c_str(), 0700), 0);
        for (int i = 1; i <= FileCount; ++i)
            WriteWholeFile(FileName(i), "content of file " + std::to_string(i) + std::string(i, '\0'));
        OpenForm();
    }
    // A new dialog on table "docs", shown.
    void OpenForm()
    {
        // Assigning to Form destroys any earlier form first. InitTables runs before SetTable
        // selects "docs".
        Form = std::make_unique<TLobImportForm>(Db.get(), Lob.get(), &Manager);
        Form->InitTables();
        Form->SetTable("", "docs");
        Form->show();
    }
    void TearDown() override
    {
        // Form is still null if SetUp stopped at the failed mkdir assertion before OpenForm ran.
        if (Form)
            Form->hide();
    }

    // The number is offset by 100: i = 7 gives in/f107.txt, and all thirty names have the same
    // length.
    std::string FileName(int i) const { return Dir.File("in/f" + std::to_string(100 + i) + ".txt"); }

    template <class T>
    T* Find(const char* name) const
    {
        // Lookup is by objectName. On a miss, EXPECT_NE records a failure that names the control
        // but does not stop the test, and the null pointer is still returned.
        T* control = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void SetFolder(const std::string& folder) { Find<QLineEdit>("edtLoadFolder")->setText(ToQ(folder)); }
    void Select(const char* combo, const QString& text)
    {
        QComboBox* box = Find<QComboBox>(combo);
        // findText returns -1 for text not in the list, and in Qt setCurrentIndex(-1) leaves the
        // combo with no current item.
        box->setCurrentIndex(box->findText(text));
    }
    int Rows()
    {
        // Counts through the test's own connection, so the result does not depend on what the form
        // reports.
        TDbQuery query(Db->GetConnection());
        query.SetSql("select count(*) from docs");
        query.Open();
        return static_cast<int>(query.GetInt64(0));
    }
    // lblMessage carries both the running progress line and the final summary.
    std::string Message() { return FromQ(Find<QLabel>("lblMessage")->text()); }

    // Serves as both the number of files written and the row count expected after a full import.
    static constexpr int FileCount = 30;
    TTempDir Dir;
    // Tests queue Answers for the questions they expect, and read back Messages, Questions and
    // Urls.
    TFakeUserServices User{mbNo};
    TFakeSaveDialog SaveDialog;
    TSessionManager Manager;
    std::unique_ptr<TTestDbObjects> Db;
    std::unique_ptr<TTestLobObjects> Lob;
    std::unique_ptr<TLobImportForm> Form;
};

// "Custom" chosen through a screen reader's action or the keyboard enables
// the extension box as a click does; "All" disables it again.
TEST_F(ImportFormTest, CustomExtensionEnablesItsBoxHoweverItIsChosen)
{
    QLineEdit* ext = Find<QLineEdit>("edtExt");
    auto* all = Find<QRadioButton>("rgExtItem0");
    auto* custom = Find<QRadioButton>("rgExtItem1");
    // Each case pairs a label for the failure output with one way of choosing a radio button.
    const struct {
        const char* How;
        std::function<void(QRadioButton*)> Choose;
    } cases[] = {
        {"accessibility action",
         [](QRadioButton* button) {
             QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
             // A failed ASSERT inside the lambda returns only from the lambda, so the loop goes on
             // to the other case.
             ASSERT_NE(face->actionInterface(), nullptr);
             face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
        {"keyboard", [](QRadioButton* button) { QTest::keyClick(button, Qt::Key_Space); }},
    };
    // Each pass chooses Custom and then All, so the next case starts again from All with the box
    // disabled.
    for (const auto& c : cases) {
        c.Choose(custom);
        EXPECT_TRUE(custom->isChecked()) << c.How;
        EXPECT_TRUE(ext->isEnabled()) << c.How;
        c.Choose(all);
        EXPECT_FALSE(ext->isEnabled()) << c.How;
    }
}

// A choice made in code sets what follows from it itself: only the user's
// choice is heard, once (a task loaded into the export dialog read the
// table's fields twice when both were).
TEST(RadioGroup, OnlyTheUsersChoiceIsHeardOnce)
{
    // Two items, starting on index 1, with no parent.
    TRadioGroup group(QStringLiteral("rg"), QStringLiteral("Group"), {QStringLiteral("A"), QStringLiteral("B")}, 1,
                      nullptr);
    std::vector<int> heard;
    QObject::connect(&group, &TRadioGroup::ItemChecked, [&heard](int index) { heard.push_back(index); });
    // Setting the current index and then changing it from code must both stay silent.
    group.SetItemIndex(1);
    group.SetItemIndex(0);
    EXPECT_TRUE(heard.empty());
    // ItemButton is cast so click() can be called, the same path as a user's click on the
    // unchecked item 1.
    static_cast<QAbstractButton*>(group.ItemButton(1))->click();
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_EQ(group.ItemIndex(), 1);
}

// With the defaults, the extension mode is "All", so edtExt starts disabled. Stop stays disabled
// until a job runs, and the extra-options panel shows only once its checkbox is checked.
TEST_F(ImportFormTest, OpensOnTheChosenTableWithItsFields)
{
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Import Lob"));
    EXPECT_EQ(Find<QComboBox>("cbTable")->currentText(), QStringLiteral("docs"));
    EXPECT_EQ(Find<QComboBox>("cbLobField")->currentText(), QStringLiteral("data"));
    EXPECT_EQ(Find<QComboBox>("cbNameField")->currentText(), QStringLiteral("id"));
    EXPECT_EQ(Find<QComboBox>("cbbFileExtensionField")->currentText(), QString());
    EXPECT_FALSE(Find<QLineEdit>("edtExt")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btnStop")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("pnlMoreOptions")->isVisible());
    Find<QCheckBox>("chkMoreOptions")->setChecked(true);
    EXPECT_TRUE(Find<QWidget>("pnlMoreOptions")->isVisible());
}

TEST_F(ImportFormTest, ValidationReportsTheFirstFailingRuleAndFocusesItsControl)
{
    struct TCase {
        const char* Name;
        std::function<void(ImportFormTest&)> Arrange;
        const char* Message;
        const char* Focus;
    };
    // Each case adds the settings that satisfy the rules of the cases before it. With more options
    // on and both fields still empty, the two empty fields compare equal, so the folder rule
    // fires. The later cases set the extension field to tell the last two rules apart.
    const TCase cases[] = {
        {"same name and lob field",
         [](ImportFormTest& t) {
             t.Select("cbLobField", "name");
             t.Select("cbNameField", "name");
         },
         "The filename field cannot be same to the lob field", "cbNameField"},
        {"custom extension empty",
         [](ImportFormTest& t) {
             t.Select("cbNameField", "name");
             t.Find<QRadioButton>("rgExtItem1")->click();
             t.Find<QLineEdit>("edtExt")->clear();
         },
         "Please input file extension", "edtExt"},
        {"no folder", [](ImportFormTest& t) { t.Select("cbNameField", "name"); }, "Please select a directory",
         "edtLoadFolder"},
        {"more options with both fields empty",
         [](ImportFormTest& t) {
             t.Select("cbNameField", "name");
             t.SetFolder("somewhere");
             t.Find<QCheckBox>("chkMoreOptions")->setChecked(true);
         },
         "The folder field cannot same to file extension field", "cbbFolderField"},
        {"extension field equals name field",
         [](ImportFormTest& t) {
             t.Select("cbNameField", "name");
             t.SetFolder("somewhere");
             t.Find<QCheckBox>("chkMoreOptions")->setChecked(true);
             t.Select("cbbFileExtensionField", "name");
         },
         "The file extension field cannot be same to the filename field", "cbbFileExtensionField"},
        {"folder field equals name field",
         [](ImportFormTest& t) {
             t.Select("cbNameField", "name");
             t.SetFolder("somewhere");
             t.Find<QCheckBox>("chkMoreOptions")->setChecked(true);
             t.Select("cbbFileExtensionField", "ext");
             t.Select("cbbFolderField", "name");
         },
         "The folder field cannot same to filename field", "cbbFolderField"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The old form is destroyed before a fresh one opens, so each case starts from the
        // defaults and not from the previous case's choices.
        Form.reset();
        OpenForm();
        User.Messages.clear();
        c.Arrange(*this);
        Find<QPushButton>("btnImport")->click();
        // ElementsAre demands exactly one message, so only the first failing rule may report.
        EXPECT_THAT(User.Messages, ElementsAre(c.Message));
        EXPECT_EQ(Form->focusWidget(), Find<QWidget>(c.Focus));
        // A rejected start must not write anything.
        EXPECT_EQ(Rows(), 0);
    }
}

TEST_F(ImportFormTest, ImportsTheFolderAndShowsTheSummary)
{
    Select("cbNameField", "name");
    // The stored name keeps its ".txt", which the lookup of 'f107.txt' below depends on.
    Find<QCheckBox>("chkIncludeNameExt")->setChecked(true);
    SetFolder(Dir.File("in"));
    Find<QPushButton>("btnImport")->click();
    EXPECT_THAT(User.Messages, IsEmpty());
    EXPECT_EQ(Rows(), FileCount);
    // The label uses four spaces after the count. The announced form checked below has a single
    // space.
    EXPECT_THAT(Message(), StartsWith("30 records,    Elapsed: "));
    // The summary is told to a screen reader, not only shown.
    QElapsedTimer waited;
    waited.start();
    // The announcement arrives through the event loop. Events are processed in 20 ms slices until
    // text is announced or three seconds pass.
    while (AnnouncedText(Form.get()).isEmpty() && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_THAT(FromQ(AnnouncedText(Form.get())), StartsWith("30 records, Elapsed: "));
    EXPECT_EQ(Find<QLabel>("lblPercent")->text(), QStringLiteral("100 %"));
    EXPECT_THAT(FromQ(Find<QPlainTextEdit>("memOutput")->toPlainText()), StartsWith("30 records,"));
    TDbQuery query(Db->GetConnection());
    query.SetSql("select data from docs where name='f107.txt'");
    query.Open();
    // The whole file is compared, including file 7's seven trailing zero bytes.
    EXPECT_EQ(query.GetString(0), ReadWholeFile(FileName(7)));
    // After the job the buttons return to their idle states.
    EXPECT_FALSE(Find<QPushButton>("btnStop")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("btnImport")->isEnabled());
}

// An error that ends the job is shown on the progress page, not only in the
// memo and the exception report, and told to a screen reader as written:
// without a summary before it, and without markup.
TEST_F(ImportFormTest, AJobErrorIsShownOnTheProgressPage)
{
    Select("cbNameField", "name");
    // The folder does not exist, so the job fails before any record is read.
    SetFolder(Dir.File("missing"));
    Find<QPushButton>("btnImport")->click();
    const std::string error = "Load folder \"" + Dir.File("missing") + "\" not found.";
    auto* notify = Find<QLabel>("lblNotify");
    // The notice, four spaces and a line break come before the job's own error text.
    EXPECT_EQ(FromQ(notify->text()), "Error, please see log.    \n" + error);
    EXPECT_THAT(FromQ(Find<QPlainTextEdit>("memOutput")->toPlainText()), HasSubstr(error));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !AnnouncedText(Form.get()).isEmpty(); }, 3000));
    // The announced text joins the notice and the error with a single space and no line break.
    EXPECT_EQ(FromQ(AnnouncedText(Form.get())), "Error, please see log. " + error);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notify)->text(QAccessible::Description), notify->text());
}

TEST_F(ImportFormTest, StopKeepsWhatWasImportedAndOnlyStopIsEnabledMeanwhile)
{
    Lob->EventsEveryRecord = true;
    OpenForm();
    Select("cbNameField", "name");
    SetFolder(Dir.File("in"));
    bool importEnabled = true, stopEnabled = false, helpEnabled = true;
    // Events are processed during the folder scan too; the stop waits for
    // the record loop (the progress line appears when it starts).
    std::function<void()> stopInLoop = [&] {
        if (Message().empty())
            return AtNextEvents(stopInLoop);
        importEnabled = Find<QPushButton>("btnImport")->isEnabled();
        helpEnabled = Find<QPushButton>("btnHelp")->isEnabled();
        stopEnabled = Find<QPushButton>("btnStop")->isEnabled();
        // A second start while the job runs is ignored.
        Q_EMIT Find<QPushButton>("btnImport")->clicked();
        Find<QPushButton>("btnStop")->click();
    };
    AtNextEvents(stopInLoop);
    // click() returns only after the job ends, and stopInLoop runs inside it.
    Find<QPushButton>("btnImport")->click();
    EXPECT_FALSE(importEnabled);
    EXPECT_FALSE(helpEnabled);
    EXPECT_TRUE(stopEnabled);
    const int rows = Rows();
    // Rows imported before the stop stay, but the job did not reach every file.
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, FileCount);
    // The summary's count matches the rows actually in the table.
    EXPECT_THAT(Message(), StartsWith(std::to_string(rows) + " records,    Elapsed: "));
    EXPECT_TRUE(Find<QPushButton>("btnImport")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btnStop")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("edtExt")->isEnabled());
}

TEST_F(ImportFormTest, ClosingDuringTheJobStopsItThenAsksAndCloses)
{
    Lob->EventsEveryRecord = true;
    OpenForm();
    Select("cbNameField", "name");
    SetFolder(Dir.File("in"));
    bool visibleAfterClose = false;
    int questionsDuringJob = -1;
    // Runs inside the record loop: close() does not hide the form while the job runs, and nothing
    // is asked yet.
    AtNextEvents([&] {
        Form->close();
        visibleAfterClose = Form->isVisible();
        questionsDuringJob = static_cast<int>(User.Questions.size());
    });
    User.Answers = {mbNo};
    // After the stopped job returns, the form asks once, receives the queued No, and then closes.
    Find<QPushButton>("btnImport")->click();
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(questionsDuringJob, 0);
    EXPECT_LT(Rows(), FileCount);
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_THAT(User.Questions[0], StartsWith("Save changed session now?\r\nFrom : "));
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(ImportFormTest, SavedTaskReopensWithItsSettings)
{
    Select("cbNameField", "name");
    SetFolder(Dir.File("in"));
    // The extension mode is switched to Custom so edtExt accepts "txt".
    Find<QRadioButton>("rgExtItem1")->click();
    Find<QLineEdit>("edtExt")->setText("txt");
    Find<QRadioButton>("rgImportTypeItem1")->click();
    Find<QCheckBox>("chkMoreOptions")->setChecked(true);
    Select("cbbFileExtensionField", "ext");
    Select("cbbFolderField", "folder");
    // A bare name with no folder or extension. It is completed to my_import.ilt, as the session
    // file-name test shows.
    SaveDialog.FileName = "my import";
    Find<QPushButton>("btnSave")->click();
    const std::string taskFile = Manager.GetSavedTaskFiles().at(0);
    EXPECT_THAT(taskFile, testing::EndsWith("/my_import.ilt"));
    // After saving, the form's session refers to the saved file.
    EXPECT_EQ(Form->GetSession().GetFileName(), taskFile);

    // The second form gets its table from the task file instead of SetTable.
    TLobImportForm reopened(Db.get(), Lob.get(), &Manager);
    reopened.InitTables();
    reopened.LoadTask(taskFile);
    // Looks up the combo with no null check, unlike Find.
    auto combo = [&](const char* name) { return reopened.findChild<QComboBox*>(name)->currentText(); };
    EXPECT_EQ(combo("cbTable"), QStringLiteral("docs"));
    EXPECT_EQ(combo("cbNameField"), QStringLiteral("name"));
    EXPECT_EQ(combo("cbbFileExtensionField"), QStringLiteral("ext"));
    EXPECT_EQ(combo("cbbFolderField"), QStringLiteral("folder"));
    EXPECT_EQ(reopened.findChild<QLineEdit*>("edtLoadFolder")->text(), ToQ(Dir.File("in")));
    EXPECT_TRUE(reopened.findChild<QLineEdit*>("edtExt")->isEnabled());
    EXPECT_EQ(reopened.findChild<QLineEdit*>("edtExt")->text(), QStringLiteral("txt"));
    EXPECT_TRUE(reopened.findChild<QRadioButton*>("rgImportTypeItem1")->isChecked());
    // Unchanged since loaded: no question on close.
    reopened.show();
    // The loaded task counts as unchanged, so close() asks no question.
    reopened.close();
    EXPECT_THAT(User.Questions, IsEmpty());
    EXPECT_FALSE(reopened.isVisible());
}

TEST_F(ImportFormTest, FormToSessionDropsHiddenSettings)
{
    Find<QLineEdit>("edtExt")->setText("pdf");
    Find<QCheckBox>("chkMoreOptions")->setChecked(true);
    Find<QCheckBox>("chkAfterLoadFrom")->setChecked(true);
    Select("cbbFolderField", "folder");
    // With the panel open, AfterLoadFolder is taken from the checked box.
    Form->FormToSession();
    EXPECT_TRUE(Form->GetSession().AfterLoadFolder);
    Find<QCheckBox>("chkMoreOptions")->setChecked(false);
    Find<QCheckBox>("chkAfterLoadFrom")->setChecked(false);
    // Once the panel is hidden, unchecking chkAfterLoadFrom does not reach the session, and
    // AfterLoadFolder stays true. The hidden field choices come out empty. So does the "pdf" typed
    // while the extension mode is "All".
    Form->FormToSession();
    EXPECT_EQ(Form->GetSession().Ext, "");
    EXPECT_EQ(Form->GetSession().FolderField, "");
    EXPECT_EQ(Form->GetSession().ExtensionField, "");
    EXPECT_TRUE(Form->GetSession().AfterLoadFolder);
}

TEST_F(ImportFormTest, CloseQuestionCancelAndFailedSaveKeepTheDialogOpen)
{
    // A new dialog without a folder is blank: no question.
    Form->close();
    EXPECT_THAT(User.Questions, IsEmpty());
    EXPECT_FALSE(Form->isVisible());

    Form->show();
    SetFolder(Dir.File("in"));
    struct TCase {
        const char* Name;
        TMsgButton Answer;
        std::string SaveAs;
        bool Closes;
    };
    // Cancel keeps the form open. So does Yes when the save dialog returns false because FileName
    // is empty. Only Yes with a full path saves and closes.
    const TCase cases[] = {
        {"cancel", mbCancel, "", false},
        {"yes, save dialog cancelled", mbYes, "", false},
        {"yes, saved", mbYes, Dir.File("closing.ilt"), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        User.Questions.clear();
        User.Answers = {c.Answer};
        SaveDialog.FileName = c.SaveAs;
        // The form is shown again each time, so every case starts from an open dialog.
        Form->show();
        Form->close();
        EXPECT_EQ(User.Questions.size(), 1u);
        EXPECT_EQ(Form->isVisible(), !c.Closes);
    }
    // The successful save makes closing.ilt the session's file and adds it to the manager's saved
    // tasks.
    EXPECT_EQ(Form->GetSession().GetFileName(), Dir.File("closing.ilt"));
    EXPECT_TRUE(Manager.GetSavedTasks()->Contains(Dir.File("closing.ilt")));
}

TEST_F(ImportFormTest, HelpOpensTheImportPage)
{
    Find<QPushButton>("btnHelp")->click();  // no home page set: nothing to open
    EXPECT_TRUE(User.Urls.empty());
    // With a home page set, the URL is the home page followed by /help/import_lob.html.
    WriteAppSetting(AppSettingHomePage, "https://help.example");
    Find<QPushButton>("btnHelp")->click();
    // The setting is cleared again so later tests start with no home page.
    WriteAppSetting(AppSettingHomePage, "");
    ASSERT_EQ(User.Urls.size(), 1u);
    EXPECT_EQ(User.Urls[0], "https://help.example/help/import_lob.html");
}
}
