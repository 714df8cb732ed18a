/*
 * Exercises the importer that loads a folder's files into table rows, against a real SQLite
 * database file. Each test fills a scratch folder with files, sets the shared import session, runs
 * Execute, and reads back only committed rows through a second connection. A subclass replaces the
 * importer's clock and hooks its per-record step, so a test can move time on, throw, swap a file
 * for a fifo or raise SIGTERM at a chosen record. The fixture wires the connection, dictionary and
 * session into the importer and collects each per-record error text in order, so tests check both
 * stored rows and reported failures.
 */
#include "DbTestSupport.h"

#include "db/USqliteDBDictionary.h"
#include "transfer/ULobImportSession.h"
#include "transfer/UJobInterrupt.h"
#include "transfer/ULobImporter.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>

namespace {
// An importer on a clock of the test's own that can fail a chosen record's
// step outside the conversion.
class TTestImporter : public TLobImporter {
public:
    // Each reading of the clock moves it on by TickStep.
    mutable double Clock = 0;
    // Added on every clock reading; at 0 the clock stands still unless a test adds to Clock
    // directly, as the commit test does with 1500.
    double TickStep = 0;
    // Compared with RecordIndex after the base step has moved on; -1 never matches a record. The
    // commit test sets 2 and finds files 1 and 2 stored, so the throw comes as the third file is
    // reached.
    int ThrowInNextAt = -1;
    // The file of that record is replaced by a fifo after the folder scan.
    int SwapInFifoAt = -1;
    // Must name the file of record SwapInFifoAt. The swap comes after the scan, so the importer
    // meets a fifo where it listed a regular file.
    std::string FifoPath;
    // SIGTERM is raised at that record.
    int RaiseAt = -1;

protected:
    // The += runs before the value is returned, so the first reading with TickStep 400 is already
    // 400. Clock is mutable so this const override can move it.
    double CurrentTick() const override { return Clock += TickStep; }
    // The base step runs first, so RecordIndex already names the record about to be handled; each
    // hook then fires outside that record's conversion.
    void Next() override
    {
        TLobImporter::Next();
        if (RecordIndex == ThrowInNextAt)
            throw std::runtime_error("step failed");
        // Thanks to short-circuiting, mkfifo runs only after a successful unlink; either failure
        // throws instead of letting the run go on with the original file.
        if (RecordIndex == SwapInFifoAt && (unlink(FifoPath.c_str()) != 0 || mkfifo(FifoPath.c_str(), 0600) != 0))
            throw std::runtime_error("no fifo");
        // Raised synchronously. Inside a TJobInterruptGuard it is recorded instead of ending the
        // process, as the signal test reads back through JobInterruptSignal.
        if (RecordIndex == RaiseAt)
            std::raise(SIGTERM);
    }
};

class LobImporterTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        // Dictionary and importer share the one test connection, so lookups and writes see the
        // same transaction state.
        Dictionary.SetConnection(&Connection);
        Importer.SetConnection(&Connection);
        Importer.SetDictionary(&Dictionary);
        Importer.SetImportSession(&Session);
        // Tests choose per case which of these columns serve as name, LOB, extension and folder.
        Run("create table docs(name text, data blob, ext text, folder text)");
        Folder("in");
        Session.Table = "docs";
        Session.LobField = "data";
        Session.NameField = "name";
        // Expected folder values in the tests are built from this same Dir.File("in") path.
        Session.LoadFolder = Dir.File("in");
        // Fires once per failed file. Its text begins with the file's full path and CR LF, as
        // several tests check with rfind at 0.
        Importer.GetStatus().OnRecordError = [this](TConvertStatus& status) {
            Errors.push_back(status.LastErrorText);
        };
    }

    // ASSERT inside a void helper returns only from the helper. mkdir fails on an existing folder,
    // so each name can be made once per test.
    void Folder(const std::string& name) { ASSERT_EQ(mkdir(Dir.File(name).c_str(), 0700), 0); }
    void File(const std::string& name, const std::string& content = "x") { WriteWholeFile(Dir.File(name), content); }

    // A query's rows, values joined by "|" and rows by ";", on a connection
    // of its own, so only committed rows count.
    std::string Committed(const std::string& sql)
    {
        // A fresh connection on the file sees only rows the importer has committed, not those
        // pending in its open transaction; this is how the tests observe commit timing.
        TDbConnection other("SQLite");
        other.SetDatabase(DatabaseFile());
        other.Connect();
        TDbQuery query(&other);
        query.SetSql(sql);
        std::string rows;
        // Rows are joined with ";" and values with "|".
        for (query.Open(); !query.Eof(); query.Next()) {
            if (!rows.empty())
                rows += ";";
            for (int i = 0; i < query.GetFieldCount(); ++i)
                rows.append(i ? "|" : "").append(query.IsNull(i) ? std::string("NULL") : query.GetString(i));
        }
        return rows;
    }

    // Runs the import with SQLite's length limit of a value lowered to bytes.
    void ExecuteWithLengthLimit(int bytes)
    {
        // sqlite3_limit returns the previous limit while setting the new one; restoring it
        // afterwards keeps later statements in the test at full size.
        const int oldLimit = sqlite3_limit(Connection.GetHandle(), SQLITE_LIMIT_LENGTH, bytes);
        Importer.Execute();
        sqlite3_limit(Connection.GetHandle(), SQLITE_LIMIT_LENGTH, oldLimit);
    }

    std::string RunError()
    {
        // Returns the text of the error that ends the run, so tests can compare or search it.
        return ErrorOf([this] { Importer.Execute(); });
    }

    TSqliteDBDictionary Dictionary;
    TLobImportSession Session;
    TTestImporter Importer;
    // Filled in order of failure by OnRecordError; file order decides which error is at [0].
    std::vector<std::string> Errors;
};
}

TEST_F(LobImporterTest, InsertsNameExtensionAndFolderOfEveryFile)
{
    // Name and extension here come out as "report" and "pdf": the name stops at the first dot, the
    // extension starts after the last.
    File("in/report.v2.pdf", "pdf bytes");
    File("in/a.txt", "text");
    File("in/noext");
    // Absent from the expected rows and from Total (3), so this dot file is passed over.
    File("in/.DS_Store");
    Session.UseMoreOptions = true;
    Session.ExtensionField = "ext";
    Session.FolderField = "folder";
    EXPECT_TRUE(Importer.Execute());
    EXPECT_EQ(Importer.GetStatementText(),
              "insert into [docs] ([name],[data],[ext],[folder]) values (:[name],:[data],:[ext],:[folder])");
    const std::string in = Dir.File("in");
    // Ordered by rowid, the rows come out a, noext, report, so files are inserted in name order.
    EXPECT_EQ(Committed("select name, data, ext, folder from docs order by rowid"),
              "a|text|txt|" + in + ";noext|x||" + in + ";report|pdf bytes|pdf|" + in);
    EXPECT_EQ(Importer.GetStatus().Total, 3);
    EXPECT_EQ(Importer.GetStatus().Processed, 3);
    // Execute began and ended its own transaction.
    EXPECT_FALSE(Connection.InTransaction());

    // With the extension kept in the name; without the more options no
    // extension or folder column.
    Run("delete from docs");
    // The name keeps its whole file name "report.v2.pdf". Ext "pdf" selects only that file, and
    // with the more options off ext gets no value (NULL).
    Session.IncludeNameExt = true;
    Session.UseMoreOptions = false;
    Session.Ext = "pdf";
    Importer.Execute();
    EXPECT_EQ(Importer.GetStatementText(), "insert into [docs] ([name],[data]) values (:[name],:[data])");
    EXPECT_EQ(Committed("select name, ext from docs"), "report.v2.pdf|NULL");
}

TEST_F(LobImporterTest, ExtensionFilterIsExactAndAnEmptyFolderImportsNothing)
{
    File("in/A.PDF");
    File("in/b.pdf");
    File("in/c.pdfx");
    // A custom extension may be typed as a mask too.
    const std::pair<const char*, const char*> cases[] = {
        {"pdf", "b"}, {".pdf", "b"}, {"*.pdf", "b"}, {"*.PDF", "A"}, {"*", "A;b;c"}, {"*.*", "A;b;c"}, {"", "A;b;c"}};
    for (const auto& [ext, names] : cases) {
        Run("delete from docs");
        Session.Ext = ext;
        Importer.Execute();
        EXPECT_EQ(Committed("select name from docs order by name"), names) << ext;
    }
    Folder("empty");
    Session.LoadFolder = Dir.File("empty");
    std::vector<std::string> events;
    // Even with nothing to import, OnStart and OnFinish fire with Total 0 and Execute returns
    // true.
    Importer.GetStatus().OnStart = [&](TConvertStatus& s) { events.push_back("start " + std::to_string(s.Total)); };
    Importer.GetStatus().OnFinish = [&](TConvertStatus& s) { events.push_back("finish " + std::to_string(s.Total)); };
    EXPECT_TRUE(Importer.Execute());
    EXPECT_EQ(events, (std::vector<std::string>{"start 0", "finish 0"}));
}

TEST_F(LobImporterTest, MissingFolderTableOrColumnFailsTheRunNamingIt)
{
    bool started = false;
    // Every failure below is found before the run starts, so OnStart never fires.
    Importer.GetStatus().OnStart = [&](TConvertStatus&) { started = true; };
    Session.LoadFolder = Dir.File("missing");
    EXPECT_EQ(RunError(), "Load folder \"" + Dir.File("missing") + "\" not found.");
    // A blank path counts as no folder given, not as a missing folder.
    Session.LoadFolder = " ";
    EXPECT_EQ(RunError(), "No load folder given.");
    Session.LoadFolder = Dir.File("in");

    Session.Table = "nope";
    // Table and column errors carry SQLite's own message inside the thrown text, so the test
    // searches rather than compares.
    EXPECT_NE(RunError().find("no such table: nope"), std::string::npos);
    Session.Table = "docs";
    Session.LobField = "blob_col";
    EXPECT_NE(RunError().find("no such column: blob_col"), std::string::npos);
    Session.LobField = "data";
    Session.UseMoreOptions = true;
    Session.ExtensionField = "extension";
    EXPECT_NE(RunError().find("has no column named extension"), std::string::npos);
    EXPECT_FALSE(started);
    EXPECT_FALSE(Connection.InTransaction());
}

TEST_F(LobImporterTest, NumericNamesDropUnderscoresAndRejectOtherTexts)
{
    Run("create table nums(id integer, data blob)");
    Session.Table = "nums";
    Session.NameField = "id";
    Session.IncludeNameExt = true;  // never for a numeric column
    // "2_5.bin" becomes 25, "-7.bin" -7 and "+8" 8. The non-numeric "photo1" and the 20-digit name
    // both fail, so Processed is 3 and Failed 2.
    for (const char* name : {"2_5.bin", "photo1.jpg", "-7.bin", "99999999999999999999.bin", "+8"})
        File(std::string("in/") + name);
    EXPECT_TRUE(Importer.Execute());
    EXPECT_EQ(Committed("select id from nums order by id"), "-7;8;25");
    EXPECT_EQ(Importer.GetStatus().Processed, 3);
    EXPECT_EQ(Importer.GetStatus().Failed, 2);
    ASSERT_EQ(Errors.size(), 2u);
    // The 20-digit file fails first because "9" sorts before "p" in file order.
    EXPECT_EQ(Errors[0], Dir.File("in/99999999999999999999.bin") +
                             "\r\n\"99999999999999999999\" can not insert to field \"id\"");
    EXPECT_EQ(Errors[1], Dir.File("in/photo1.jpg") + "\r\n\"photo1\" can not insert to field \"id\"");
}

TEST_F(LobImporterTest, DateNamesTakeTheFormatOfTheFirstFile)
{
    Run("create table days(d date, t time, dt datetime, data blob)");
    Session.Table = "days";
    // The first file fixes the format as yyyy-mm-dd; "2020-01-03.a.txt" still reads as the date
    // before its first dot.
    File("in/2020-01-02.txt");
    File("in/2020-01-03.a.txt");
    File("in/20200105.txt");
    const struct {
        const char* Column;
        const char* Rows;
    } cases[] = {
        {"d", "2020-01-02;2020-01-03;1900-01-01"},
        {"t", "00:00:00;00:00:00;00:00:00"},
        {"dt", "2020-01-02 00:00:00;2020-01-03 00:00:00;1900-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        Run("delete from days");
        Session.NameField = c.Column;
        Importer.Execute();
        EXPECT_EQ(Importer.GetDateFormat(), "yyyy-mm-dd");
        EXPECT_EQ(Committed(std::string("select ") + c.Column + " from days order by rowid"), c.Rows);
    }

    // Time of day from the name; a first name of no known format fails every file.
    Folder("times");
    // Underscores separate the date and time parts: "2020_01_02 10_11_12" is stored as 2020-01-02
    // 10:11:12.
    File("times/2020_01_02 10_11_12.bin");
    File("times/2020_01_02 23_59_58.bin");
    Session.LoadFolder = Dir.File("times");
    Session.NameField = "dt";
    Run("delete from days");
    Importer.Execute();
    EXPECT_EQ(Committed("select dt from days order by rowid"), "2020-01-02 10:11:12;2020-01-02 23:59:58");
    // "0 first" sorts before the "2020..." names, so it becomes the first file. No format is
    // found, and all three files fail.
    File("times/0 first.bin");
    Importer.Execute();
    EXPECT_EQ(Importer.GetDateFormat(), "Cannot Detect");
    EXPECT_EQ(Importer.GetStatus().Failed, 3);
    EXPECT_NE(Errors.back().find("Unknown date format \"Cannot Detect\""), std::string::npos);
}

TEST_F(LobImporterTest, SubFoldersWithFullOrLastFolderName)
{
    Folder("in/sub");
    Folder("in/sub/deeper");
    File("in/x.bin");
    File("in/sub/y.bin");
    File("in/sub/deeper/z.bin");
    Session.UseMoreOptions = true;
    Session.FolderField = "folder";
    // The trailing slash does not appear in the stored folder values, which are built from
    // Dir.File("in") without it.
    Session.LoadFolder = Dir.File("in/");
    // IncludeSubFolder is still off, so only the top-level x is imported.
    Importer.Execute();
    EXPECT_EQ(Committed("select name from docs"), "x");
    Session.IncludeSubFolder = true;
    for (const bool last : {false, true}) {
        Run("delete from docs");
        Session.AfterLoadFolder = last;
        Importer.Execute();
        const std::string in = Dir.File("in");
        // AfterLoadFolder true stores only the last folder name ("in", "sub", "deeper"); false
        // stores the full path of each file's folder.
        EXPECT_EQ(Committed("select name, folder from docs order by rowid"),
                  last ? "x|in;y|sub;z|deeper" : "x|" + in + ";y|" + in + "/sub;z|" + in + "/sub/deeper");
    }
}

TEST_F(LobImporterTest, UpdateModeChangesMatchingRowsOnly)
{
    Run("insert into docs(name, data) values ('a', 'old a'), ('b', 'old b')");
    File("in/a.bin", "new a");
    File("in/c.bin", "new c");
    Session.ImportType = TImportType::Update;
    Session.UseMoreOptions = true;
    Session.ExtensionField = "ext";
    EXPECT_TRUE(Importer.Execute());
    // Rows are matched by the name column, and the LOB and extension columns are set.
    EXPECT_EQ(Importer.GetStatementText(), "update [docs] set [data] = :[data],[ext] = :[ext] where [name] = :[name]");
    // c matches no row and adds none, and b is untouched. Both files still count as processed and
    // neither as failed.
    EXPECT_EQ(Committed("select name, data, ext from docs order by name"), "a|new a|bin;b|old b|NULL");
    EXPECT_EQ(Importer.GetStatus().Processed, 2);
    EXPECT_EQ(Importer.GetStatus().Failed, 0);
}

TEST_F(LobImporterTest, ColumnsThatCoincideAppearOnce)
{
    File("in/f.bin");
    Session.UseMoreOptions = true;
    const struct {
        const char* Ext;
        const char* Folder;
        const char* Columns;
        // An extension or folder column that names the name or LOB column (compared without case)
        // is dropped. If both name the same column, it appears once and takes the folder path.
        const char* Row;  // name, ext, folder
    } cases[] = {
        {"name", "", "[name],[data]", "f|NULL|NULL"},
        {"NAME", "", "[name],[data]", "f|NULL|NULL"},
        {"data", "", "[name],[data]", "f|NULL|NULL"},
        {"ext", "data", "[name],[data],[ext]", "f|bin|NULL"},
        {"ext", "Name", "[name],[data],[ext]", "f|bin|NULL"},
        // One column for both: the folder is the value stored.
        {"ext", "ext", "[name],[data],[ext]", "f|<in>|NULL"},
        {"", "folder", "[name],[data],[folder]", "f|NULL|<in>"},
    };
    for (const auto& c : cases) {
        Run("delete from docs");
        Session.ExtensionField = c.Ext;
        Session.FolderField = c.Folder;
        Importer.Execute();
        const std::string sql = Importer.GetStatementText();
        EXPECT_EQ(sql.substr(0, sql.find(')') + 1), std::string("insert into [docs] (") + c.Columns + ")")
            << c.Ext << "/" << c.Folder;
        std::string row = c.Row;
        // "<in>" marks where the absolute load folder goes; 4 is the length of the marker.
        const size_t at = row.find("<in>");
        if (at != std::string::npos)
            row.replace(at, 4, Dir.File("in"));
        EXPECT_EQ(Committed("select name, ext, folder from docs"), row) << c.Ext << "/" << c.Folder;
    }
}

TEST_F(LobImporterTest, HostileNamesAreQuoted)
{
    // Identifiers with quotes, brackets, a colon and a space must survive both the [..] quoting
    // and the :[..] parameter names of the built statement.
    Run("create table \"we\"\"ird]t\" (\"na]me\" text, \"da\"\"ta\" blob, \"e:x t\" text, \"f[o]\" text)");
    Session.Table = "we\"ird]t";
    Session.NameField = "na]me";
    Session.LobField = "da\"ta";
    Session.UseMoreOptions = true;
    Session.ExtensionField = "e:x t";
    Session.FolderField = "f[o]";
    Session.AfterLoadFolder = true;
    File("in/n1.ext", "one");
    Importer.Execute();
    EXPECT_EQ(Committed("select * from \"we\"\"ird]t\""), "n1|one|ext|in");
    // The update matches the stored name "n1" and replaces "one" with "two" without a failure.
    Session.ImportType = TImportType::Update;
    File("in/n1.ext", "two");
    Importer.Execute();
    EXPECT_EQ(Committed("select * from \"we\"\"ird]t\""), "n1|two|ext|in");
    EXPECT_EQ(Importer.GetStatus().Failed, 0);
}

TEST_F(LobImporterTest, WideTextIsDecodedByItsMarkRichTextAndBinaryStayAsTheyAre)
{
    // With this option the text column is read as a wide memo, as GetLobFieldType confirms.
    Connection.SetSpecificOption("UseUnicode", "True");
    Run("create table memos(name text, body text, data blob)");
    Session.Table = "memos";
    const std::string text = "h\xC3\xA9llo\nw\xC3\xB6rld";  // héllo LF wörld
    File("in/plain.txt", text);
    File("in/u8.txt", "\xEF\xBB\xBF" + text);
    // The length 24 is the two-byte mark plus 11 characters of two bytes each; it has to be
    // explicit because of the embedded zero bytes.
    File("in/le.txt", std::string("\xFF\xFE" "h\0\xE9\0l\0l\0o\0\n\0w\0\xF6\0r\0l\0d\0", 24));
    File("in/be.txt", std::string("\xFE\xFF" "\0h\0\xE9\0l\0l\0o\0\n\0w\0\xF6\0r\0l\0d", 24));
    const std::string rtf = "\xEF\xBB\xBF{\\rtf1 x}\n";
    File("in/doc.rtf", rtf);
    // The .rtf files, in either case, are stored byte for byte, mark included; the other text is
    // decoded by its mark.
    File("in/DOC2.RTF", rtf);
    Session.LobField = "body";
    Importer.Execute();
    EXPECT_EQ(Importer.GetLobFieldType(), ftWideMemo);
    // Plain UTF-8, UTF-8 with a mark, and UTF-16 LE and BE all end up as the same UTF-8 text
    // without the mark, each LF turned into CR LF and a CR LF added at the end.
    const std::string stored = "h\xC3\xA9llo\r\nw\xC3\xB6rld\r\n";
    EXPECT_EQ(Committed("select name, typeof(body), body from memos order by name"),
              "DOC2|text|" + rtf + ";be|text|" + stored + ";doc|text|" + rtf + ";le|text|" + stored +
                  ";plain|text|" + stored + ";u8|text|" + stored);

    Run("delete from memos");
    Session.LobField = "data";
    Session.Ext = "txt";
    Importer.Execute();
    // In a blob column no decoding happens: all four .txt files are stored as blobs.
    EXPECT_EQ(Committed("select count(*) from memos where typeof(data) = 'blob'"), "4");
    // The big-endian file keeps its FE FF mark and its single 00 0A line end.
    EXPECT_EQ(Committed("select hex(data) from memos where name = 'be'"),
              "FEFF0068"
              "00E9006C006C006F000A007700F60072006C0064");
}

TEST_F(LobImporterTest, BinaryFilesAreStoredByteForByte)
{
    // 50 << 20 is 52428800 bytes. The varying pattern makes the full comparison below catch any
    // moved or lost byte.
    std::string large(50u << 20, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7919) >> 3);
    File("in/empty.bin", "");
    File("in/large.bin", large);
    File("in/small.bin", std::string("\0\x01\xFF", 3));
    Importer.Execute();
    EXPECT_EQ(Importer.GetStatus().Processed, 3);
    TDbQuery query(&Connection);
    query.SetSql("select name, typeof(data), data from docs order by name");
    std::vector<std::string> values;
    for (query.Open(); !query.Eof(); query.Next()) {
        // Read through a blob view so the embedded zero bytes and the exact size are checked.
        const TDbBlobView blob = query.GetBlob(2);
        values.push_back(query.GetString(0) + "|" + query.GetString(1) + "|" + std::to_string(blob.Size));
        const std::string expected = query.GetString(0) == "large" ? large : query.GetString(0) == "small"
                                                                               ? std::string("\0\x01\xFF", 3)
                                                                               : std::string();
        EXPECT_TRUE(blob.Size == expected.size() &&
                    std::string(static_cast<const char*>(blob.Data), blob.Size) == expected)
            << query.GetString(0);
    }
    // The empty file is stored as a zero-length blob, not as NULL.
    EXPECT_EQ(values, (std::vector<std::string>{"empty|blob|0", "large|blob|52428800", "small|blob|3"}));
}

TEST_F(LobImporterTest, AFileTooLargeForItsColumnFailsWithTheSizeHint)
{
    File("in/big.bin", std::string(2000, 'b'));
    File("in/ok.bin", "fits");
    // The 2000-byte file exceeds the 1000-byte limit and fails alone; the 4-byte file is stored.
    ExecuteWithLengthLimit(1000);
    EXPECT_EQ(Committed("select name from docs"), "ok");
    ASSERT_EQ(Errors.size(), 1u);
    // rfind(prefix, 0) == 0 tests that the text starts with the path, CR LF, the size hint and a
    // blank line; SQLite's own message follows.
    EXPECT_EQ(Errors[0].rfind(Dir.File("in/big.bin") + "\r\nThe LOB file size is big then LOB Max Column Size.\r\n\r\n",
                              0),
              0u)
        << Errors[0];
    EXPECT_NE(Errors[0].find("string or blob too big"), std::string::npos);
}

TEST_F(LobImporterTest, CommitsAtLeastOnceASecondAndAtEveryEnd)
{
    for (const char* name : {"1", "2", "3", "4", "5"})
        File(std::string("in/") + name + ".bin");
    std::vector<std::string> seen;
    bool stopAfterFour = false;
    // Runs after each file and records what another connection can see at that moment.
    Importer.GetStatus().OnProgress = [&](TConvertStatus& status) {
        seen.push_back(Committed("select count(*) from docs"));
        if (status.Processed == 2)
            Importer.Clock += 1500;
        if (status.Processed == 4 && stopAfterFour)
            Importer.Stop();
    };
    // The third file comes more than a second after the transaction began.
    Importer.Execute();
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "0", "3", "3", "3"}));
    EXPECT_EQ(Committed("select count(*) from docs"), "5");
    EXPECT_FALSE(Connection.InTransaction());

    // Stop: what came before it is kept.
    Run("delete from docs");
    // Stop during the fourth file's progress keeps 1 to 4 and leaves 5 out.
    stopAfterFour = true;
    Importer.Execute();
    EXPECT_EQ(Committed("select name from docs order by rowid"), "1;2;3;4");
    stopAfterFour = false;

    // The error limit: files before the stop are kept.
    Run("delete from docs; create unique index ix_name on docs(name)");
    Run("insert into docs(name) values ('2'), ('3')");
    Importer.SetMaxErrorCount(1);
    Importer.Execute();
    EXPECT_FALSE(Importer.GetStatus().AbortText.empty());
    EXPECT_EQ(Committed("select name from docs order by rowid"), "2;3;1");
    Importer.SetMaxErrorCount(0);

    // An error that ends the run: the files before it are kept.
    Run("delete from docs");
    // The throw comes as the third file is reached. The two files before it are committed, and its
    // message becomes the error of Execute.
    Importer.ThrowInNextAt = 2;
    EXPECT_EQ(RunError(), "step failed");
    EXPECT_EQ(Committed("select name from docs order by rowid"), "1;2");
    EXPECT_FALSE(Connection.InTransaction());
}

TEST_F(LobImporterTest, ARunInsideAnOpenTransactionLeavesItToItsOwner)
{
    File("in/a.bin");
    Connection.StartTransaction();
    // A clock this far on would otherwise call for a commit, but inside the caller's transaction
    // the importer neither commits nor ends it.
    Importer.Clock = 5000;
    Importer.Execute();
    EXPECT_TRUE(Connection.InTransaction());
    EXPECT_EQ(Committed("select count(*) from docs"), "0");
    Connection.Rollback();
    // Read on the test's own connection after the rollback: the imported row is gone.
    EXPECT_EQ(Scalar("select count(*) from docs"), "0");
}

TEST_F(LobImporterTest, AFileThatDoesNotFitTheDatabaseFailsAlone)
{
    File("in/1.bin", "small");
    File("in/2.bin", std::string(1u << 20, 'x'));
    File("in/3.bin", "small");
    // Caps the file at 20 pages more than it has now, too few for the 1 MiB file but enough for
    // the small ones.
    Run("pragma max_page_count = " + Scalar("select page_count + 20 from pragma_page_count"));
    Importer.Execute();
    EXPECT_EQ(Committed("select name from docs order by rowid"), "1;3");
    ASSERT_EQ(Errors.size(), 1u);
    // The failing file's error speaks of the database being full, and the small files before and
    // after it are stored.
    EXPECT_NE(Errors[0].find("full"), std::string::npos) << Errors[0];
}

// Faults on the way from the folder to the database: each one fails its own
// file, and the files after it are read and stored whole.
TEST_F(LobImporterTest, AFaultyFileFailsAloneAndTheNextFilesAreStoredWhole)
{
    File("in/1.bin", "first");
    File("in/2.bin", std::string(5000, 'b'));  // above the lowered length limit
    File("in/3.bin", std::string(900, 'c'));
    File("in/4.bin", "replaced by a fifo after the scan");
    File("in/5.bin", "last");
    // A file that reports the size 0 but has content.
    ASSERT_EQ(symlink("/proc/self/comm", Dir.File("in/6.bin").c_str()), 0);
    // Index 3 is the fourth file in name order, 4.bin.
    Importer.SwapInFifoAt = 3;
    Importer.FifoPath = Dir.File("in/4.bin");
    ExecuteWithLengthLimit(1000);

    // 2 and 4 fail while 1, 3, 5 and 6 are stored whole, so Processed is 4 and Failed 2.
    EXPECT_EQ(Committed("select name, length(data) from docs where name <> '6' order by rowid"),
              "1|5;3|900;5|4");
    const std::string comm = ReadWholeFile("/proc/self/comm");
    ASSERT_FALSE(comm.empty());
    EXPECT_EQ(Committed("select data from docs where name = '6'"), comm);
    std::string hex;
    for (int i = 0; i < 900; ++i)
        hex += "63";
    // 3.bin is compared as hex, byte for byte, to show that nothing of the failed 2.bin reached
    // it.
    EXPECT_EQ(Committed("select hex(data) from docs where name = '3'"), hex);
    ASSERT_EQ(Errors.size(), 2u) << testing::PrintToString(Errors);
    EXPECT_EQ(Errors[0].rfind(Dir.File("in/2.bin") + "\r\n" + TLobImporter::SizeHint, 0), 0u) << Errors[0];
    EXPECT_NE(Errors[0].find("string or blob too big"), std::string::npos) << Errors[0];
    EXPECT_EQ(Errors[1].rfind(Dir.File("in/4.bin") + "\r\n", 0), 0u) << Errors[1];
    EXPECT_NE(Errors[1].find("not a regular file"), std::string::npos) << Errors[1];
    EXPECT_EQ(Importer.GetStatus().Failed, 2);
    EXPECT_EQ(Importer.GetStatus().Processed, 4);
}

// A write lock held by another connection past the busy time-out ends the
// run at the first file, with one message naming the lock.
TEST_F(LobImporterTest, ADatabaseLockedByAnotherProgramEndsTheRunOnce)
{
    for (const char* name : {"1", "2", "3"})
        File(std::string("in/") + name + ".bin");
    TDbConnection other("SQLite");
    other.SetDatabase(DatabaseFile());
    other.Connect();
    TDbScript lock(&other);
    // begin immediate takes the write lock at once, and the open transaction keeps holding it.
    lock.SetSql("begin immediate; insert into docs(name) values ('other')");
    lock.Execute();
    // After 50 ms of waiting the first insert fails as locked; the message names the wait and the
    // 3 files left.
    Connection.SetBusyTimeout(50);
    const std::string error = RunError();
    EXPECT_NE(error.find("database is locked"), std::string::npos) << error;
    EXPECT_NE(error.find("is locked by another program (waited 50 ms); the import ends here with 3 files not "
                         "imported."),
              std::string::npos)
        << error;
    // The lock ends the run as a whole and is not reported as a per-file error.
    EXPECT_TRUE(Errors.empty());
    EXPECT_FALSE(Connection.InTransaction());
    // Releasing the lock lets the rerun below store all three files.
    other.Rollback();

    // Once the lock is gone the same task stores every file.
    Importer.Execute();
    EXPECT_EQ(Committed("select name from docs order by rowid"), "1;2;3");
}

// SIGTERM during a run: the record loop stops before the next file, and
// what was stored is committed.
TEST_F(LobImporterTest, ASignalEndsTheRunAfterItsCurrentFileWithTheFilesCommitted)
{
    for (const char* name : {"1", "2", "3", "4"})
        File(std::string("in/") + name + ".bin");
    {
        // While the guard lives, SIGTERM is recorded instead of ending the process.
        const TJobInterruptGuard guard;
        // Raised while the second file is handled. That file is still stored and the loop stops
        // before the third, giving "1;2".
        Importer.RaiseAt = 1;
        Importer.Execute();
        EXPECT_EQ(JobInterruptSignal(), SIGTERM);
    }
    EXPECT_EQ(Committed("select name from docs order by rowid"), "1;2");
    EXPECT_EQ(Importer.GetStatus().Processed, 2);
    EXPECT_FALSE(Connection.InTransaction());
    // Outside a guard the signal is no longer recorded, and a new guard
    // starts clean.
    const TJobInterruptGuard guard;
    // The new guard reports 0 although SIGTERM was raised before it.
    EXPECT_EQ(JobInterruptSignal(), 0);
}

// The same faults for a text column whose files are decoded by their mark.
TEST_F(LobImporterTest, AFaultyTextFileFailsAloneToo)
{
    Connection.SetSpecificOption("UseUnicode", "True");
    Run("create table memos(name text, body text)");
    Session.Table = "memos";
    Session.LobField = "body";
    // 1.txt is over the lowered limit and 2.txt becomes a fifo at index 1. 3.txt loses its mark
    // and gains CR LF, and 4.txt is a link whose stat size is 0.
    File("in/1.txt", std::string(5000, 'b'));
    File("in/2.txt", "replaced by a fifo after the scan");
    File("in/3.txt", "\xEF\xBB\xBFlast");
    ASSERT_EQ(symlink("/proc/self/comm", Dir.File("in/4.txt").c_str()), 0);
    Importer.SwapInFifoAt = 1;
    Importer.FifoPath = Dir.File("in/2.txt");
    ExecuteWithLengthLimit(1000);
    EXPECT_EQ(Importer.GetLobFieldType(), ftWideMemo);
    std::string comm = ReadWholeFile("/proc/self/comm");
    ASSERT_FALSE(comm.empty());
    // comm ends in a single LF, which the import stores as CR LF.
    comm.insert(comm.size() - 1, "\r");  // lines end in CR LF
    EXPECT_EQ(Committed("select name, body from memos order by name"), "3|last\r\n;4|" + comm);
    ASSERT_EQ(Errors.size(), 2u) << testing::PrintToString(Errors);
    EXPECT_EQ(Errors[0].rfind(Dir.File("in/1.txt") + "\r\n" + TLobImporter::SizeHint, 0), 0u) << Errors[0];
    // For a text column the fifo's message is checked as "Not a regular file."; the binary test
    // above checks the lower-case form.
    EXPECT_NE(Errors[1].find("Not a regular file."), std::string::npos) << Errors[1];
}

// A link to a folder (here to the whole machine) is not followed; it is named
// in one notice, not counted as a failed file. A link to a file is read.
TEST_F(LobImporterTest, LinksToFoldersAreNamedInOneNoticeNotFollowed)
{
    Folder("in/sub");
    File("in/a.bin");
    File("in/sub/b.bin");
    // Links to "/" and to ".." are folders: they are not descended into, and both are named in one
    // notice.
    ASSERT_EQ(symlink("/", Dir.File("in/everything").c_str()), 0);
    ASSERT_EQ(symlink("..", Dir.File("in/sub/up").c_str()), 0);
    // A link to a file is read like a file and imported under its own name, c.
    ASSERT_EQ(symlink(Dir.File("in/a.bin").c_str(), Dir.File("in/sub/c.bin").c_str()), 0);
    std::vector<std::string> notices;
    Importer.GetStatus().OnNotice = [&](TConvertStatus& status) { notices.push_back(status.LastNoticeText); };
    Session.IncludeSubFolder = true;
    Importer.Execute();
    EXPECT_EQ(Committed("select name from docs order by rowid"), "a;b;c");
    EXPECT_EQ(Importer.GetStatus().Failed, 0);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(notices, std::vector<std::string>{"Symbolic links to folders are not followed; passed over 2 links:\r\n" +
                                                Dir.File("in/everything") + "\r\n" + Dir.File("in/sub/up")});
}

// Stop (a click that arrives while events are processed), SIGTERM and
// SIGINT during the folder scan end the run there, as in the record loop.
TEST_F(LobImporterTest, StopAndSignalsEndTheFolderScan)
{
    // Thirty subfolders with one file each make the scan long enough to be cut short; Total below
    // 30 proves it was.
    for (int i = 0; i < 30; ++i) {
        Folder("in/d" + std::to_string(i));
        File("in/d" + std::to_string(i) + "/f.bin");
    }
    Session.IncludeSubFolder = true;
    int finished = 0;
    Importer.GetStatus().OnFinish = [&](TConvertStatus&) { ++finished; };
    for (const int signal : {0, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        finished = 0;
        QObject context;
        const TJobInterruptGuard guard;
        if (signal == 0) {
            // Events are processed once the clock has moved a second on.
            Importer.TickStep = 400;
            // Queued, so Stop runs only when the scan processes events, not at once.
            QMetaObject::invokeMethod(&context, [&] { Importer.Stop(); }, Qt::QueuedConnection);
        } else {
            // Raised under the guard before Execute, so the signal is already recorded when the
            // scan first checks for it.
            std::raise(signal);
        }
        Importer.Execute();
        // Resets the clock step so later runs see a still clock.
        Importer.TickStep = 0;
        EXPECT_TRUE(Importer.IsStopped());
        EXPECT_EQ(finished, 1);
        // The scan ended before any record was handled: nothing processed or committed, and
        // OnFinish fires exactly once.
        EXPECT_EQ(Importer.GetStatus().Processed, 0);
        EXPECT_LT(Importer.GetStatus().Total, 30);
        EXPECT_EQ(Committed("select count(*) from docs"), "0");
    }
    // The next run is whole again (a new guard forgets the signal).
    const TJobInterruptGuard clean;
    Importer.Execute();
    EXPECT_EQ(Committed("select count(*) from docs"), "30");
}
