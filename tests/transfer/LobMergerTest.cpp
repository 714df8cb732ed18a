/*
 * Tests TLobMerger, which writes a table's LOB column for the selected rows into one output file,
 * with each non-null value followed by CRLF. The fixture makes a `parts` table with an integer id
 * and a blob. It points a dictionary and the merger at the test connection and sends the output to
 * `merged.bin` in the test folder. Each test inserts rows, sets the where text, field or file
 * name, calls Merge and checks the file, the folder listing and the merger's status. TTestMerger
 * stops a run after a set number of rows, so the stopped-merge test can interrupt a run part-way.
 */
#include "DbTestSupport.h"

#include "db/USqliteDBDictionary.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/ULobMerger.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A merger that stops itself after a number of rows.
class TTestMerger : public TLobMerger {
public:
    // With -1 the merger never stops itself, because Passes starts at 0 and only grows, so
    // `++Passes` never equals -1.
    int StopAfter = -1;
    int Passes = 0;

protected:
    void ConvertOneRecord() override
    {
        TLobMerger::ConvertOneRecord();
        // Stop is called after the base conversion, so the row that reaches the count is still
        // merged. With StopAfter 3, rows 1 to 3 are handled and Processed is 3.
        if (++Passes == StopAfter)
            Stop();
    }
};

class LobMergerTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Run("create table parts(id integer primary key, data blob)");
        Dictionary.SetConnection(&Connection);
        Merger.SetConnection(&Connection);
        Merger.SetDictionary(&Dictionary);
        Merger.SetTable("parts");
        Merger.SetLobField("data");
        // Every test writes into its own temporary folder, so FolderNames can expect only
        // `merged.bin` and `test.db` there.
        Merger.SetFileName(Output());
    }

    std::string Output() const { return Dir.File("merged.bin"); }

    void InsertBlob(int id, const std::string& bytes)
    {
        TDbQuery query(&Connection);
        query.SetSql("insert into parts(id, data) values (?, ?)");
        query.BindInt64(1, id);
        query.BindBlob(2, bytes.data(), bytes.size());
        query.Execute();
    }

    // The run's error message; empty when it succeeded.
    std::string Merge()
    {
        return ErrorOf([&] { Merger.Execute(); });
    }

    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        // The names are sorted, so tests can compare whole listings and prove that no temporary
        // file is left beside the output after a failure or a stop.
        for (const auto& entry : fs::directory_iterator(Dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TSqliteDBDictionary Dictionary;
    TTestMerger Merger;
};

std::string SomeBytes()
{
    std::string bytes;
    // The bytes run 255 down to 0, so they include CR, LF and NUL. The output check then shows
    // that a blob is copied raw and is not cut at a zero byte.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(255 - i);
    return bytes;
}
}

TEST_F(LobMergerTest, EveryNonNullValueFollowedByCrLfInQueryOrder)
{
    // Null rows 2, 3 and 7 add nothing, not even CRLF. The empty blob in row 5 adds a bare CRLF,
    // which gives the `\r\n\r\n` after SomeBytes in the expected text.
    Run("insert into parts values (1, 'one'), (2, null), (3, null)");
    InsertBlob(4, SomeBytes());
    InsertBlob(5, "");
    Run("insert into parts values (6, 'zw\xC3\xB6lf'), (7, null)");
    ASSERT_EQ(Merge(), "");
    EXPECT_EQ(ReadWholeFile(Output()), "one\r\n" + SomeBytes() + "\r\n\r\nzw\xC3\xB6lf\r\n");
    const TConvertStatus& status = Merger.GetStatus();
    // Total and Processed count all 7 rows, nulls included.
    EXPECT_EQ(status.Total, 7);
    EXPECT_EQ(status.Processed, 7);
    EXPECT_EQ(status.Failed, 0);
}

TEST_F(LobMergerTest, WhereTextWithOrWithoutWhere)
{
    Run("insert into parts values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
    // The keyword WHERE is optional, accepted in any letter case and after leading spaces. The
    // text may span lines and may end with its own order by, which sets the output order: d before
    // b.
    const std::pair<std::string, std::string> cases[] = {
        {"", "a\r\nb\r\nc\r\nd\r\n"},
        {"  WHERE id > 2", "c\r\nd\r\n"},
        {"wHeRe id = 1", "a\r\n"},
        {"id > 2", "c\r\nd\r\n"},
        {"id > 1\r\nand id < 4", "b\r\nc\r\n"},
        {"id in (2, 4) order by id desc", "d\r\nb\r\n"},
    };
    // The same output file serves every case, so each expected text also shows that a run replaces
    // the previous run's contents.
    for (const auto& [where, expected] : cases) {
        Merger.SetWhere(where);
        ASSERT_EQ(Merge(), "") << where;
        EXPECT_EQ(ReadWholeFile(Output()), expected) << where;
    }
}

TEST_F(LobMergerTest, EachRunRewritesTheFile)
{
    // The old content is longer than anything merged later, so any leftover tail would show up if
    // the file were written in place instead of replaced.
    WriteWholeFile(Output(), "old content that is longer than the new one");
    Run("insert into parts values (1, 'first'), (2, 'second')");
    Merger.SetWhere("id = 1");
    ASSERT_EQ(Merge(), "");
    Merger.SetWhere("id = 2");
    ASSERT_EQ(Merge(), "");
    EXPECT_EQ(ReadWholeFile(Output()), "second\r\n");

    // An empty table empties the file.
    Run("delete from parts");
    Merger.SetWhere("");
    ASSERT_EQ(Merge(), "");
    EXPECT_EQ(ReadWholeFile(Output()), "");
    // With no rows the total is 0 and the file still exists, empty.
    EXPECT_EQ(Merger.GetStatus().Total, 0);
}

TEST_F(LobMergerTest, AFailedCountIsAnUnknownTotalAndEveryRowIsAppended)
{
    Run("insert into parts values (1, 'a'), (2, 'b'), (3, 'c')");
    // The comment swallows the end of the count query, not the merge itself.
    Merger.SetWhere("id > 0 -- all");
    std::optional<int> totalAtStart;
    // The total is captured in OnStart because that is the value reported before any row is
    // merged.
    Merger.GetStatus().OnStart = [&](TConvertStatus& status) { totalAtStart = status.Total; };
    ASSERT_EQ(Merge(), "");
    EXPECT_EQ(totalAtStart, TConvertStatus::UnknownTotal);
    EXPECT_EQ(ReadWholeFile(Output()), "a\r\nb\r\nc\r\n");
}

TEST_F(LobMergerTest, TheDatabaseAndItsJournalsAreNeverTheOutput)
{
    Run("insert into parts values (1, 'a')");
    // A directory link to the test folder gives the database a second path, `link/test.db`.
    fs::create_directory_symlink(Dir.Path(), Dir.File("link"));
    // An existing, empty `-wal` file must also be refused, and it has to stay empty afterwards.
    WriteWholeFile(DatabaseFile() + "-wal", "");
    // Links to the database under other names, symbolic and hard.
    fs::create_symlink(DatabaseFile(), Dir.File("soft.bin"));
    fs::create_hard_link(DatabaseFile(), Dir.File("hard.bin"));
    // The targets reach the database by its own path, through the directory link, through a `..`
    // after a folder that does not exist, and through a soft link and a hard link under other
    // names. They also name its journals, whether those exist or not.
    const std::string targets[] = {
        DatabaseFile(),
        Dir.File("link/test.db"),
        Dir.File("sub/../test.db"),
        DatabaseFile() + "-journal",
        DatabaseFile() + "-wal",
        Dir.File("link/test.db-shm"),
        Dir.File("soft.bin"),
        Dir.File("hard.bin"),
    };
    for (const std::string& target : targets) {
        Merger.SetFileName(target);
        EXPECT_NE(Merge().find("is the database or one of its journal files"), std::string::npos) << target;
        // After each refusal the row is still there, so the database was not overwritten.
        EXPECT_EQ(Scalar("select data from parts"), "a");
    }
    // No refused run leaves a rollback journal or shared-memory file behind.
    EXPECT_FALSE(fs::exists(DatabaseFile() + "-journal"));
    EXPECT_FALSE(fs::exists(DatabaseFile() + "-shm"));
    EXPECT_EQ(fs::file_size(DatabaseFile() + "-wal"), 0u);
    EXPECT_EQ(Scalar("pragma integrity_check"), "ok");
}

// The merge is written beside the output file and renamed over it: a run
// that cannot write it whole leaves an older file as it was; a link to a
// file leads to that file.
TEST_F(LobMergerTest, AFailedMergeLeavesTheOlderFileWhole)
{
    InsertBlob(1, "small");
    // The second blob, at 256 KiB, is over the 64 KiB limit below, while the first row fits.
    InsertBlob(2, std::string(256 * 1024, 'x'));
    WriteWholeFile(Output(), "the older merge");
    const std::string error = WithFileSizeLimit(64 * 1024, [&] { return Merge(); });
    EXPECT_EQ(error, "Cannot write file \"" + Output() + "\". File too large");
    EXPECT_EQ(ReadWholeFile(Output()), "the older merge");
    // The failed run leaves no partial or temporary file in the folder.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"merged.bin", "test.db"}));

    Run("delete from parts where id = 2");
    // Writing through a link replaces the linked file's contents while the link itself stays a
    // symbolic link.
    fs::create_symlink(Output(), Dir.File("link.bin"));
    Merger.SetFileName(Dir.File("link.bin"));
    ASSERT_EQ(Merge(), "");
    EXPECT_TRUE(fs::is_symlink(Dir.File("link.bin")));
    EXPECT_EQ(ReadWholeFile(Output()), "small\r\n");
}

TEST_F(LobMergerTest, RefusedOrFailingStatementsLeaveTheOutputAlone)
{
    Run("insert into parts values (1, 'a')");
    WriteWholeFile(Output(), "keep");
    struct TCase {
        std::string Where, LobField, Error;
    };
    // A where text that appends a second statement is refused before anything runs, so the table
    // keeps its row and is not dropped. An unknown column fails with the database's own message.
    const TCase cases[] = {
        {"1=1; delete from parts", "data", "The merge statement cannot run: "},
        {"1=1; drop table parts", "data", "The merge statement cannot run: "},
        {"", "missing", "no such column: missing"},
    };
    for (const TCase& c : cases) {
        Merger.SetWhere(c.Where);
        Merger.SetLobField(c.LobField);
        EXPECT_NE(Merge().find(c.Error), std::string::npos) << c.Where;
        EXPECT_EQ(Scalar("select count(*) from parts"), "1");
        EXPECT_EQ(ReadWholeFile(Output()), "keep");
    }
    Merger.SetLobField("data");
    Merger.SetWhere("");
    // The output's folder does not exist, so the run fails when it opens the file.
    Merger.SetFileName(Dir.File("no/such/folder/out.bin"));
    EXPECT_NE(Merge().find("Cannot open file"), std::string::npos);
}

TEST_F(LobMergerTest, WriteFailuresAreReported)
{
    // Every write to `/dev/full` fails with "No space left on device", which lets the test force a
    // write error.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    Run("insert into parts values (1, 'a')");
    InsertBlob(2, std::string(256 * 1024, 'x'));
    Merger.SetFileName("/dev/full");
    std::vector<std::string> errors;
    Merger.GetStatus().OnRecordError = [&](TConvertStatus& status) { errors.push_back(status.LastErrorText); };
    // The row that does not fit fails alone; the close that cannot flush the
    // rest fails the run rather than reporting an incomplete file as done.
    EXPECT_EQ(Merge(), "Cannot write file \"/dev/full\". No space left on device");
    ASSERT_EQ(errors.size(), 1u);
    // The per-row error names the row as `Serial: 2` on its own line before the write error.
    EXPECT_EQ(errors[0], "Serial: 2\r\nCannot write file \"/dev/full\". No space left on device");
}

// A merge stopped half-way leaves the output's name as it was before the
// run (an older file untouched, no new file) and says so; the count is the
// count of rows merged.
TEST_F(LobMergerTest, AStoppedMergeLeavesTheOutputAsItWas)
{
    for (int id = 1; id <= 10; ++id)
        InsertBlob(id, "value " + std::to_string(id));
    // The stop is tried once over an older output file and once with no output file at all.
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older file" : "no file");
        if (older)
            WriteWholeFile(Output(), "the older merge");
        else
            fs::remove(Output());
        // The merger is reused across runs, so its pass count is reset before each stopped run.
        Merger.Passes = 0;
        Merger.StopAfter = 3;
        // A stopped run is not an error: Merge returns an empty message and the outcome is
        // described in FinishNote instead.
        ASSERT_EQ(Merge(), "");
        const TConvertStatus& status = Merger.GetStatus();
        EXPECT_EQ(status.Processed, 3);
        EXPECT_EQ(status.FinishNote,
                  "The merge is incomplete: \"" + Output() + "\" was not written (as it was before).");
        if (older) {
            EXPECT_EQ(ReadWholeFile(Output()), "the older merge");
        }
        EXPECT_EQ(FolderNames(), older ? (std::vector<std::string>{"merged.bin", "test.db"})
                                       : std::vector<std::string>{"test.db"});
    }
    // Run to the end, the merge replaces the file and counts every row.
    Merger.StopAfter = -1;
    ASSERT_EQ(Merge(), "");
    EXPECT_EQ(Merger.GetStatus().Processed, 10);
    EXPECT_EQ(Merger.GetStatus().FinishNote, "");
    // Checks only that the file starts with the first two values; the other eight follow.
    EXPECT_EQ(ReadWholeFile(Output()).rfind("value 1\r\nvalue 2\r\n", 0), 0u);
}
