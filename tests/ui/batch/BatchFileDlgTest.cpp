// The "Create Batch File" dialog and the program's batch-file creator: texts,
// suggested names and browse filters, the checks in their order, OK and
// "Create && Schedule Task" with a scheduler answered by the test.
#include "ui/common/FakeUserServices.h"
#include "TestSupport.h"

#include "core/UAppSettings.h"
#include "core/UIniFile.h"
#include "core/UTextConv.h"
#include "db/USqliteDBLogonOption.h"
#include "transfer/ULogonBatchOptions.h"
#include "ui/batch/ULogonBatchFileCreator.h"
#include "ui/batch/USimpleBatchFileCreateDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {
// User services that also record the programs started, answering with an
// exit code set by the test.
class TSchedulerServices : public TFakeUserServices {
public:
    // Returned by every RunProgram; the schedule test sets 0 and 3 to see IsCreated follow it.
    int ExitCode = 0;
    struct TRun {
        std::string Program;
        std::vector<std::string> Arguments;
        bool Wait = false;
    };
    std::vector<TRun> Runs;

    // Replaces the base's -1 so the dialog sees a scheduler that ran.
    int RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) override
    {
        Runs.push_back({program, arguments, wait});
        return ExitCode;
    }
};

class BatchFileDlgTest : public ::testing::Test {
protected:
    BatchFileDlgTest()
    {
        // The logon needs an existing database file; an empty one is enough for the checks.
        WriteWholeFile(Dir.File("db.sqlite"), "");
        Logon.Database = Dir.File("db.sqlite");
        // A name with quotes, a space, $( ) and ; tests how the batch file quotes the path for the
        // shell.
        Task = Dir.File("my 'task' $(x);.ilt");
        WriteWholeFile(Task, "[Import]\nTable=docs\n");
    }
    // SchedulerProgram is an application setting; clearing it keeps one test's value from reaching
    // the next.
    ~BatchFileDlgTest() override { WriteAppSetting("SchedulerProgram", ""); }

    // A dialog as the program's creator makes it, shown without blocking.
    std::unique_ptr<TBatchFileCreateDlg> NewDialog()
    {
        // Both getters give the same logon, so the source and target sections written to the task
        // file name the same database.
        TLogonBatchFileCreator creator([this] { return &Logon; }, [this] { return &Logon; });
        // The kind "task" sets the options' keyword and the first field's label.
        creator.Kind = "task";
        std::unique_ptr<TBatchFileCreateDlg> dialog = creator.CreateDialog();
        // show() rather than exec() keeps the test in control; the dialog is not modal here.
        dialog->show();
        return dialog;
    }
    template <class T>
    static T* Control(QWidget* dialog, const char* name)
    {
        // A missing control records a failure naming it and yields null.
        T* control = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    static std::string Text(QWidget* dialog, const char* edit)
    {
        return FromQ(Control<QLineEdit>(dialog, edit)->text());
    }
    static void SetText(QWidget* dialog, const char* edit, const std::string& text)
    {
        Control<QLineEdit>(dialog, edit)->setText(ToQ(text));
    }
    // Clicks the button; a text viewer that opens meanwhile is read and closed.
    QString Click(QWidget* dialog, const char* button)
    {
        QString shown;
        // Ends with this call, so it never acts in a later test.
        QTimer closer;
        closer.setSingleShot(true);
        // Runs from the event loop of whatever modal viewer the click opens: it copies memLog's
        // text, then closes the viewer so click() can return.
        QObject::connect(&closer, &QTimer::timeout, [&shown] {
            if (QWidget* viewer = QApplication::activeModalWidget()) {
                if (auto* memo = viewer->findChild<QPlainTextEdit*>("memLog"))
                    shown = memo->toPlainText();
                viewer->close();
            }
        });
        // A zero interval fires at the first event processing, inside the viewer's own loop if one
        // opens.
        closer.start(0);
        // If no viewer opens, the timer never fires and Click returns an empty string.
        Control<QPushButton>(dialog, button)->click();
        return shown;
    }

    TTempDir Dir;
    TSqliteDBLogonOption Logon;
    std::string Task;
    TSchedulerServices Services;
};

TEST_F(BatchFileDlgTest, ShowsItsTextsAndTakesNamesFromTheBrowseDialogsOnly)
{
    auto dialog = NewDialog();
    EXPECT_EQ(dialog->windowTitle(), "Create Batch File");
    const struct {
        const char* Name;
        const char* Text;
    } labels[] = {{"lblSessionFile", "Task File"}, {"lblLogFile", "Log File"}, {"LblBatchFile", "Batch File"}};
    for (const auto& label : labels)
        EXPECT_EQ(Control<QLabel>(dialog.get(), label.Name)->text().remove('&'), label.Text);
    const struct {
        const char* Name;
        const char* Text;
    } buttons[] = {{"BtnOK", "OK"}, {"BtnScheduleTask", "Create && Schedule Task"}, {"BtnCancel", "Cancel"}};
    for (const auto& button : buttons) {
        EXPECT_EQ(Control<QPushButton>(dialog.get(), button.Name)->text(), button.Text);
        EXPECT_TRUE(Control<QPushButton>(dialog.get(), button.Name)->isVisible());
    }
    EXPECT_TRUE(Control<QPushButton>(dialog.get(), "BtnOK")->isDefault());
    EXPECT_EQ(dialog->GetBatchOptions()->Keyword, "task");
    ASSERT_NE(dynamic_cast<TLogonBatchOptions*>(dialog->GetBatchOptions()), nullptr);
    EXPECT_EQ(static_cast<TLogonBatchOptions*>(dialog->GetBatchOptions())->SourceOption, &Logon);

    // Presetting the task file suggests the others and sets the filters.
    dialog->SetSessionFile(Task);
    EXPECT_EQ(Text(dialog.get(), "edtSessionFile"), Task);
    EXPECT_EQ(Text(dialog.get(), "edtLogFile"), Dir.File("my 'task' $(x);.log"));
    EXPECT_EQ(Text(dialog.get(), "edtBatchFile"), Dir.File("my 'task' $(x);.sh"));
    // Each browse button says what it browses for.
    const std::pair<const char*, const char*> browseNames[] = {{"edtSessionFile", "Browse for Session File"},
                                                               {"edtLogFile", "Browse for Log File"},
                                                               {"edtBatchFile", "Browse for Batch File"}};
    for (const auto& [edit, name] : browseNames)
        EXPECT_EQ(Control<QToolButton>(dialog.get(), (std::string(edit) + "Browse").c_str())->accessibleName(), name);
    // The fields are read-only, so only browsing changes them; each browse click takes the next
    // queued file.
    for (const char* edit : {"edtSessionFile", "edtLogFile", "edtBatchFile"}) {
        EXPECT_TRUE(Control<QLineEdit>(dialog.get(), edit)->isReadOnly()) << edit;
        Services.Files.push_back(Dir.File(std::string("chosen ") + edit));
        Control<QToolButton>(dialog.get(), (std::string(edit) + "Browse").c_str())->click();
        EXPECT_EQ(Text(dialog.get(), edit), Dir.File(std::string("chosen ") + edit));
    }
    // Filters appear in browse order, each as "description|pattern".
    EXPECT_THAT(Services.Filters,
                ElementsAre("Session File (*.ilt)|*.ilt", "Log Files (*.log)|*.log", "Batch File (*.sh)|*.sh"));
}

TEST_F(BatchFileDlgTest, KindOtherThanTaskChangesNothing)
{
    TSimpleBatchFileCreateDlg dialog;
    dialog.SetKind("session");
    EXPECT_EQ(dialog.GetBatchOptions()->Keyword, "session");
    EXPECT_EQ(Control<QLabel>(&dialog, "lblSessionFile")->text().remove('&'), "Session File");
    // The kind is matched without regard to case and stored as "task".
    dialog.SetKind("TASK");
    EXPECT_EQ(dialog.GetBatchOptions()->Keyword, "task");
    EXPECT_EQ(Control<QLabel>(&dialog, "lblSessionFile")->text().remove('&'), "Task File");
}

TEST_F(BatchFileDlgTest, OkReportsTheFirstFailingCheckAndStaysOpen)
{
    const struct {
        bool LoggedOn;
        std::string Task, Log, Batch;
        const char* Message;
    } cases[] = {
        {false, "", "", "", "Please choose Sqlite file."},
        {true, "", "", "", "Please enter sessoin file name."},
        {true, Task, "", "", "Please enter log file name."},
        {true, Task, Dir.File("a.log"), "", "Please enter batch file name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        // An empty database path counts as not logged on, the first check.
        Logon.Database = c.LoggedOn ? Dir.File("db.sqlite") : std::string();
        auto dialog = NewDialog();
        // Each row fills every field before the one that should fail, so exactly one message is
        // expected.
        SetText(dialog.get(), "edtSessionFile", c.Task);
        SetText(dialog.get(), "edtLogFile", c.Log);
        SetText(dialog.get(), "edtBatchFile", c.Batch);
        Services.Messages.clear();
        Click(dialog.get(), "BtnOK");
        EXPECT_THAT(Services.Messages, ElementsAre(c.Message));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->IsCreated());
        // A refused OK leaves the task file untouched.
        EXPECT_EQ(ReadWholeFile(Task), "[Import]\nTable=docs\n");
    }
}

TEST_F(BatchFileDlgTest, OkWritesBothFilesSaysSoAndShowsTheBatchFile)
{
    Logon.Password = "Db Key 7";
    auto dialog = NewDialog();
    dialog->SetSessionFile(Task);
    const std::string batch = Text(dialog.get(), "edtBatchFile");
    const QString shown = Click(dialog.get(), "BtnOK");
    // The password warning comes first, then the confirmation naming the batch file.
    ASSERT_EQ(Services.Messages.size(), 2u);
    // The password is not saved: the batch file could not log on.
    EXPECT_THAT(Services.Messages[0], HasSubstr("will fail to log on"));
    EXPECT_EQ(Services.Messages[1], "File " + batch + " Created.");
    EXPECT_TRUE(dialog->IsCreated());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(FromQ(shown), ReadWholeFile(batch));
    // Inside single quotes each quote of the path becomes '\'', so my 'task' becomes 'my
    // '\''task'\'' ...'.
    EXPECT_THAT(ReadWholeFile(batch), HasSubstr("task='" + Dir.File("my '\\''task'\\'' $(x);.ilt") + "'"));
    const TIniFile ini(Task);
    // Saving keeps the Import section and adds a database section for source and target.
    EXPECT_EQ(ini.ReadString("Import", "Table"), "docs");
    EXPECT_EQ(ini.ReadString("SourceDB", "Database"), Logon.Database);
    EXPECT_EQ(ini.ReadString("TargetDB", "Database"), Logon.Database);
    // OK alone never starts the scheduler.
    EXPECT_TRUE(Services.Runs.empty());
}

TEST_F(BatchFileDlgTest, ScheduleStartsTheSchedulerWithTheBatchFileAsOneArgument)
{
    // Without a scheduler program nothing is written and the dialog stays.
    {
        auto dialog = NewDialog();
        dialog->SetSessionFile(Task);
        Click(dialog.get(), "BtnScheduleTask");
        ASSERT_EQ(Services.Messages.size(), 1u);
        EXPECT_THAT(Services.Messages[0], HasSubstr("No scheduler program is set"));
        EXPECT_THAT(Services.Messages[0], HasSubstr("\"SchedulerProgram\""));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(fs::exists(Dir.File("my 'task' $(x);.sh")));
        EXPECT_TRUE(Services.Runs.empty());
    }
    // A path with a space shows that the scheduler gets the batch file as one argument.
    WriteAppSetting("SchedulerProgram", "/opt/the scheduler/run");
    for (const int exitCode : {0, 3}) {
        SCOPED_TRACE(exitCode);
        Services.Messages.clear();
        Services.Runs.clear();
        Services.ExitCode = exitCode;
        auto dialog = NewDialog();
        dialog->SetSessionFile(Task);
        const std::string batch = Text(dialog.get(), "edtBatchFile");
        Click(dialog.get(), "BtnScheduleTask");
        ASSERT_EQ(Services.Runs.size(), 1u);
        EXPECT_EQ(Services.Runs[0].Program, "/opt/the scheduler/run");
        EXPECT_THAT(Services.Runs[0].Arguments, ElementsAre("application=" + batch));
        EXPECT_TRUE(Services.Runs[0].Wait);
        EXPECT_TRUE(fs::exists(batch));
        // The batch file is written and the dialog closes with either exit code; only 0 counts as
        // created, and no message is shown.
        EXPECT_EQ(dialog->IsCreated(), exitCode == 0);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(Services.Messages.empty());
    }
    // A refused check starts nothing.
    Services.Runs.clear();
    auto dialog = NewDialog();
    // With no task file the first check refuses, before anything is written or run.
    Click(dialog.get(), "BtnScheduleTask");
    EXPECT_THAT(Services.Messages, ElementsAre("Please enter sessoin file name."));
    EXPECT_TRUE(Services.Runs.empty());
}

TEST_F(BatchFileDlgTest, CreatorRunsAFreshModalDialogPerCall)
{
    // A null second getter is accepted when the dialog is only run.
    TLogonBatchFileCreator creator([this] { return &Logon; }, nullptr);
    creator.Kind = "task";
    std::vector<std::string> seen;
    for (int call = 0; call < 2; ++call) {
        // Queued before the modal run starts, so it fires inside that run's loop, records the
        // dialog's title and fields, and cancels.
        QTimer::singleShot(0, [&seen] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            seen.push_back(FromQ(dialog->windowTitle()) + ": " + Text(dialog, "edtSessionFile") + "|" +
                           Text(dialog, "edtBatchFile"));
            Control<QPushButton>(dialog, "BtnCancel")->click();
        });
        // The first call opens empty fields; the second prefills the task file and derives the
        // batch name.
        if (call == 0)
            creator.Execute();
        else
            creator.ExecuteForSession(Task);
    }
    // The second dialog shows none of the first's state: each call builds a new dialog.
    EXPECT_THAT(seen, ElementsAre("Create Batch File: |",
                                  "Create Batch File: " + Task + "|" + Dir.File("my 'task' $(x);.sh")));
    // Cancel writes nothing into the task file.
    EXPECT_EQ(ReadWholeFile(Task), "[Import]\nTable=docs\n");
}
}  // namespace
