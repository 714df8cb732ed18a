// Batch-file options: the suggested names, the checks in their order, the
// script's text, and the logon sections written into the task file.
#include "TestSupport.h"

#include "core/UIniFile.h"
#include "db/USqliteDBLogonOption.h"
#include "transfer/UBatchOptions.h"
#include "transfer/ULogonBatchOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {
// SuggestFileName replaces only the extension of the last path component, or appends the suffix
// when that component has none. A leading dot, as in ".hidden", does not start an extension.
TEST(BatchOptionsTest, SuggestsNamesBesideTheTaskFile)
{
    const struct {
        const char* Task;
        const char* Log;
        const char* Batch;
    } cases[] = {
        {"/data/a.ilt", "/data/a.log", "/data/a.sh"},
        {"/data/a.b.elt", "/data/a.b.log", "/data/a.b.sh"},
        // Only the file's own extension is replaced, not the same text in a
        // folder name before it.
        {"/data.ilt/a.ilt", "/data.ilt/a.log", "/data.ilt/a.sh"},
        // Without an extension the suggestions never name the task file itself.
        {"/data.ilt/task", "/data.ilt/task.log", "/data.ilt/task.sh"},
        {"/data/.hidden", "/data/.hidden.log", "/data/.hidden.sh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuggestFileName(c.Task, ".log"), c.Log) << c.Task;
        EXPECT_EQ(SuggestFileName(c.Task, BatchFileExt), c.Batch) << c.Task;
    }
}

// ShellQuote wraps the text in single quotes and turns each inner quote into '\'', which closes
// the quote, adds an escaped quote and reopens. So "it's" becomes 'it' then \' then 's'. Empty
// text becomes '' so it stays one argument, and $, backquotes, double quotes and backslashes have
// no effect inside single quotes.
TEST(BatchOptionsTest, QuotesEveryPathAsOneShellWord)
{
    const struct {
        const char* Text;
        const char* Quoted;
    } cases[] = {
        {"", "''"},
        {"/a b/c", "'/a b/c'"},
        {"it's", "'it'\\''s'"},
        {"$(rm -rf x); `y` \"z\" \\", "'$(rm -rf x); `y` \"z\" \\'"},
        {"''", "''\\'''\\'''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellQuote(c.Text), c.Quoted) << c.Text;
}

TEST(BatchOptionsTest, ScriptChangesToTheProgramFolderAndRunsTheTask)
{
    TBatchOptions options;
    options.Keyword = "task";
    options.ProgramFile = "/opt/my tools/SqliteQuillary";
    options.SessionFile = "/home/me/it's a task.ilt";
    options.LogFile = "/home/me/run;1.log";
    // The script changes to the program's folder, keeping its trailing slash, and exits with 1 if
    // that fails. It then runs the program as ./name with keyword=path arguments, each value
    // quoted as a single shell word.
    EXPECT_EQ(options.GetBatchText(), "#!/bin/sh\n"
                                      "cd '/opt/my tools/' || exit 1\n"
                                      "'./SqliteQuillary' task='/home/me/it'\\''s a task.ilt' "
                                      "logfile='/home/me/run;1.log'\n");
    // The running program when none is given.
    EXPECT_FALSE(TBatchOptions().ProgramFile.empty());
}

// Validate returns false and sets ErrorText to the first check that fails. The logon options are
// checked first, then the task, log and batch names, and last that the batch file differs from the
// task and log files. A null source or target option is allowed, as the last row shows.
TEST(BatchOptionsTest, ChecksTheLogonBeforeTheFileNames)
{
    TTempDir dir;
    WriteWholeFile(dir.File("db.sqlite"), "");
    TSqliteDBLogonOption noDatabase;
    TSqliteDBLogonOption goneDatabase;
    goneDatabase.Database = dir.File("gone.sqlite");
    TSqliteDBLogonOption database;
    database.Database = dir.File("db.sqlite");
    const std::string task = dir.File("a.ilt");
    const std::string log = dir.File("a.log");
    const std::string batch = dir.File("a.sh");
    const struct {
        TLogonOption* Source;
        TLogonOption* Target;
        std::string Task, Log, Batch;
        std::string Error;
    } cases[] = {
        {&noDatabase, &database, "", "", "", "Please choose Sqlite file."},
        {&database, &noDatabase, "", "", "", "Please choose Sqlite file."},
        {&goneDatabase, nullptr, task, log, batch, "File " + goneDatabase.Database + " not exists."},
        {&database, &database, "", "", "", "Please enter sessoin file name."},
        {nullptr, nullptr, task, "", "", "Please enter log file name."},
        {&database, &database, task, log, "", "Please enter batch file name."},
        {&database, &database, task, log, task, "Please choose a batch file other than the task file and the log file."},
        {&database, &database, task, log, dir.Path() + "./a.log",
         "Please choose a batch file other than the task file and the log file."},
        {&database, &database, task, log, batch, ""},
        {nullptr, nullptr, task, log, batch, ""},
    };
    for (const auto& c : cases) {
        TLogonBatchOptions options;
        options.SourceOption = c.Source;
        options.TargetOption = c.Target;
        options.SessionFile = c.Task;
        options.LogFile = c.Log;
        options.BatchFile = c.Batch;
        // The return value and ErrorText must agree: Validate returns true exactly when ErrorText
        // is empty.
        EXPECT_EQ(options.Validate(), c.Error.empty()) << c.Error;
        EXPECT_EQ(options.ErrorText, c.Error);
    }
}

TEST(BatchOptionsTest, WritesTheLogonSectionsAndAnExecutableScript)
{
    TTempDir dir;
    const std::string task = dir.File("a task.ilt");
    // The task file already holds sections. Writing must keep keys it does not own, such as Import
    // and SourceDB's Something, while replacing Database.
    WriteWholeFile(task, "[Import]\nTable=docs\nLoadFolder=/in\n[SourceDB]\nDatabase=/old.db\nSomething=kept\n");
    // The file starts at mode 0644, so the 0600 check below shows that the write tightened it.
    fs::permissions(task, fs::perms(0644));
    WriteWholeFile(dir.File("db.sqlite"), "");
    // Both passes write the same task file, so the second pass also covers switching password
    // saving on.
    for (const bool savePassword : {false, true}) {
        SCOPED_TRACE(savePassword);
        TSqliteDBLogonOption logon;
        logon.Database = dir.File("db.sqlite");
        logon.Password = "Secret-Key 1";
        logon.SavePassword = savePassword;
        TLogonBatchOptions options;
        options.SourceOption = &logon;
        options.TargetOption = &logon;
        options.Keyword = "task";
        options.SessionFile = task;
        // The log's folder is nested, contains a blank and does not exist yet; a check below shows
        // the write created it.
        options.LogFile = dir.File("logs/deep er/a.log");
        options.BatchFile = dir.File("a.sh");
        ASSERT_TRUE(options.Validate());
        options.WriteBatchFile();

        const TIniFile ini(task);
        EXPECT_EQ(ini.ReadString("Import", "Table"), "docs");
        EXPECT_EQ(ini.ReadString("Import", "LoadFolder"), "/in");
        EXPECT_EQ(ini.ReadString("SourceDB", "Something"), "kept");
        for (const char* section : {"SourceDB", "TargetDB"}) {
            EXPECT_EQ(ini.ReadString(section, "Database"), logon.Database) << section;
            // The default is the opposite of the expected value, so a missing key fails the check.
            EXPECT_EQ(ini.ReadBool(section, "SavePassword", !savePassword), savePassword) << section;
            EXPECT_EQ(ini.ReadString(section, "Password").empty(), !savePassword) << section;
        }
        // Never in clear text; a file holding the password is its owner's only.
        EXPECT_THAT(ReadWholeFile(task), Not(HasSubstr(logon.Password)));
        if (savePassword) {
            EXPECT_EQ(fs::status(task).permissions() & fs::perms::all, fs::perms(0600));
        }
        // An encrypted database whose password is not saved cannot log on
        // from the task file: the options say so.
        EXPECT_EQ(options.GetWarning().empty(), savePassword);

        EXPECT_TRUE(fs::is_directory(dir.File("logs/deep er")));
        EXPECT_EQ(ReadWholeFile(options.BatchFile), options.GetBatchText());
        // The script must be executable by its owner.
        EXPECT_NE(fs::status(options.BatchFile).permissions() & fs::perms::owner_exec, fs::perms::none);
    }

    TSqliteDBLogonOption plain;
    plain.Database = dir.File("plain.sqlite");
    TLogonBatchOptions options;
    options.SourceOption = &plain;
    // A logon option with no password gives no warning, even with no target option set.
    EXPECT_EQ(options.GetWarning(), "");
}

TEST(BatchOptionsTest, UnwritableBatchFileRaisesNamingIt)
{
    TTempDir dir;
    TBatchOptions options;
    options.SessionFile = dir.File("a.ilt");
    options.LogFile = dir.File("a.log");
    // The folder "missing" does not exist, so writing the script fails and the error must contain
    // its path.
    options.BatchFile = dir.File("missing/a.sh");
    try {
        options.WriteBatchFile();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr(options.BatchFile));
    }
}
}  // namespace
