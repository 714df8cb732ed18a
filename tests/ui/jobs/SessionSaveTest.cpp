/*
 * Tests how job sessions are saved and reopened: file-name completion by ValidateSessionFileName,
 * the session manager's save question and save flow, the save dialog's buttons, and the start
 * dialog that lists saved tasks. ChangedImport makes a session that differs from a blank one,
 * which is what makes the manager ask before closing. StartTaskDlgTest removes the saved-task list
 * file before and after each test and registers four files, two import, one export and one of
 * neither kind, so the menus can be checked by kind and order. The last test opens a chosen task
 * in the modal import dialog and closes it from a timer.
 */
#include "ui/jobs/JobFormTestSupport.h"
#include "ui/common/WindowTitleTestSupport.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "core/UTextConv.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobImportSession.h"
#include "core/UMRUListFileStore.h"
#include "transfer/USessionManager.h"
#include "ui/jobs/USessionSaveDlg.h"
#include "ui/jobs/ULobImportForm.h"
#include "ui/jobs/UStartTaskDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {
// Setting the table and the load folder is enough for ConfirmSaveChanges to treat the session as
// changed.
std::unique_ptr<TLobImportSession> ChangedImport(const std::string& folder)
{
    auto session = std::make_unique<TLobImportSession>();
    session->Table = "docs";
    session->LoadFolder = folder;
    return session;
}

TEST(SessionFileNameTest, CompletesAndCreatesTheFile)
{
    TTempDir dir;
    const std::string configDir = GetAppDataDir();
    struct TCase {
        std::string Given;
        std::string Expected;
    };
    // A bare name goes into the configuration folder, with spaces turned into underscores and
    // ".ilt" added. A path keeps its own extension, or gets ".ilt" if it has none. configDir is
    // joined with no separator, so it ends with one.
    const TCase cases[] = {
        {"my task one", configDir + "my_task_one.ilt"},
        {dir.File("with ext.task"), dir.File("with ext.task")},
        {dir.File("no ext"), dir.File("no ext.ilt")},
    };
    for (const TCase& c : cases) {
        std::string name = c.Given;
        EXPECT_EQ(ValidateSessionFileName(name, "ilt"), "") << c.Given;
        EXPECT_EQ(name, c.Expected);
        // Validation also creates the file, so each case removes it afterwards.
        EXPECT_TRUE(QFileInfo::exists(ToQ(name)));
        std::remove(name.c_str());
    }
    std::string blank = "   ";
    EXPECT_EQ(ValidateSessionFileName(blank, "ilt"), "Please choose/enter Sessoin file.");
    // The folder does not exist, so the file cannot be created and a message naming it comes back.
    std::string unwritable = dir.File("missing/x.ilt");
    EXPECT_THAT(ValidateSessionFileName(unwritable, "ilt"),
                StartsWith("Can not create Session file \"" + dir.File("missing/x.ilt") + "\": "));
    EXPECT_THAT(ValidateSessionFileName(unwritable, "ilt"), testing::EndsWith(", please select another file."));
}

TEST(SessionManagerTest, AsksOnlyForChangedSessionsWithThreeAnswers)
{
    TTempDir dir;
    TFakeUserServices user{mbNo};
    TSessionManager manager;
    TLobImportSession blank;
    // A blank session returns DontSave without asking.
    EXPECT_EQ(manager.ConfirmSaveChanges(blank), TSaveAnswer::DontSave);
    EXPECT_THAT(user.Questions, IsEmpty());

    auto session = ChangedImport(dir.Path());
    user.Answers = {mbYes, mbNo, mbCancel};
    // The queued Yes, No and Cancel map in order to Save, DontSave and Cancel.
    EXPECT_EQ(manager.ConfirmSaveChanges(*session), TSaveAnswer::Save);
    EXPECT_EQ(manager.ConfirmSaveChanges(*session), TSaveAnswer::DontSave);
    EXPECT_EQ(manager.ConfirmSaveChanges(*session), TSaveAnswer::Cancel);
    ASSERT_EQ(user.Questions.size(), 3u);
    EXPECT_EQ(user.Questions[0], "Save changed session now?\r\n" + session->GetCaption());

    // Once saved to a file, the session asks no more, and the question count stays at 3.
    session->SaveToFile(dir.File("saved.ilt"));
    EXPECT_EQ(manager.ConfirmSaveChanges(*session), TSaveAnswer::DontSave);
    EXPECT_EQ(user.Questions.size(), 3u);
}

TEST(SessionManagerTest, SaveShowsTheDialogAndMakesTheBatchFileOnRequest)
{
    EnsureAppDataDir();
    TTempDir dir;
    TFakeUserServices user{mbNo};
    TFakeSaveDialog dialog;
    TSessionManager manager;
    manager.SetSaveDialog(&dialog);
    std::vector<std::string> batches;
    manager.SetBatchFileHandler([&](const std::string& file) { batches.push_back(file); });

    auto session = ChangedImport(dir.Path());
    session->SetSavedTaskList(manager.GetSavedTasks());
    // With no FileName the fake dialog returns false, so the save fails after the dialog has shown
    // its description.
    EXPECT_FALSE(manager.SaveSession(*session));
    EXPECT_THAT(dialog.Descriptions.at(0), StartsWith("Save Session (From : "));
    EXPECT_THAT(dialog.Descriptions.at(0), HasSubstr("  To : "));

    dialog.FileName = dir.File("task.ilt");
    dialog.MakeBatch = true;
    // MakeBatch makes the manager pass the saved file to the batch handler. The saved-task list
    // set on the session records the file.
    EXPECT_TRUE(manager.SaveSession(*session));
    EXPECT_THAT(batches, ElementsAre(dir.File("task.ilt")));
    TLobImportSession loaded;
    loaded.LoadFromFile(dir.File("task.ilt"));
    EXPECT_TRUE(loaded.SameAs(*session));
    EXPECT_TRUE(manager.GetSavedTasks()->Contains(dir.File("task.ilt")));

    // Cancelled for a session with its file: still a success, no batch file.
    dialog.FileName.clear();
    // SaveChangedSession on the now-saved session returns false. Neither call makes another batch
    // file.
    EXPECT_TRUE(manager.SaveSession(*session));
    EXPECT_FALSE(manager.SaveChangedSession(*session));
    EXPECT_EQ(batches.size(), 1u);
}

TEST(SessionSaveDlgTest, ButtonsCheckTheNameBeforeAccepting)
{
    TFakeUserServices user{mbNo};
    TSessionSaveDlg dialog;
    TSessionSaveRequest request;
    request.Description = "Save Session (x)";
    request.DefaultExt = "elt";
    dialog.SetRequest(request);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Session"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("BtnBatch")->text(), QStringLiteral("Save && Make Batch File"));
    // An empty name is refused with a message. The dialog stays open with the name box focused.
    dialog.findChild<QPushButton*>("BtnSave")->click();
    EXPECT_THAT(user.Messages, ElementsAre("Please choose/enter Sessoin file."));
    EXPECT_FALSE(dialog.IsAccepted());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QWidget*>("edtSessionFile"));

    dialog.findChild<QLineEdit*>("edtSessionFile")->setText("nightly export");
    // The batch button accepts with MakeBatch set. The bare name is completed with underscores and
    // the request's ".elt" in the configuration folder.
    dialog.findChild<QPushButton*>("BtnBatch")->click();
    EXPECT_TRUE(dialog.IsAccepted());
    EXPECT_TRUE(dialog.GetMakeBatch());
    EXPECT_EQ(dialog.GetFileName(), GetAppDataDir() + "nightly_export.elt");
    // Completing the name created the file, so it is removed.
    std::remove(dialog.GetFileName().c_str());
}

class StartTaskDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAppDataDir();
        // The list file is removed before the manager is built, so its saved-task list starts
        // empty.
        std::remove(TSessionManager::SavedTasksFileName().c_str());
        Manager = std::make_unique<TSessionManager>();
        // The files exist but are empty. Only their names and kinds matter to the menus.
        for (const char* name : {"a.ilt", "b.elt", "c.txt", "d.ilt"}) {
            WriteWholeFile(Dir.File(name), "");
            Manager->GetSavedTasks()->Add(Dir.File(name));
        }
    }
    void TearDown() override { std::remove(TSessionManager::SavedTasksFileName().c_str()); }

    static QStringList Entries(const TStartTaskDlg& dialog, const char* menu)
    {
        QStringList entries;
        for (QAction* action : dialog.findChild<QMenu*>(menu)->actions())
            entries << action->text();
        return entries;
    }

    TTempDir Dir;
    TFakeUserServices User{mbNo};
    std::unique_ptr<TSessionManager> Manager;
};

TEST_F(StartTaskDlgTest, ListsSavedTasksByKindNewestFirstAndHandsTheChoiceBack)
{
    TStartTaskDlg dialog(Manager.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Start a task - SqliteQuillary"));
    // d.ilt was added after a.ilt and comes first. c.txt shows in neither menu.
    EXPECT_EQ(Entries(dialog, "pmImportTasks"), QStringList({ToQ(Dir.File("d.ilt")), ToQ(Dir.File("a.ilt"))}));
    EXPECT_EQ(Entries(dialog, "pmExportTasks"), QStringList({ToQ(Dir.File("b.elt"))}));
    // Triggering a menu entry records both the kind and the file as the dialog's choice.
    dialog.findChild<QMenu*>("pmExportTasks")->actions().at(0)->trigger();
    EXPECT_EQ(dialog.GetChoice().Kind, TStartTaskChoice::TKind::ExportTaskFile);
    EXPECT_EQ(dialog.GetChoice().FileName, Dir.File("b.elt"));

    TStartTaskDlg second(Manager.get());
    second.findChild<QPushButton*>("alblNewImportLob")->click();
    EXPECT_EQ(second.GetChoice().Kind, TStartTaskChoice::TKind::NewImport);
}

TEST_F(StartTaskDlgTest, TheDialogIsWideEnoughForItsTitle)
{
    TStartTaskDlg dialog(Manager.get());
    dialog.show();
    // Events are processed so the shown dialog has settled on its width before it is measured.
    QCoreApplication::processEvents();
    EXPECT_GE(dialog.width(), TitleBarNeed(&dialog));
    dialog.hide();
}

TEST_F(StartTaskDlgTest, MissingTaskIsReportedAndMayBeRemoved)
{
    std::remove(Dir.File("a.ilt").c_str());
    TStartTaskDlg dialog(Manager.get());
    dialog.show();
    User.Answers = {mbNo, mbYes};
    // With a.ilt removed, it is the second import entry, after the newer d.ilt.
    QAction* missing = dialog.findChild<QMenu*>("pmImportTasks")->actions().at(1);
    // Answered No: nothing is chosen, and the dialog stays open having asked once, naming the
    // missing file.
    missing->trigger();
    EXPECT_EQ(dialog.GetChoice().Kind, TStartTaskChoice::TKind::None);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_THAT(User.Questions[0], HasSubstr(Dir.File("a.ilt")));
    // Answered Yes: the entry leaves both the menu and the saved-task list.
    missing->trigger();
    EXPECT_EQ(Entries(dialog, "pmImportTasks"), QStringList({ToQ(Dir.File("d.ilt"))}));
    EXPECT_FALSE(Manager->GetSavedTasks()->Contains(Dir.File("a.ilt")));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(StartTaskDlgTest, DoNotShowOnStartWritesTheSetting)
{
    WriteAppSetting(AppSettingShowTaskListOnLaunch, "");
    TStartTaskDlg dialog(Manager.get());
    QCheckBox* notShow = dialog.findChild<QCheckBox*>("chkNotShow");
    EXPECT_FALSE(notShow->isChecked());
    // Checking the box stores "0", and unchecking it stores "-1".
    notShow->click();
    EXPECT_EQ(ReadAppSetting(AppSettingShowTaskListOnLaunch), "0");
    notShow->click();
    EXPECT_EQ(ReadAppSetting(AppSettingShowTaskListOnLaunch), "-1");
}
}

namespace {
TEST_F(StartTaskDlgTest, ChosenSavedTaskOpensInTheImportDialog)
{
    CreateDatabase(Dir.File("test.db"), "create table docs(id integer primary key, data blob, name text)");
    TTestDbObjects db(Dir.File("test.db"));
    TTestLobObjects lob(db);
    TLobImportSession session;
    // With the list attached, saving registers saved.ilt as the newest import task, the first
    // entry in the menu below.
    session.SetSavedTaskList(Manager->GetSavedTasks());
    session.Table = "docs";
    session.LobField = "data";
    session.NameField = "name";
    session.LoadFolder = Dir.Path();
    session.SaveToFile(Dir.File("saved.ilt"));

    TStartTaskDlg dialog(Manager.get());
    dialog.findChild<QMenu*>("pmImportTasks")->actions().at(0)->trigger();
    ASSERT_EQ(dialog.GetChoice().Kind, TStartTaskChoice::TKind::ImportTaskFile);

    QString shownNameField, shownFolder;
    // The form is modal, so this runs inside its event loop, reads what it loaded and closes it.
    // That lets ShowLobImportTask return.
    QTimer::singleShot(0, [&] {
        QWidget* form = QApplication::activeModalWidget();
        ASSERT_NE(form, nullptr);
        shownNameField = form->findChild<QComboBox*>("cbNameField")->currentText();
        shownFolder = form->findChild<QLineEdit*>("edtLoadFolder")->text();
        form->close();
    });
    ShowLobImportTask(nullptr, &db, &lob, Manager.get(), dialog.GetChoice().FileName);
    EXPECT_EQ(shownNameField, QStringLiteral("name"));
    EXPECT_EQ(shownFolder, ToQ(Dir.Path()));
    // The task was closed unchanged after loading, so no save question was asked.
    EXPECT_THAT(User.Questions, IsEmpty());
}
}
