/*
 * Tests the session executors that run a LOB import or export job. An executor takes an engine
 * from TLobObjectFactory, a session that names the table, fields and folder, and an outputer that
 * writes summary lines to a log file. The fixture creates a SQLite database with two tables, logs
 * the test application on, and prepares an import of folder "in" into docs. Execute returns false
 * for a failed job and raises for a wrong session or outputer, while LastRunSucceeded also turns
 * false when single records fail. In window mode, errors logged at error level are gathered into
 * reports that ReportedExceptions exposes.
 */
#include "CmdLineTestSupport.h"
#include "DbTestSupport.h"

#include "app/ULobObjectFactory.h"
#include "core/UDebugHelper.h"
#include "core/UExceptionStat.h"
#include "transfer/UConvertStatus.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobExportSessionExecutor.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobImportSession.h"
#include "transfer/ULobImportSessionExecutor.h"
#include "transfer/ULobImporter.h"
#include "transfer/USessionManager.h"
#include "transfer/ULogConvertOutputer.h"
#include "transfer/UQuillarySessionObjectFactory.h"
#include "transfer/UStderrConvertOutputer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {
// An outputer that lets a test act on every progress event.
class TActingOutputer : public TLogConvertOutputer {
public:
    // When set, this is called on each progress event. The Stop test uses it to stop the executor
    // in the middle of a run.
    std::function<void(TConvertStatus&)> OnProgress;
    // Does not call the base class version; it only forwards the status to OnProgress when that is
    // set.
    void DoProgress(TConvertStatus& status) override
    {
        if (OnProgress)
            OnProgress(status);
    }
};

// An outputer that cannot follow a conversion.
class TPlainOutputer : public TOutputer {
public:
    // Prepare does nothing. Being a plain TOutputer and not a conversion outputer, this class
    // makes the executor refuse the job.
    void Prepare() override {}
};

// The error statistic of window mode for one test.
class TWindowModeErrors {
public:
    // Starts the exception statistic and empties the report list, so a test sees only the reports
    // of its own run; the destructor stops the statistic and empties the list again.
    TWindowModeErrors()
    {
        TExceptionStat::Start();
        ReportedExceptions().clear();
    }
    ~TWindowModeErrors()
    {
        TExceptionStat::Stop();
        ReportedExceptions().clear();
    }
};

class SessionExecutorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The docs table names rows by text, and the nums table by an integer id, so a file name
        // that is not a number fails on insert there.
        CreateDatabase(Db(), "create table docs(name text, data blob); create table nums(id integer, data blob)");
        App.Logon(Db());
        // mkdir returns 0 only if the folder did not exist yet in the fresh temporary folder.
        ASSERT_EQ(mkdir(Dir.File("in").c_str(), 0700), 0);
        Outputer.SetLogFileName(Log());
        ImportSession.Table = "docs";
        ImportSession.LobField = "data";
        ImportSession.NameField = "name";
        // IncludeNameExt keeps the extension in the stored name, which is why the rows read a.bin
        // and b.txt.
        ImportSession.IncludeNameExt = true;
        ImportSession.LoadFolder = Dir.File("in");
        Importer.SetSession(&ImportSession);
        Importer.SetOutputer(&Outputer);
        // Clears the debug log, so error lines from setup or earlier tests do not match later
        // checks.
        TDebugHelper::ClearLog();
    }

    std::string Db() const { return Dir.File("test.db"); }
    std::string Log() const { return Dir.File("job.log"); }
    void InFile(const std::string& name, const std::string& content) { WriteWholeFile(Dir.File("in/" + name), content); }

    // Reads the first two columns of every row as strings, joined as "first=second;". One-column
    // queries add a constant second column to fit this.
    std::string Rows(const std::string& sql)
    {
        TDbQuery query(App->GetDBObjectFactory()->GetConnection());
        query.SetSql(sql);
        query.Open();
        std::string rows;
        for (; !query.Eof(); query.Next())
            rows += query.GetString(0) + "=" + query.GetString(1) + ";";
        return rows;
    }

    TTempDir Dir;
    TTestApp App;
    TLobImportSession ImportSession;
    TActingOutputer Outputer;
    // The executor is built in the member initializer and uses App. This works only because App is
    // declared, and so constructed, before Importer.
    TLobImportSessionExecutor Importer{App->GetLobObjectFactory()->CreateImporter()};
};

TEST_F(SessionExecutorTest, ImportThenExportRunTheJobWithTheOutputer)
{
    // Five bytes, with an embedded NUL. The length argument keeps the bytes after the NUL, where
    // construction from a plain C string would stop.
    const std::string binary("\0\x01\xff\r\n", 5);
    InFile("a.bin", binary);
    InFile("b.txt", "text\n");
    TWindowModeErrors windowMode;

    EXPECT_TRUE(Importer.Execute());
    EXPECT_TRUE(Importer.LastRunSucceeded());
    EXPECT_EQ(Rows("select name, hex(data) from docs order by name"), "a.bin=0001FF0D0A;b.txt=746578740A;");
    // MaskedLog masks the elapsed time as E, so the summary line can be compared exactly.
    EXPECT_EQ(MaskedLog(ReadWholeFile(Log())), "[T] 2 records    Elapsed: E\r\n");

    TLobExportSession exportSession;
    exportSession.Table = "docs";
    exportSession.LobField = "data";
    exportSession.NameField = "name";
    // The custom extension is appended to the stored name, giving a.bin.out rather than replacing
    // .bin.
    exportSession.ExtType = TExportExtType::Custom;
    exportSession.Ext = "out";
    exportSession.UnloadFolder = Dir.File("out");
    ASSERT_EQ(mkdir(Dir.File("out").c_str(), 0700), 0);
    TLobExportSessionExecutor exporter(App->GetLobObjectFactory()->CreateExporter());
    exporter.SetSession(&exportSession);
    exporter.SetOutputer(&Outputer);
    exporter.SetRunMode(TRunMode::CommandLine);
    EXPECT_TRUE(exporter.Execute());
    EXPECT_TRUE(exporter.LastRunSucceeded());
    EXPECT_EQ(ReadWholeFile(Dir.File("out/a.bin.out")), binary);
    EXPECT_EQ(ReadWholeFile(Dir.File("out/b.txt.out")), "text\n");
    // A job without error lines opens no report.
    EXPECT_THAT(ReportedExceptions(), IsEmpty());

    // The executor runs again with the same converter and status.
    EXPECT_TRUE(Importer.Execute());
    // The status counts only the latest run. The second run imported the same two files again, so
    // the table now holds four rows with two distinct names.
    EXPECT_EQ(Importer.GetConverter().GetStatus().Processed, 2);
    EXPECT_EQ(Rows("select count(*), count(distinct name) from docs"), "4=2;");
}

TEST_F(SessionExecutorTest, JobErrorsGoToTheOutputerTheLogAndTheReport)
{
    TLobExportSession exportSession;
    exportSession.Table = "missing";
    exportSession.LobField = "data";
    exportSession.NameField = "name";
    exportSession.UnloadFolder = Dir.Path();
    // Both sessions name a table that does not exist, so each run fails as a whole.
    ImportSession.Table = "missing";

    TLobExportSessionExecutor exporter(App->GetLobObjectFactory()->CreateExporter());
    exporter.SetSession(&exportSession);
    const struct {
        TSessionExecutor* Executor;
        const char* LogPrefix;
        const char* Report;
    } cases[] = {
        {&Importer, "In TLobImportSessionExecutor.Execute, ", "Lob Import Has Exception."},
        {&exporter, "In TLobExportSessionExecutor.Execute, ", "Lob Export Has Exception."},
    };
    for (const auto& c : cases) {
        // Each executor runs once with window mode on and once with it off. The log file and debug
        // log are cleared first, so each pass sees only its own lines.
        for (const bool windowMode : {true, false}) {
            std::remove(Log().c_str());
            TDebugHelper::ClearLog();
            // The report statistic exists only in the window pass, and the unique_ptr ends it at
            // the end of that iteration.
            std::unique_ptr<TWindowModeErrors> errors;
            if (windowMode)
                errors = std::make_unique<TWindowModeErrors>();
            c.Executor->SetOutputer(&Outputer);
            EXPECT_FALSE(c.Executor->Execute()) << c.LogPrefix;
            EXPECT_FALSE(c.Executor->LastRunSucceeded());

            const std::string log = MaskedLog(ReadWholeFile(Log()));
            ASSERT_THAT(log, HasSubstr("no such table: missing")) << c.LogPrefix;
            // The log line is "[T] " plus the message plus CR LF, so cutting four leading and two
            // trailing characters leaves the bare message. For example, a 30-character line gives
            // substr(4, 24).
            const std::string message = log.substr(4, log.size() - 6);  // "[T] " ... CR LF
            // The debug log carries the same message at error level, prefixed with the executor's
            // method name.
            EXPECT_THAT(TDebugHelper::GetLog(), HasSubstr(std::string("[error]\t") + c.LogPrefix + message));
            // The report names the cause beneath its heading.
            if (windowMode)
                EXPECT_THAT(ReportedExceptions(),
                            ElementsAre(std::string(c.Report) + "\r\n" + c.LogPrefix + message));
            else
                EXPECT_THAT(ReportedExceptions(), IsEmpty());
        }
    }
}

TEST_F(SessionExecutorTest, FailedRecordsLeaveExecuteTrueButTheRunNotSucceeded)
{
    // Importing into nums makes the name field an integer id. The test expects "2_5.bin" to be
    // stored under id 25, while "photo1" cannot be inserted.
    ImportSession.Table = "nums";
    ImportSession.NameField = "id";
    InFile("2_5.bin", "x");
    InFile("photo1.jpg", "y");
    TWindowModeErrors windowMode;
    // A record failure does not end the job: Execute still returns true, LastRunSucceeded turns
    // false, and the summary counts the failed row.
    EXPECT_TRUE(Importer.Execute());
    EXPECT_FALSE(Importer.LastRunSucceeded());
    EXPECT_EQ(Rows("select id, data from nums"), "25=x;");
    EXPECT_THAT(MaskedLog(ReadWholeFile(Log())), HasSubstr("1 records    Elapsed: E.  1 rows can not convert."));
    // The record error was logged at error level: the report opens and
    // names it.
    ASSERT_EQ(ReportedExceptions().size(), 1u);
    EXPECT_THAT(ReportedExceptions()[0], ::testing::StartsWith("Lob Import Has Exception.\r\n"));
    EXPECT_THAT(ReportedExceptions()[0], HasSubstr("\"photo1\" can not insert to field \"id\""));
}

TEST_F(SessionExecutorTest, AWrongSessionOrOutputerFailsAtOnce)
{
    TLobExportSession exportSession;
    TPlainOutputer plainOutputer;
    TLobExportSessionExecutor exporter(App->GetLobObjectFactory()->CreateExporter());
    // Covers a session of the wrong kind for each executor, a null session, an outputer that is
    // not a conversion outputer, and no outputer at all. Each case must raise its own message.
    const struct {
        TSessionExecutor* Executor;
        TTaskSession* Session;
        TOutputer* Output;
        const char* Message;
    } cases[] = {
        {&Importer, &exportSession, &Outputer, "Invalid session: the import executor runs an import session."},
        {&exporter, &ImportSession, &Outputer, "Invalid session: the export executor runs an export session."},
        {&Importer, nullptr, &Outputer, "Invalid session: the import executor runs an import session."},
        {&Importer, &ImportSession, &plainOutputer, "Invalid outputer: a job reports to a conversion outputer."},
        {&Importer, &ImportSession, nullptr, "The job has no outputer to report to."},
    };
    // A file is waiting in the folder, so an empty table afterwards shows that the refused runs
    // imported nothing.
    InFile("a.bin", "x");
    for (const auto& c : cases) {
        c.Executor->SetSession(c.Session);
        c.Executor->SetOutputer(c.Output);
        EXPECT_EQ(ErrorOf([&] { c.Executor->Execute(); }), c.Message);
    }
    // Refused runs create no log file and write no error line to the debug log.
    EXPECT_FALSE(std::filesystem::exists(Log()));
    EXPECT_EQ(Rows("select count(*), 0 from docs"), "0=0;");
    EXPECT_THAT(TDebugHelper::GetLog(), Not(HasSubstr("[error]")));
}

TEST_F(SessionExecutorTest, StopEndsTheRunAfterTheCurrentRecord)
{
    InFile("a", "1");
    InFile("b", "2");
    InFile("c", "3");
    // Stop is called from the first progress event. The executor finishes that record, ends the
    // run and still returns true.
    Outputer.OnProgress = [&](TConvertStatus&) { Importer.Stop(); };
    EXPECT_TRUE(Importer.Execute());
    EXPECT_EQ(Rows("select name, data from docs"), "a=1;");
    EXPECT_EQ(Importer.GetConverter().GetStatus().Processed, 1);
}

TEST(QuillarySessionObjectFactory, CanHandleComparesTheExtensionExactly)
{
    // The name checks need no LOB factory, so nullptr is passed.
    const TQuillarySessionObjectFactory factory(nullptr);
    const struct {
        const char* FileName;
        bool Handled;
    } cases[] = {
        {"job.ilt", true}, {"/tasks/job.elt", true}, {"job.ILT", false}, {"job.Elt", false},
        {"job.ilt.bak", false}, {"job", false}, {"/tasks.ilt/job", false}, {"job.ilt ", false},
    };
    // Only names ending exactly in lowercase .ilt or .elt count. Another case, trailing text or
    // blanks, and an extension on a folder are all rejected.
    for (const auto& c : cases)
        EXPECT_EQ(factory.CanHandle(c.FileName), c.Handled) << c.FileName;
}

TEST(QuillarySessionObjectFactory, CreatesTheObjectsOfTheTaskKind)
{
    TTempDir dir;
    TTestApp app;
    // Task files are INI text, with an [Import] section for .ilt and an [Export] section for .elt.
    WriteWholeFile(dir.File("job.ilt"), "[Import]\nTable=docs\nLoadFolder=/in\n");
    WriteWholeFile(dir.File("job.elt"), "[Export]\nTable=pics\nSubFolderCreateType=2\n");
    const TQuillarySessionObjectFactory factory(app->GetLobObjectFactory(), app->GetSessionManager()->GetSavedTasks());

    const auto importSession = factory.CreateSession(dir.File("job.ilt"));
    const auto* import = dynamic_cast<TLobImportSession*>(importSession.get());
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->GetFileName(), dir.File("job.ilt"));
    EXPECT_EQ(import->Table, "docs");
    const auto exportSession = factory.CreateSession(dir.File("job.elt"));
    const auto* exportOne = dynamic_cast<TLobExportSession*>(exportSession.get());
    ASSERT_NE(exportOne, nullptr);
    EXPECT_EQ(exportOne->Table, "pics");
    // The stored value 2 reads back as PerValue.
    EXPECT_EQ(exportOne->GetSubFolderCreateType(), TSubFolderCreateType::PerValue);
    EXPECT_EQ(factory.CreateSession(dir.File("job.txt")), nullptr);

    // Executors are chosen from the name alone and come without a session; the uppercase extension
    // yields none.
    const auto importExecutor = factory.CreateExecutor("job.ilt");
    EXPECT_NE(dynamic_cast<TLobImportSessionExecutor*>(importExecutor.get()), nullptr);
    EXPECT_EQ(importExecutor->GetSession(), nullptr);
    EXPECT_NE(dynamic_cast<TLobExportSessionExecutor*>(factory.CreateExecutor("job.elt").get()), nullptr);
    EXPECT_EQ(factory.CreateExecutor("job.ILT"), nullptr);

    const auto outputer = factory.CreateOutputer("job.ilt", dir.File("run.log"));
    EXPECT_NE(dynamic_cast<TLogConvertOutputer*>(outputer.get()), nullptr);
    EXPECT_EQ(outputer->GetLogFileName(), dir.File("run.log"));
    // Without a log file the lines go to stderr.
    EXPECT_NE(dynamic_cast<TStderrConvertOutputer*>(factory.CreateOutputer("job.ilt", "").get()), nullptr);
}

TEST(QuillarySessionObjectFactory, ARelativeTaskPathJoinsTheSavedListAsAnAbsolutePath)
{
    TTempDir dir;
    TTestApp app;
    WriteWholeFile(dir.File("job.ilt"), "[Import]\nTable=docs\n");
    // The working folder is switched to the temporary folder, and restored before the expectation
    // is checked.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // The expected path is built from current_path after the switch, so it is absolute and has no
    // "./" part.
    const std::string expected = (std::filesystem::current_path() / "job.ilt").string();
    const auto session = TQuillarySessionObjectFactory(app->GetLobObjectFactory(), app->GetSessionManager()->GetSavedTasks())
                             .CreateSession("./job.ilt");
    std::filesystem::current_path(saved);
    EXPECT_EQ(session->GetFileName(), expected);
}
}
