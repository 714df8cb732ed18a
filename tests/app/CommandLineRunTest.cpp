// The real program run from the command line as a child process: no display,
// a fresh user whose configuration folder does not exist yet, temporary
// folders for everything else.
#include "CmdLineTestSupport.h"
#include "DbTestSupport.h"

#include "core/UTextConv.h"
#include "db/USqliteDBLogonOption.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/ULobExportSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// ExitCode stays -1, and Out and Err stay empty, when RunProgram gives up on the program;
// otherwise all three are filled from the finished process.
struct TRunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Every file below the folder (path inside it => content).
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    // An absent folder gives an empty map rather than an iteration error, so a comparison against
    // the expected files fails on its contents.
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    // Only regular files are kept, keyed by their path relative to the folder; for example
    // "in/sub/deep.bin" below "in" becomes the key "sub/deep.bin".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path().string());
    return files;
}

// Rows of a query on the database (opened with its key): the columns of a
// row joined by "|", the large object column (data) as its bytes.
std::vector<std::string> Rows(const std::string& database, const std::string& key, const std::string& sql)
{
    // A fresh connection of the test's own, separate from the program's, so the rows are read from
    // what the program left on disk.
    TDbConnection connection("SQLite");
    connection.SetDatabase(database);
    connection.SetSpecificOption("EncryptionKey", key);
    connection.Connect();
    TDbQuery query(&connection);
    query.SetSql(sql);
    query.Open();
    std::vector<std::string> rows;
    // Every row is read until Eof, in the order the query gives.
    for (; !query.Eof(); query.Next()) {
        std::string row;
        for (int i = 0; i < query.GetFieldCount(); ++i) {
            // Each column is read as a blob, so text and numbers come back as their bytes; for
            // example "select count(*)" on an empty table yields the row "0".
            const TDbBlobView blob = query.GetBlob(i);
            if (i > 0)
                row += '|';
            // Appending by size keeps embedded zero bytes, so content such as "\0\r\n\x1a"
            // survives whole.
            row.append(static_cast<const char*>(blob.Data), blob.Size);
        }
        rows.push_back(row);
    }
    return rows;
}

// Each test has its own temporary folder Dir; the program's home, configuration, log and data
// files all live there.
class CommandLineRun : public ::testing::Test {
protected:
    // Only the home folder is made: the configuration folder is left for the program to create,
    // which the import test checks.
    CommandLineRun() { std::filesystem::create_directories(Home()); }

    // Runs the program with the arguments in the temporary folder, without a
    // display, with HOME and XDG_CONFIG_HOME in the temporary folder.
    TRunResult RunProgram(const std::vector<std::string>& arguments, const std::string& configHome = std::string())
    {
        QStringList args;
        for (const std::string& argument : arguments)
            args << ToQ(argument);
        QProcess process;
        // The environment and the working folder are set before the start, so they apply to the
        // child process.
        process.setProcessEnvironment(ProgramEnvironment(configHome));
        process.setWorkingDirectory(ToQ(Dir.Path()));
        StartProgram(process, args);
        TRunResult result;
        // Waits at most 60 seconds; a timeout or a crash records a failure and returns the default
        // result with exit code -1.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the program did not end normally";
            return result;
        }
        result.ExitCode = process.exitCode();
        // Both streams are read only after the process has ended, so each holds the run's whole
        // output.
        result.Out = FromQ(QString::fromUtf8(process.readAllStandardOutput()));
        result.Err = FromQ(QString::fromUtf8(process.readAllStandardError()));
        return result;
    }

    // No display; HOME and XDG_CONFIG_HOME in the temporary folder.
    QProcessEnvironment ProgramEnvironment(const std::string& configHome = std::string()) const
    {
        // Starts from this process's environment and removes the display variables, so the program
        // cannot open a window or reach a display server.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), ToQ(Home()));
        // An empty configHome selects the fixture's config folder; the export test passes a path
        // below a plain file, so the program cannot create it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), ToQ(configHome.empty() ? ConfigHome() : configHome));
        return env;
    }

    // The program, or with WithoutCapabilities the program run as root
    // without the capabilities that let root read any file (any other user
    // has none of them anyway).
    void StartProgram(QProcess& process, QStringList args) const
    {
        // The plain start serves whenever the flag is off or the test is not running as root.
        if (!WithoutCapabilities || geteuid() != 0) {
            process.start(QStringLiteral(QUILLARY_EXE), args);
            return;
        }
        // The prepends run in reverse, giving "setpriv --inh-caps=-all --bounding-set=-all --
        // <program> <arguments>", so setpriv drops the capabilities before it starts the program
        // with the same arguments.
        args.prepend(QStringLiteral(QUILLARY_EXE));
        args.prepend(QStringLiteral("--"));
        args.prepend(QStringLiteral("--bounding-set=-all"));
        args.prepend(QStringLiteral("--inh-caps=-all"));
        process.start(QStringLiteral("setpriv"), args);
    }

    // Every path below derives from Dir, so each test's files are apart from every other test's.
    std::string Home() const { return Dir.File("home"); }
    std::string ConfigHome() const { return Dir.File("config"); }
    // The program's own folder inside XDG_CONFIG_HOME, where the test expects the saved-task list.
    std::string ConfigFolder() const { return ConfigHome() + "/SqliteQuillary"; }
    std::string Log() const { return Dir.File("run.log"); }
    // Masks the time stamps and elapsed times so the log can be compared with exact text.
    std::string LogText() const { return MaskedLog(ReadWholeFile(Log())); }
    void Folder(const std::string& name) const { std::filesystem::create_directories(Dir.File(name)); }

    // The secret is in none of the program's outputs.
    void ExpectSecretNowhere(const std::string& secret, const TRunResult& run)
    {
        // The raw log is searched, not LogText, so the masking cannot hide a secret.
        EXPECT_THAT(ReadWholeFile(Log()), Not(HasSubstr(secret)));
        EXPECT_THAT(run.Out + run.Err, Not(HasSubstr(secret)));
        // Every file the program wrote below the configuration home is searched as well, each
        // failure naming the file.
        for (const auto& [name, content] : FilesBelow(ConfigHome()))
            EXPECT_THAT(content, Not(HasSubstr(secret))) << name;
    }

    // The per-test temporary folder from which every path of the fixture is built.
    TTempDir Dir;
    // Once set, the flag holds for every later run of the same test.
    bool WithoutCapabilities = false;
};

TEST_F(CommandLineRun, ImportTaskLogsOnFromArgumentsToAnEncryptedDatabase)
{
    // A key with a space and a hyphen, passed as a command-line argument.
    const std::string key = "Import Key-1";
    const std::string db = Dir.File("docs.db");
    // The database is encrypted with the chacha20 cipher, so the program must use the key from the
    // command line to read it.
    CreateDatabase(db, "create table docs(name text, data blob, ext text)", key, "chacha20");
    std::string allBytes;
    // A file holding every byte value from 0 to 255, so no byte is changed by the import.
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    // The cases include an empty file, text with CR LF and UTF-8, and a file in a sub-folder,
    // which is reached only through IncludeSubFolder.
    const std::map<std::string, std::string> files{
        {"all.bin", allBytes}, {"note.txt", "h\xc3\xa9llo\r\nw\xc3\xb6rld\n"}, {"empty.dat", ""},
        {"sub/deep.bin", std::string("\0\r\n\x1a", 4)}};
    // Creates both "in" and "in/sub" before the files are written.
    Folder("in/sub");
    for (const auto& [name, content] : files)
        WriteWholeFile(Dir.File("in/" + name), content);
    const std::string task = Dir.File("import.ilt");
    WriteWholeFile(task, "[Import]\nTable=docs\nLobField=data\nLoadFolder=" + Dir.File("in") +
                             "\nIncludeSubFolder=1\nNameField=name\nIncludeNameExt=1\nExtensionField=ext\n");
    // The configuration folder must not exist yet, so the run's creating it is checked below.
    ASSERT_FALSE(std::filesystem::exists(ConfigHome()));

    // The logon comes only from the arguments sqlite_database and sqlite_password.
    const TRunResult run = RunProgram(
        {"task=" + task, "logfile=" + Log(), "sqlite_database=" + db, "sqlite_password=" + key});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // Four files give "4 records"; the log lines end in CR LF.
    EXPECT_EQ(LogText(), "[T] [info]\t" + task + "\r\n[T] 4 records    Elapsed: E\r\n");

    // Each expected row is name|content|extension without its dot; for example "sub/deep.bin"
    // becomes "deep.bin|\0\r\n\x1a|bin", since IncludeNameExt keeps the extension in the name.
    std::vector<std::string> expected;
    for (const auto& [name, content] : files)
        expected.push_back(std::filesystem::path(name).filename().string() + "|" + content + "|" +
                           std::filesystem::path(name).extension().string().substr(1));
    // Sorted to match the query's "order by name".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Rows(db, key, "select name, data, ext from docs order by name"), expected);

    // The configuration folder was made, and the task joined the saved list.
    EXPECT_TRUE(std::filesystem::is_directory(ConfigFolder()));
    // The task file's path is in the saved-task list.
    EXPECT_THAT(ReadWholeFile(ConfigFolder() + "/saved_tasks.txt"), HasSubstr(task));
    // The key may appear in the command line, but not in the log, the output or the configuration
    // files.
    ExpectSecretNowhere(key, run);
}

TEST_F(CommandLineRun, ExportTaskLogsOnFromTheTaskFilesEncryptedPassword)
{
    // A key for an aes256cbc database that is never passed on the command line.
    const std::string key = "Export-Key 2";
    const std::string db = Dir.File("pics.db");
    CreateDatabase(db, "create table pics(id integer, name text, data blob, kind text)", key, "aes256cbc");
    std::string big;
    // A 300000-byte blob of varying bytes, to check that a large object is exported whole.
    for (unsigned i = 0; i < 300000; ++i)
        big += static_cast<char>((i * 7919u) >> 3);
    // File is the name the export is expected to give each row: for example "x/y:1" with kind
    // "bin" becomes "x_y_1.bin", and "plain" with "image/png" becomes "plain.image.png".
    const struct {
        const char* Name;
        std::string Data;
        const char* Kind;
        const char* File;
    } rows[] = {
        {"x/y:1", big, "bin", "x_y_1.bin"},
        {"plain", "text\r\n", "image/png", "plain.image.png"},
        {"nothing", "", "dat", "nothing.dat"},
    };
    {
        // The scope ends this connection before the program runs, so the program is the only one
        // using the database.
        TDbConnection connection("SQLite");
        connection.SetDatabase(db);
        connection.SetSpecificOption("EncryptionKey", key);
        connection.Connect();
        TDbQuery insert(&connection);
        // id is left unset; the task names rows by name and kind only.
        insert.SetSql("insert into pics(name, data, kind) values (:name, :data, :kind)");
        for (const auto& row : rows) {
            insert.BindText("name", row.Name);
            insert.BindBlob("data", row.Data.data(), row.Data.size());
            insert.BindText("kind", row.Kind);
            insert.Execute();
        }
    }
    const std::string task = Dir.File("export.elt");
    // The logon, password included, is saved into the task file under "SourceDB", which is where
    // the program reads it from.
    TSqliteDBLogonOption option;
    option.Database = db;
    option.Password = key;
    option.SavePassword = true;
    option.SaveToIni(task, "SourceDB");
    TLobExportSession session;
    session.Table = "pics";
    session.Where = "kind <> 'none'";
    session.LobField = "data";
    session.NameField = "name";
    session.ExtField = "kind";
    session.UnloadFolder = Dir.File("out");
    session.SaveToFile(task);
    // The saved password must not appear as plain text in the task file.
    ASSERT_THAT(ReadWholeFile(task), Not(HasSubstr(key)));
    // The export folder exists before the run; the program only writes files into it.
    Folder("out");
    // The configuration folder cannot be made (a file stands in its way):
    // the saved-task list is not written, and the task runs all the same.
    WriteWholeFile(Dir.File("blocked"), "");

    // No logon arguments: the logon must come from the task file. The config home lies below a
    // plain file, so it cannot be made.
    const TRunResult run = RunProgram({"task=" + task, "logfile=" + Log()}, Dir.File("blocked/config"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(LogText(), "[T] [info]\t" + task + "\r\n[T] 3 records    Elapsed: E\r\n");
    const std::map<std::string, std::string> files = FilesBelow(Dir.File("out"));
    // Equal counts show that no extra file was written.
    EXPECT_EQ(files.size(), std::size(rows));
    for (const auto& row : rows) {
        ASSERT_EQ(files.count(row.File), 1u) << row.File;
        // Compared with == so that a mismatch reports only the file name, not the data.
        EXPECT_TRUE(files.at(row.File) == row.Data) << row.File;  // byte for byte
    }
    ExpectSecretNowhere(key, run);
}

// Run as any user but root, without capabilities (a kernel that keeps
// linking by descriptor to privileged processes sends the files through
// /proc then): new files and a file from before the run, byte for byte.
TEST_F(CommandLineRun, ExportWithoutCapabilitiesWritesEveryFileWhole)
{
    const std::string db = Dir.File("plain.db");
    // An unencrypted database; 'b' is 70000 zero bytes and 'old' holds text.
    CreateDatabase(db, "create table t(name text, data blob);"
                       "insert into t values ('a', x'00ff10'), ('b', zeroblob(70000)), ('old', 'new text')");
    TLobExportSession session;
    session.Table = "t";
    session.LobField = "data";
    session.NameField = "name";
    // A custom extension: every file ends in ".bin", whatever the row holds.
    session.ExtType = TExportExtType::Custom;
    session.Ext = "bin";
    session.UnloadFolder = Dir.File("out");
    const std::string task = Dir.File("export.elt");
    session.SaveToFile(task);
    Folder("out");
    // A longer file already there: the expected "new text" shows it is replaced whole, with no old
    // tail left behind.
    WriteWholeFile(Dir.File("out/old.bin"), "an older and longer content");
    WithoutCapabilities = true;

    // The logon comes from the "database=" argument, since the task file has no logon.
    const TRunResult run = RunProgram({"task=" + task, "database=" + db, "logfile=" + Log()});
    // The log is appended to the failure message, for diagnosis.
    EXPECT_EQ(run.ExitCode, 0) << run.Err << LogText();
    const std::map<std::string, std::string> files = FilesBelow(Dir.File("out"));
    const std::map<std::string, std::string> expected = {
        {"a.bin", std::string("\0\xff\x10", 3)}, {"b.bin", std::string(70000, '\0')}, {"old.bin", "new text"}};
    // The exact map catches a missing file, an extra file, a truncated file or a stale tail.
    EXPECT_TRUE(files == expected);
}

TEST_F(CommandLineRun, SqlScriptRunsAndItsLoggedTextHidesKeys)
{
    const std::string db = Dir.File("notes.db");
    // The main database has no key; only the attached side database is encrypted.
    CreateDatabase(db, "create table t(x)");
    const std::string script = Dir.File("script.sql");
    const std::string side = Dir.File("side.db");
    CreateDatabase(side, "create table s(x)", "Side-Secret");
    // The script starts with a UTF-8 byte order mark; the expected log below has no mark and CR LF
    // line ends.
    WriteWholeFile(script, "\xef\xbb\xbf" "create table notes(n text);\ninsert into notes values ('a'), ('\xc3\xa9');\n"
                           "attach database '" + side + "' as side key 'Side-Secret';\n"
                           "insert into side.s values (1);\ndetach database side;\n");

    // The script runs against the database named in the arguments.
    const TRunResult run = RunProgram({"sql=" + script, "database=" + db, "logfile=" + Log()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The logged script shows the key of the attach statement as '***'.
    EXPECT_EQ(LogText(), "[T] [info]\tstart execute sql.\r\n"
                         "[T] [info]\tcreate table notes(n text);\r\ninsert into notes values ('a'), ('\xc3\xa9');\r\n"
                         "attach database '" + side + "' as side key '***';\r\n"
                         "insert into side.s values (1);\r\ndetach database side;\r\n\r\n"
                         "[T] [info]\tend execute sql.\r\n");
    // Two rows in insertion order; the accented value is stored as its UTF-8 bytes.
    EXPECT_EQ(Rows(db, "", "select n from notes order by rowid"), (std::vector<std::string>{"a", "\xc3\xa9"}));
    // The row in the side database shows that the attach with its key worked.
    EXPECT_EQ(Rows(side, "Side-Secret", "select x from s"), std::vector<std::string>{"1"});
    // Checks every output for the side database's key.
    ExpectSecretNowhere("Side-Secret", run);
}

// Each way a run can end, with the log lines it leaves and its exit code.
TEST_F(CommandLineRun, EveryOutcomeHasItsLogLinesAndExitCode)
{
    // A separate database for the table of cases below.
    const std::string db = Dir.File("data.db");
    // The nums table has an integer id, so a file name cannot be stored as its name.
    CreateDatabase(db, "create table docs(name text, data blob); create table nums(id integer, data blob)");
    Folder("in");
    WriteWholeFile(Dir.File("in/photo.jpg"), "jpeg");
    const std::string noSource = Dir.File("no-source.ilt");
    // This task has neither a "SourceDB" section nor a LobField.
    WriteWholeFile(noSource, "[Import]\nTable=docs\n");
    // The same content as noSource, but the upper-case ".ILT" extension makes it "invalid task
    // file" once logged on.
    const std::string capitals = Dir.File("job.ILT");
    WriteWholeFile(capitals, "[Import]\nTable=docs\n");
    const std::string missingTable = Dir.File("missing-table.ilt");
    // A table that does not exist, so the job fails as a whole before any file is read.
    WriteWholeFile(missingTable, "[Import]\nTable=missing\nLobField=data\nNameField=name\nLoadFolder=" +
                                     Dir.File("in") + "\n");
    const std::string numbers = Dir.File("numbers.ilt");
    // The name "photo" is to go into the integer field id, so the one file fails and "0 records"
    // are stored.
    WriteWholeFile(numbers, "[Import]\nTable=nums\nLobField=data\nNameField=id\nLoadFolder=" + Dir.File("in") + "\n");
    const std::string badSql = Dir.File("bad.sql");
    // The first statement succeeds and the second fails on a missing table.
    WriteWholeFile(badSql, "create table z(a);\nselect * from nowhere;\n");
    // This file is never created, so the logon to it raises.
    const std::string noDb = Dir.File("none.db");
    const std::string logFile = "logfile=" + Log();
    const std::string noLogon = "[T] [error]\tCan not logon Source DB, no cmd params, no ini values.\r\n";
    const std::string numbersRun = "[T] [info]\t" + numbers + "\r\n[T] " + Dir.File("in/photo.jpg") +
                                   "\r\n\"photo\" can not insert to field \"id\"\r\n"
                                   "[T] 0 records    Elapsed: E.  1 rows can not convert.\r\n";

    // One row per outcome: the arguments, the expected masked log, the expected masked stderr and
    // the exit code.
    const struct {
        std::vector<std::string> Arguments;
        std::string Log;     // the masked log file; empty: no log file at all
        std::string Stderr;  // the masked stderr
        int ExitCode;
    } cases[] = {
        // No logon argument, and no task, a missing one or one without "SourceDB".
        {{"something-unknown", logFile}, noLogon, "", 1},
        {{"task=" + Dir.File("database/missing.ilt"), logFile}, noLogon, "", 1},
        {{"task=" + noSource, logFile}, noLogon, "", 1},
        // The logon raises.
        {{"database=" + noDb, "task=" + noSource, logFile},
         "[T] [error]\tException on logon.\r\n[T] [error]\tCan not via cmd login database " + noDb +
             ". data-access: the database file \"" + noDb + "\" does not exist\r\n",
         "", 1},
        // Logged on: the task file is missing, or of no known kind.
        {{"database=" + db, "task=" + Dir.File("gone.ilt"), logFile},
         "[T] [error]\ttask file: " + Dir.File("gone.ilt") + " not exists.\r\n", "", 1},
        {{"database=" + db, "task=" + capitals, logFile},
         "[T] [info]\t" + capitals + "\r\n[T] [error]\tinvalid task file.\r\n", "", 1},
        // Logged on: the job fails as a whole, or records fail.
        {{"database=" + db, "task=" + missingTable, logFile},
         "[T] [info]\t" + missingTable + "\r\n[T] Cannot read the columns \"data\" and \"name\" of the table "
             "\"missing\": data-access: no such table: missing\r\n",
         "", 1},
        {{"database=" + db, "task=" + numbers, logFile}, numbersRun, "", 1},
        // Logged on: the script cannot be read, or a statement fails.
        {{"database=" + db, "sql=" + Dir.File("missing.sql"), logFile},
         "[T] [info]\tstart execute sql.\r\n[T] [error]\tException on execute sql: Cannot open file \"" +
             Dir.File("missing.sql") + "\". No such file or directory\r\n[T] [info]\tend execute sql.\r\n",
         "", 1},
        {{"database=" + db, "sql=" + badSql, logFile},
         "[T] [info]\tstart execute sql.\r\n[T] [info]\tcreate table z(a);\r\nselect * from nowhere;\r\n\r\n"
         "[T] [error]\tException on execute sql: data-access: no such table: nowhere\r\n"
         "[T] [info]\tend execute sql.\r\n",
         "", 1},
        // Logged on, and nothing to do: no lines, but no success either.
        {{"database=" + db, logFile}, "", "", 1},
        // Without a log file the same lines go to stderr.
        {{"database=" + db, "task=" + numbers}, "",
         "[T] [info]\t" + numbers + "\n[T] " + Dir.File("in/photo.jpg") +
             "\r\n\"photo\" can not insert to field \"id\"\n[T] 0 records    Elapsed: E.  1 rows can not convert.\n",
         1},
        {{"task=" + noSource, "logfile= "}, "",
         "[T] [error]\tCan not logon Source DB, no cmd params, no ini values.\n", 1},
    };
    // Each case runs on the same database, one after another.
    for (const auto& c : cases) {
        // The log is removed first, so a run that writes no log is seen as "" and not as the
        // previous case's text.
        std::filesystem::remove(Log());
        const TRunResult run = RunProgram(c.Arguments);
        // The first argument identifies the failing case.
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Arguments.front();
        EXPECT_EQ(std::filesystem::exists(Log()) ? LogText() : "", c.Log) << c.Arguments.front();
        // Stderr is masked too; there the lines end in LF while a message's own line breaks keep
        // CR LF.
        EXPECT_EQ(MaskedLog(run.Err), c.Stderr) << c.Arguments.front();
    }
    // No case stored a row in docs: the failed cases stop before inserting, and the numbers task
    // targets nums.
    EXPECT_EQ(Rows(db, "", "select count(*) from docs"), std::vector<std::string>{"0"});
}

// Task files that cannot serve: each says why, and the run fails without
// touching the database.
TEST_F(CommandLineRun, AnUnusableTaskFileSaysWhy)
{
    // Only the table is needed; no case gets far enough to write.
    const std::string db = Dir.File("data.db");
    CreateDatabase(db, "create table docs(name text, data blob)");
    const struct {
        std::string Name;
        std::string Bytes;
        std::string Problem;
    } cases[] = {
        {"empty.ilt", "", "is empty."},
        {"garbage.ilt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "is not a text file: it holds binary data."},
        {"wrong.elt", "[Import]\nTable=docs\n", "has no [Export] section."},
        {"wide.ilt", std::string("\xff\xfe[\0I\0m\0p\0o\0r\0t\0]\0", 18),
         "is UTF-16 text; task files are read as UTF-8: save it as UTF-8."},
    };
    // Each case writes its own file under its own name, so the extension decides the expected
    // section.
    for (const auto& c : cases) {
        const std::string task = Dir.File(c.Name);
        // The bytes are written as they are, so the binary and UTF-16 cases reach the program
        // unchanged.
        WriteWholeFile(task, c.Bytes);
        std::filesystem::remove(Log());
        const TRunResult run = RunProgram({"database=" + db, "task=" + task, "logfile=" + Log()});
        EXPECT_EQ(run.ExitCode, 1) << c.Name;
        // Every case gives the same two error lines, differing only in the reason.
        EXPECT_EQ(LogText(), "[T] [info]\t" + task + "\r\n[T] [error]\tException on Execute Task.\r\n"
                             "[T] [error]\tThe task file \"" + task + "\" " + c.Problem + "\r\n")
            << c.Name;
    }

    // A task file the user may not read (root without its capabilities).
    const std::string locked = Dir.File("locked.ilt");
    // The content would be valid if it could be read.
    WriteWholeFile(locked, "[Import]\nTable=docs\n");
    // Mode 0 denies reading to any user but a root who keeps its capabilities.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    // Lets the case also hold when the tests run as root.
    WithoutCapabilities = true;
    std::filesystem::remove(Log());
    const TRunResult run = RunProgram({"database=" + db, "task=" + locked, "logfile=" + Log()});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    // The message carries the system's reason for the failure.
    EXPECT_EQ(LogText(), "[T] [info]\t" + locked + "\r\n[T] [error]\tException on Execute Task.\r\n"
                         "[T] [error]\tThe task file \"" + locked + "\" cannot be read: Permission denied.\r\n");
}

// A sub-folder the program may not read is logged and passed over; the rest
// of the tree is imported and the run reports the failure.
TEST_F(CommandLineRun, AnUnreadableSubFolderIsLoggedAndSkipped)
{
    const std::string db = Dir.File("data.db");
    CreateDatabase(db, "create table docs(name text, data blob)");
    Folder("in/a");
    Folder("in/locked");
    Folder("in/z");
    WriteWholeFile(Dir.File("in/top.txt"), "top");
    WriteWholeFile(Dir.File("in/a/a.txt"), "a");
    WriteWholeFile(Dir.File("in/locked/hidden.txt"), "hidden");
    WriteWholeFile(Dir.File("in/z/z.txt"), "z");
    // Mode 0 denies listing the sub-folder, so hidden.txt cannot be reached.
    ASSERT_EQ(chmod(Dir.File("in/locked").c_str(), 0), 0);
    const std::string task = Dir.File("tree.ilt");
    WriteWholeFile(task, "[Import]\nTable=docs\nLobField=data\nNameField=name\nIncludeSubFolder=1\nLoadFolder=" +
                             Dir.File("in") + "\n");
    // Without capabilities, root too is refused the locked folder.
    WithoutCapabilities = true;
    const TRunResult run = RunProgram({"database=" + db, "task=" + task, "logfile=" + Log()});
    // Access is given back right after the run, so the later steps can use the folder again.
    chmod(Dir.File("in/locked").c_str(), 0700);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    // The unreadable folder is logged and counted as one row that could not be converted, next to
    // the three files stored.
    EXPECT_EQ(LogText(), "[T] [info]\t" + task + "\r\n[T] Cannot read the folder \"" + Dir.File("in/locked/") +
                             "\": Permission denied\r\nIts files were not imported.\r\n"
                             "[T] 3 records    Elapsed: E.  1 rows can not convert.\r\n");
    // No IncludeNameExt line in the task, so the names lack their extensions.
    EXPECT_EQ(Rows(db, "", "select name from docs order by name"), (std::vector<std::string>{"a", "top", "z"}));

    // The load folder itself unreadable: the job fails and nothing is stored.
    ASSERT_EQ(chmod(Dir.File("in").c_str(), 0), 0);
    // Cleared so that only the second run's log is checked.
    std::filesystem::remove(Log());
    const TRunResult whole = RunProgram({"database=" + db, "task=" + task, "logfile=" + Log()});
    // Access is given back at once, as after the first run.
    chmod(Dir.File("in").c_str(), 0700);
    EXPECT_EQ(whole.ExitCode, 1);
    // The message names the folder with a trailing slash.
    EXPECT_THAT(LogText(), HasSubstr("Cannot read the folder \"" + Dir.File("in") + "/\": Permission denied"));
    // Still the 3 rows of the first run: the second run stored nothing.
    EXPECT_EQ(Rows(db, "", "select count(*) from docs"), std::vector<std::string>{"3"});
}

// A key in a script that SQLite cannot read (an unterminated literal) is
// quoted in SQLite's message: the log masks it there too.
TEST_F(CommandLineRun, AKeyQuotedInSqlitesOwnErrorTextIsMasked)
{
    const std::string db = Dir.File("data.db");
    CreateDatabase(db, "create table t(x)");
    const std::string script = Dir.File("script.sql");
    // Three scripts SQLite rejects with the key inside its message: an unterminated literal, a key
    // built with ||, and two adjacent literals after "key".
    const std::vector<std::string> scripts{
        "select 1;\npragma rekey = 'Very-Secret-1;\n", "pragma key = 'Very-Secret-1' || 'More';\n",
        "attach '" + Dir.File("o.db") + "' as o key 'Very-Secret-1' 'More';\n"};
    for (const std::string& sql : scripts) {
        WriteWholeFile(script, sql);
        std::filesystem::remove(Log());
        const TRunResult run = RunProgram({"sql=" + script, "database=" + db, "logfile=" + Log()});
        // Each script fails, so the key can appear only in an error text.
        EXPECT_EQ(run.ExitCode, 1) << sql;
        EXPECT_THAT(LogText(), HasSubstr("Exception on execute sql: ")) << sql;
        // Both parts of the key are searched, each on its own.
        ExpectSecretNowhere("Very-Secret", run);
        ExpectSecretNowhere("More", run);
    }
}

// SIGTERM during an import: the file being stored completes, the run stops,
// commits, and the log ends with a line saying so.
TEST_F(CommandLineRun, ASignalEndsTheJobWithACommitAndALastLogLine)
{
    const std::string db = Dir.File("data.db");
    CreateDatabase(db, "create table docs(name text, data blob)");
    Folder("in");
    // Three files named "1", "2" and "3", each holding its own name.
    for (const char* name : {"1", "2", "3"})
        WriteWholeFile(Dir.File("in/") + name + ".bin", name);
    const std::string task = Dir.File("job.ilt");
    WriteWholeFile(task, "[Import]\nTable=docs\nLobField=data\nNameField=name\nLoadFolder=" + Dir.File("in") + "\n");

    // A write lock of this test holds the program at its first file.
    TDbConnection lock("SQLite");
    lock.SetDatabase(db);
    lock.Connect();
    // The open transaction with its insert holds a write lock on the database until the rollback.
    lock.StartTransaction();
    {
        TDbQuery write(&lock);
        write.SetSql("insert into docs(name) values ('held')");
        // The pending row 'held' is never committed, so it is not among the rows at the end.
        write.Execute();
    }
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment());
    process.setWorkingDirectory(ToQ(Dir.Path()));
    // The program starts without waiting; WithoutCapabilities is false here, so this is a plain
    // start.
    StartProgram(process, {ToQ("database=" + db), ToQ("task=" + task), ToQ("logfile=" + Log())});
    ASSERT_TRUE(process.waitForStarted());
    // Waits up to 200 × 20 ms = 4 s for the program to create its log.
    for (int i = 0; i < 200 && !std::filesystem::exists(Log()); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(std::filesystem::exists(Log()));
    // Gives the program time to reach its first insert, where the lock holds it.
    QThread::msleep(500);
    // Sends SIGTERM while the program waits on the lock.
    ASSERT_EQ(kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    // The rollback releases the lock, so the waiting insert of the first file completes and 'held'
    // is discarded.
    lock.Rollback();
    ASSERT_TRUE(process.waitForFinished(30000));
    // A normal exit with code 1 shows the program handled the signal instead of being killed by
    // it.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    // One record stored; the last line reports the signal, the count done and that those records
    // are kept.
    EXPECT_EQ(LogText(), "[T] [info]\t" + task + "\r\n[T] 1 records    Elapsed: E\r\n"
                         "[T] [error]\tThe job was interrupted by SIGTERM after 1 records (0 failed); the records "
                         "done are kept.\r\n");
    // Only the first file's row is in the table: 'held' was rolled back and the other two files
    // were never stored.
    EXPECT_EQ(Rows(db, "", "select name from docs"), std::vector<std::string>{"1"});
}
}
