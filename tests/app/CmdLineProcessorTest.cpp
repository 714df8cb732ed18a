/*
 * Tests TLobCmdLineProcessor against a fake session object factory that records each step the
 * processor asks for, and each object it frees, in one shared list. The fixture makes a SQLite
 * database and a small task file in a temporary folder and connects both factories to the
 * processor. Each test sets the program's arguments through TApp::SetCommandLine, and the
 * fixture's destructor resets them. The tests cover how arguments are found, which arguments count
 * as logon arguments, the order of creations and frees for a task, the logs and results when a
 * step fails, the refusal of an oversize task file and the ways a logon is made.
 */
#include "CmdLineTestSupport.h"
#include "DbTestSupport.h"

#include "app/UDBObjectFactory.h"
#include "db/USqliteDBLogonOption.h"
#include "transfer/ULobCmdLineProcessor.h"
#include "transfer/ULobImportSession.h"
#include "transfer/ULogConvertOutputer.h"
#include "transfer/USessionExecutor.h"
#include "transfer/USessionObjectFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Records what the processor asks of it; each step can be told to fail.
class TFakeSessionObjectFactory : public TSessionObjectFactory {
public:
    // It is mutable because the const factory methods append to it. The session, outputer and
    // executor keep references to this same list, so their destructors record their frees in order
    // with the calls.
    mutable std::vector<std::string> Calls;
    bool Handles = true;
    bool JobSucceeds = true;
    std::string FailIn;  // "CanHandle", "CreateExecutor", ...

    class TSession : public TLobImportSession {
    public:
        explicit TSession(std::vector<std::string>& calls) : Calls(calls) {}
        ~TSession() override { Calls.push_back("free session"); }
        std::vector<std::string>& Calls;
    };
    class TOutput : public TLogConvertOutputer {
    public:
        explicit TOutput(std::vector<std::string>& calls) : Calls(calls) {}
        ~TOutput() override { Calls.push_back("free outputer"); }
        std::vector<std::string>& Calls;
    };
    class TExecutor : public TSessionExecutor {
    public:
        TExecutor(std::vector<std::string>& calls, bool succeeds) : Calls(calls), Succeeds(succeeds) {}
        ~TExecutor() override { Calls.push_back("free executor"); }
        bool Execute() override
        {
            // Records the run mode as a number and whether a session and an outputer were set on
            // the executor before Execute, e.g. "Execute run mode 1 with session and outputer".
            Calls.push_back("Execute run mode " + std::to_string(static_cast<int>(RunMode)) + (Session ? " with session" : "") +
                            (Outputer ? " and outputer" : ""));
            Succeeded = Succeeds;
            return Succeeds;
        }
        void Stop() override {}
        std::vector<std::string>& Calls;
        bool Succeeds;
    };

    bool CanHandle(const std::string& fileName) const override
    {
        Step("CanHandle");
        // An empty file name is never handled, even when Handles is true.
        return Handles && !fileName.empty();
    }
    std::unique_ptr<TTaskSession> CreateSession(const std::string&) const override
    {
        Step("CreateSession");
        return std::make_unique<TSession>(Calls);
    }
    std::unique_ptr<TSessionExecutor> CreateExecutor(const std::string&) const override
    {
        Step("CreateExecutor");
        return std::make_unique<TExecutor>(Calls, JobSucceeds);
    }
    std::unique_ptr<TOutputer> CreateOutputer(const std::string&, const std::string& logFile) const override
    {
        Step("CreateOutputer " + logFile);
        return std::make_unique<TOutput>(Calls);
    }

private:
    void Step(const std::string& call) const
    {
        Calls.push_back(call);
        // The step is recorded before the throw, so a failing step still appears in Calls. FailIn
        // is matched as a prefix, so "CreateOutputer" matches "CreateOutputer <log>". The
        // emptiness check is needed because an empty FailIn is a prefix of every step and would
        // otherwise fail all of them.
        if (call.rfind(FailIn, 0) == 0 && !FailIn.empty())
            throw std::runtime_error(FailIn + " failed");
    }
};

class CmdLineProcessorTest : public ::testing::Test {
protected:
    CmdLineProcessorTest() : DBObjectFactory("SQLite")
    {
        // A database with one table and a task file whose [Import] section names that table.
        CreateDatabase(Db(), "create table t(x)");
        WriteWholeFile(Task(), "[Import]\nTable=t\n");
        Processor.SetDBObjectFactory(&DBObjectFactory);
        Processor.SetSessionObjectFactory(&Factory);
    }
    // Resets the global command line so no arguments carry over into later code.
    ~CmdLineProcessorTest() override { TApp::SetCommandLine(0, nullptr); }

    // The program's arguments for the processor.
    static void Arguments(const std::vector<std::string>& arguments)
    {
        // argv[0] is the program name, and the given arguments follow it.
        std::vector<const char*> argv{"SqliteQuillary"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        TApp::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    }

    std::string Db() const { return Dir.File("data.db"); }
    std::string Task() const { return Dir.File("job.ilt"); }
    std::string Log() const { return Dir.File("run.log"); }
    std::string LogText() const { return MaskedLog(ReadWholeFile(Log())); }

    TTempDir Dir;
    TDBObjectFactory DBObjectFactory;
    TFakeSessionObjectFactory Factory;
    TLobCmdLineProcessor Processor;
};

TEST_F(CmdLineProcessorTest, ArgumentsAreFoundByNameWithoutCaseAndTrimmed)
{
    // Names match without regard to case, and values are trimmed of blanks and tabs. For a
    // repeated name the first wins: "/x/job.ilt" over "/y/other.ilt", and Log() over "second.log".
    // A bare "task" gives no value, and only the first "=" splits, so x's value is "a=b".
    const std::vector<std::string> arguments{
        "task",  "TASK= \t/x/job.ilt \t",  "task=/y/other.ilt", "LogFile= " + Log() + " ",
        "logfile=" + Dir.File("second.log"), "Sql=/z.sql", "x=a=b"};
    Arguments(arguments);
    ASSERT_TRUE(Processor.ReadParams());
    // GetParams keeps the arguments as given, untrimmed.
    EXPECT_EQ(Processor.GetParams(), arguments);
    EXPECT_EQ(Processor.GetLogFile(), Log());
    EXPECT_EQ(Processor.GetParamValue("task"), "/x/job.ilt");
    EXPECT_EQ(Processor.GetParamValue("SQL"), "/z.sql");
    EXPECT_EQ(Processor.GetParamValue("x"), "a=b");
    EXPECT_EQ(Processor.GetParamValue("missing"), "");

    // With no arguments ReadParams fails, and Execute fails too and leaves Succeeded false.
    Arguments({});
    TLobCmdLineProcessor withoutArguments;
    EXPECT_FALSE(withoutArguments.ReadParams());
    EXPECT_FALSE(withoutArguments.Execute());
    EXPECT_FALSE(withoutArguments.Succeeded());
}

TEST_F(CmdLineProcessorTest, LogonArgumentsAreNamesHoldingDatabaseOrServer)
{
    // A logon argument has "=" and a name (not a value) that contains "database" or "server" in
    // any case. So "myserverport" counts, but a task path holding both words does not, a bare
    // "database" does not, and names such as "sqlite_password" do not.
    const struct {
        std::vector<std::string> Arguments;
        bool Expected;
    } cases[] = {
        {{"sqlite_database=a.db"}, true},
        {{"task=x.ilt", "DataBase=a.db"}, true},
        {{"myserverport=1"}, true},
        {{"task=/database/server.ilt"}, false},
        {{"database"}, false},
        {{"sqlite_password=x", "sqlite_unicode=True"}, false},
    };
    for (const auto& c : cases) {
        Arguments(c.Arguments);
        TLobCmdLineProcessor processor;
        processor.ReadParams();
        EXPECT_EQ(processor.HasLogonParams(), c.Expected) << c.Arguments.front();
    }
}

TEST_F(CmdLineProcessorTest, ATaskRunsThroughTheFactoryAndTheSqlFileIsNotRead)
{
    // sql is given, but with a task it is never read, so GetSqlFile stays empty and never.sql need
    // not exist.
    Arguments({"database=" + Db(), "task=" + Task(), "sql=" + Dir.File("never.sql"), "logfile=" + Log()});
    EXPECT_TRUE(Processor.Execute());
    EXPECT_TRUE(Processor.Succeeded());
    EXPECT_EQ(Processor.GetSqlFile(), "");
    // The session and the outputer (which gets the log file) are made before the executor, and
    // Execute runs in mode 1 with both set. The frees then run executor, outputer, session: the
    // reverse of creation.
    EXPECT_THAT(Factory.Calls, ElementsAre("CanHandle", "CreateSession", "CreateOutputer " + Log(), "CreateExecutor",
                                           "Execute run mode 1 with session and outputer", "free executor",
                                           "free outputer", "free session"));
    EXPECT_EQ(LogText(), "[T] [info]\t" + Task() + "\r\n");

    // A job that fails leaves the logon's result true, but not the run's.
    std::remove(Log().c_str());
    Factory.JobSucceeds = false;
    EXPECT_TRUE(Processor.Execute());
    EXPECT_FALSE(Processor.Succeeded());
}

TEST_F(CmdLineProcessorTest, FailuresAroundTheTask)
{
    // A missing file and a folder are refused before the factory is asked, and an unhandled file
    // stops after CanHandle. A throw in CreateExecutor still frees the outputer and session
    // already made, while a throw in CreateSession has nothing else to free. In the first five
    // cases Execute returns true but Succeeded stays false.
    const struct {
        const char* FailIn;
        bool Handles;
        std::string TaskFile;
        std::string Log;
        std::vector<std::string> Calls;
        bool Result;
    } cases[] = {
        {"", true, Dir.File("gone.ilt"), "[T] [error]\ttask file: " + Dir.File("gone.ilt") + " not exists.\r\n",
         {}, true},
        {"", true, Dir.Path(), "[T] [error]\ttask file: " + Dir.Path() + " not exists.\r\n", {}, true},
        {"", false, Task(), "[T] [info]\t" + Task() + "\r\n[T] [error]\tinvalid task file.\r\n", {"CanHandle"}, true},
        {"CreateExecutor", true, Task(),
         "[T] [info]\t" + Task() + "\r\n[T] [error]\tException on Execute Task.\r\n[T] [error]\tCreateExecutor failed\r\n",
         {"CanHandle", "CreateSession", "CreateOutputer " + Log(), "CreateExecutor", "free outputer", "free session"},
         true},
        {"CreateSession", true, Task(),
         "[T] [info]\t" + Task() + "\r\n[T] [error]\tException on Execute Task.\r\n[T] [error]\tCreateSession failed\r\n",
         {"CanHandle", "CreateSession"}, true},
        // An exception outside the guarded steps: Execute logs it and fails.
        {"CanHandle", true, Task(), "[T] [info]\t" + Task() + "\r\n[T] [error]\tCanHandle failed\r\n", {"CanHandle"},
         false},
    };
    for (const auto& c : cases) {
        // Each case starts with no log file and an empty call list, and sets the fake's failure
        // and handling anew.
        std::remove(Log().c_str());
        Factory.Calls.clear();
        Factory.FailIn = c.FailIn;
        Factory.Handles = c.Handles;
        Arguments({"database=" + Db(), "task=" + c.TaskFile, "logfile=" + Log()});
        EXPECT_EQ(Processor.Execute(), c.Result) << c.Log;
        EXPECT_FALSE(Processor.Succeeded()) << c.Log;
        EXPECT_EQ(LogText(), c.Log);
        EXPECT_EQ(Factory.Calls, c.Calls) << c.Log;
    }
}

// A task file far too large is refused from its size before anything reads
// it: no look for "SourceDB" (which would log on), no session.
TEST_F(CmdLineProcessorTest, AHugeTaskFileIsRefusedBeforeItIsRead)
{
    const std::string task = Dir.File("huge.ilt");
    TSqliteDBLogonOption option;
    option.Database = Db();
    // The file starts as a real task with a SourceDB section, so only its size can explain the
    // refusal.
    option.SaveToIni(task, "SourceDB");
    // 17 * 1024 * 1024 = 17,825,792 bytes, the number the expected log message shows.
    constexpr std::uintmax_t size = 17 * 1024 * 1024;
    std::filesystem::resize_file(task, size);  // sparse: nothing written
    // The run is done once without and once with a database argument; in neither case is there a
    // logon or a factory call, so the size check comes before any logon.
    for (const bool logonArgument : {false, true}) {
        std::remove(Log().c_str());
        Factory.Calls.clear();
        std::vector<std::string> arguments{"task=" + task, "logfile=" + Log()};
        if (logonArgument)
            arguments.push_back("database=" + Db());
        Arguments(arguments);
        EXPECT_FALSE(Processor.Execute());
        EXPECT_FALSE(Processor.Succeeded());
        EXPECT_EQ(LogText(), "[T] [error]\tThe task file \"" + task + "\" is not a task file (" +
                                 std::to_string(size) + " bytes).\r\n");
        EXPECT_THAT(Factory.Calls, IsEmpty());
        EXPECT_FALSE(DBObjectFactory.GetLogon()->IsConnected());
    }
}

TEST_F(CmdLineProcessorTest, LogonRoads)
{
    // A task path holding "database" is no logon argument: the logon comes
    // from the task file's "SourceDB".
    const std::string task = Dir.File("database.ilt");
    TSqliteDBLogonOption option;
    option.Database = Db();
    option.SaveToIni(task, "SourceDB");
    // With no logon argument, the logon comes from the task file's SourceDB section, which names
    // the fixture's database.
    Arguments({"task=" + task, "logfile=" + Log()});
    EXPECT_TRUE(Processor.Execute());
    EXPECT_EQ(DBObjectFactory.GetConnection()->GetDatabase(), Db());
    EXPECT_EQ(LogText(), "[T] [info]\t" + task + "\r\n");

    // An argument without "=" is no logon argument, and no value for the
    // logon either.
    DBObjectFactory.GetLogon()->Logoff();
    // The bare "database" is skipped, and the logon takes its value from "database=<db>".
    Arguments({"database", "database=" + Db()});
    {
        TLobCmdLineProcessor second;
        second.SetDBObjectFactory(&DBObjectFactory);
        ASSERT_TRUE(second.ReadParams());
        EXPECT_TRUE(second.Logon());
        EXPECT_TRUE(DBObjectFactory.GetLogon()->IsConnected());
    }

    // A folder is no task file: it has no "SourceDB".
    {
        // A folder as the task with no logon argument gives nothing to log on with, so Execute
        // fails before any task step.
        Arguments({"task=" + Dir.Path(), "logfile=" + Dir.File("folder.log")});
        TLobCmdLineProcessor folderTask;
        folderTask.SetDBObjectFactory(&DBObjectFactory);
        EXPECT_FALSE(folderTask.Execute());
        EXPECT_FALSE(folderTask.TaskFileHasSection("SourceDB"));
        EXPECT_EQ(MaskedLog(ReadWholeFile(Dir.File("folder.log"))),
                  "[T] [error]\tCan not logon Source DB, no cmd params, no ini values.\r\n");
    }

    // Without the program's DB object factory the logon fails at once.
    const std::string log = Dir.File("other.log");
    // Logon arguments are given but no DB object factory is set, so Execute logs the exception and
    // its message and fails without asking the session factory.
    Arguments({"database=" + Db(), "task=" + Task(), "logfile=" + log});
    Factory.Calls.clear();
    TLobCmdLineProcessor withoutDatabase;
    withoutDatabase.SetSessionObjectFactory(&Factory);
    EXPECT_FALSE(withoutDatabase.Execute());
    EXPECT_EQ(MaskedLog(ReadWholeFile(log)),
              "[T] [error]\tException on logon.\r\n[T] [error]\tThere is no database logon to log on with.\r\n");
    EXPECT_THAT(Factory.Calls, IsEmpty());
}
}
