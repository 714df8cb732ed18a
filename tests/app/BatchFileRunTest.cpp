// "Save && Make Batch File" end to end: the application object's session
// manager saves an import task, its batch-file creator writes the logon into
// the task file and the script, and the script, run as a child process,
// imports the files and writes its log. Every path holds blanks, quotes,
// "$(...)" and ";", none of which may run as a command.
#include "CmdLineTestSupport.h"
#include "DbTestSupport.h"

#include "core/UTextConv.h"
#include "db/UDBLogonOption.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/UBatchOptions.h"
#include "transfer/ULobImportSession.h"
#include "transfer/USessionManager.h"
#include "app/window/UQuillaryBatchFiles.h"
#include "ui/batch/UBatchFileCreateDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {
// The save dialog accepts the file and asks for the batch file.
class TSaveWithBatch : public TSessionSaveDialog {
public:
    explicit TSaveWithBatch(std::string fileName) : FileName(std::move(fileName)) {}
    bool Execute(TSessionSaveRequest& request) override
    {
        request.FileName = FileName;
        request.MakeBatch = true;
        return true;
    }
    std::string FileName;
};

// Every file below the folder with the name.
std::vector<std::string> FilesNamed(const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() == name)
            found.push_back(entry.path().string());
    return found;
}

TEST(BatchFileRun, SavedTaskRunsFromItsBatchFile)
{
    TTempDir dir;
    const std::string odd = " it's $(touch pwned); x";
    const std::string home = dir.File("work" + odd);
    for (const char* sub : {"/in", "/prog", "/home", "/config"})
        fs::create_directories(home + sub);
    // The program started from a folder with the same characters.
    fs::create_symlink(QUILLARY_EXE, home + "/prog/SqliteQuillary");
    const std::string key = "Batch Key;'1'";
    const std::string db = home + "/docs" + odd + ".db";
    CreateDatabase(db, "create table docs(name text, data blob)", key, "chacha20");
    WriteWholeFile(home + "/in/a.txt", "first");
    WriteWholeFile(home + "/in/b.bin", std::string("\0\x01\xff", 3));

    TTestApp app;
    app->GetDBObjectFactory()->GetLogon()->LogonFromParams({"database=" + db, "password=" + key});
    app->GetSourceLogonOption()->SavePassword = true;

    const std::string task = home + "/task" + odd + ".ilt";
    const std::string log = home + "/new logs" + odd + "/run.log";
    TLobImportSession session;
    session.Table = "docs";
    session.LobField = "data";
    session.NameField = "name";
    session.IncludeNameExt = true;
    session.LoadFolder = home + "/in";
    TSaveWithBatch saveDialog(task);
    TSessionManager* manager = app->GetSessionManager();
    manager->SetSaveDialog(&saveDialog);
    TQuillaryBatchFiles batchFiles(*TQuillary::Instance());

    // The batch-file dialog: the program's path and the log file set, then
    // OK; the batch file's viewer is closed.
    std::string batch;
    bool clicked = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<TBatchFileCreateDlg*>(modal); dialog && !clicked) {
            clicked = true;
            dialog->GetBatchOptions()->ProgramFile = home + "/prog/SqliteQuillary";
            dialog->findChild<QLineEdit*>("edtLogFile")->setText(ToQ(log));
            batch = FromQ(dialog->findChild<QLineEdit*>("edtBatchFile")->text());
            // Queued: the timer must be free to close the viewer that OK opens.
            QMetaObject::invokeMethod(dialog->findChild<QPushButton*>("BtnOK"), "click", Qt::QueuedConnection);
        } else if (modal && !dynamic_cast<TBatchFileCreateDlg*>(modal)) {
            modal->close();
        }
    });
    driver.start(10);
    ASSERT_TRUE(manager->SaveSession(session));
    driver.stop();
    manager->SetSaveDialog(nullptr);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(batch, home + "/task" + odd + ".sh");
    EXPECT_THAT(ReadWholeFile(task), Not(HasSubstr(key)));
    EXPECT_EQ(fs::status(task).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_TRUE(fs::is_directory(home + "/new logs" + odd));

    // The script runs as its own program, with no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), ToQ(home + "/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ToQ(home + "/config"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(ToQ(dir.Path()));
    process.start(ToQ(batch), QStringList());
    ASSERT_TRUE(process.waitForFinished(60000)) << FromQ(process.errorString());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    EXPECT_EQ(MaskedLog(ReadWholeFile(log)), "[T] [info]\t" + task + "\r\n[T] 2 records    Elapsed: E\r\n");
    TDbConnection connection("SQLite");
    connection.SetDatabase(db);
    connection.SetSpecificOption("EncryptionKey", key);
    connection.Connect();
    TDbQuery query(&connection);
    query.SetSql("select name, data from docs order by name");
    query.Open();
    std::vector<std::string> rows;
    for (; !query.Eof(); query.Next()) {
        const TDbBlobView blob = query.GetBlob(1);
        rows.push_back(query.GetString(0) + "=" + std::string(static_cast<const char*>(blob.Data), blob.Size));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"a.txt=first", "b.bin=" + std::string("\0\x01\xff", 3)}));
    // Nothing of a path ran as a command.
    EXPECT_TRUE(FilesNamed(dir.Path(), "pwned").empty());
    EXPECT_FALSE(fs::exists(fs::path(QUILLARY_EXE).parent_path() / "pwned"));
}
}  // namespace
