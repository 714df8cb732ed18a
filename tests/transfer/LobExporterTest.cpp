/*
 * Tests for exporting the values of one column of a SQLite table to one file per row, through
 * TLobExporter driven by a TLobExportSession. The fixture creates a docs table and wires the
 * dictionary, exporter and session to the shared connection. Each test inserts rows, adjusts
 * session settings and runs Export, then checks the files under the unload folder, the
 * TConvertStatus counters and the error and notice callbacks. The static helpers for folder
 * ranges, name cleaning and statement building are also checked directly, without a run.
 */
#include "DbTestSupport.h"

#include "db/USqliteDBDictionary.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobExporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Holds every byte value from 0 to 255 once, in order, NUL included, so a round trip shows no byte
// was translated, dropped or cut off.
std::string AllBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// Gives two uppercase hex digits per byte, high nibble first (0xA5 becomes "A5"), so a file's
// bytes compare directly with SQLite's hex() of the stored value.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char ch : bytes) {
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    return hex;
}

// A value of a row: text, blob or NULL.
struct TValue {
    // Kind defaults to Null, so a default-built TValue binds nothing and the column is stored as
    // NULL.
    enum { Null, Text, Blob } Kind = Null;
    std::string Bytes;
};
TValue Text(const std::string& text) { return {TValue::Text, text}; }
TValue Blob(const std::string& bytes) { return {TValue::Blob, bytes}; }
// Default for Insert's optional columns; an unbound SQLite parameter is NULL.
const TValue Null{};

// Connection, Dir, Run, Scalar, ErrorOf and the file helpers come from TDbFileTest; the exporter
// reads its settings from Session each run, so a test may change them between runs.
class LobExporterTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        // Besides the large-object column data, the table has a text column note, an integer id
        // and a varchar(20) short, used to test which columns may be exported.
        Run("create table docs(id integer primary key, name text, ext text, grp text, data blob, note text,"
            " short varchar(20))");
        // The exporter needs a connection, a dictionary for column types and a session; a run
        // without a session fails.
        Dictionary.SetConnection(&Connection);
        Exporter.SetConnection(&Connection);
        Exporter.SetDictionary(&Dictionary);
        Exporter.SetExportSession(&Session);
        Session.Table = "docs";
        Session.LobField = "data";
        Session.NameField = "name";
        // By default a file is named from the name column plus the fixed extension "x", so a row
        // named "a" is written to "a.x".
        Session.ExtType = TExportExtType::Custom;
        Session.Ext = "x";
        Session.UnloadFolder = Out();
        // Files of small values on writer threads, as on a machine of
        // several processors.
        Exporter.SetWriterThreads(4);
        // The unload folder exists (the dialog checks that); sub-folders are made by the export.
        fs::create_directory(Out());
    }

    std::string Out() const { return Dir.File("out"); }

    // The parameters come in the order name, data, grp, ext, but the statement's columns are name,
    // ext, grp, data; values[] follows the statement, so parameter i + 2 matches values[i].
    void Insert(int id, const TValue& name, const TValue& data, const TValue& grp = Null, const TValue& ext = Null)
    {
        TDbQuery query(&Connection);
        query.SetSql("insert into docs(id, name, ext, grp, data) values (?, ?, ?, ?, ?)");
        query.BindInt64(1, id);
        const TValue* values[] = {&name, &ext, &grp, &data};
        for (int i = 0; i < 4; ++i) {
            const TValue& v = *values[i];
            // A Null value is left unbound, which stores NULL in that column.
            if (v.Kind == TValue::Text)
                query.BindText(i + 2, v.Bytes);
            else if (v.Kind == TValue::Blob)
                query.BindBlob(i + 2, v.Bytes.data(), v.Bytes.size());
        }
        query.Execute();
    }

    // The run's error message; empty when it succeeded.
    std::string Export()
    {
        return ErrorOf([&] { Exporter.Execute(); });
    }

    // Every file under folder, relative to it, sorted.
    static std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> files;
        // The iterator below throws on a missing folder; a run that created nothing gives an empty
        // list instead.
        if (!fs::exists(folder))
            return files;
        // Only regular files are listed, so folders, fifos and sockets in the unload folder never
        // appear in the expected lists.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), folder).string());
        // Directory iteration order is unspecified, so the list is sorted before it is compared.
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string OutFile(const std::string& name) const { return Out() + "/" + name; }

    TSqliteDBDictionary Dictionary;
    TLobExportSession Session;
    TLobExporter Exporter;
};
}

TEST_F(LobExporterTest, WritesEveryValueByteForByte)
{
    // The four rows cover a blob of all 256 bytes, UTF-8 text with CR LF, a NULL value and an
    // empty blob.
    Insert(1, Text("bin"), Blob(AllBytes()), Null, Text("dat"));
    Insert(2, Text("text"), Text("h\xC3\xA9llo w\xC3\xB6rld\r\n"), Null, Text(".txt"));
    Insert(3, Text("null"), Null, Null, Text("n"));
    Insert(4, Text("empty"), Blob(""), Null, Text("e"));
    // With extensions from the ext column, ".txt" gives "text.txt": a leading dot is not doubled.
    Session.ExtType = TExportExtType::FromField;
    Session.ExtField = "ext";

    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Files(Out()), (std::vector<std::string>{"bin.dat", "empty.e", "null.n", "text.txt"}));
    const std::pair<int, std::string> rows[] = {{1, "bin.dat"}, {2, "text.txt"}, {3, "null.n"}, {4, "empty.e"}};
    // For the NULL row both sides are empty: the file has no bytes and SQLite's hex(NULL) is "",
    // so a NULL value is written as an empty file.
    for (const auto& [id, file] : rows)
        EXPECT_EQ(Hex(ReadWholeFile(OutFile(file))), Scalar("select hex(data) from docs where id = " + std::to_string(id)))
            << file;
    const TConvertStatus& status = Exporter.GetStatus();
    // The NULL and the empty value each count as one processed row.
    EXPECT_EQ(status.Total, 4);
    EXPECT_EQ(status.Processed, 4);
    EXPECT_EQ(status.Failed, 0);
}

TEST_F(LobExporterTest, TextColumnsGiveTheirUtf8BytesWithAndWithoutWideFields)
{
    // Multi-byte UTF-8 sequences plus a newline; the file must hold exactly these bytes whichever
    // way the connection reads text.
    const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9\n";
    Run("insert into docs(id, note) values (1, '" + text + "')");
    Session.LobField = "note";
    // Serial names need no name column; the only row becomes "1.x".
    Session.NameType = TExportNameType::Serial;
    for (const char* useUnicode : {"False", "True"}) {
        // Both runs write "1.x"; the second replaces the file of the first.
        Connection.SetSpecificOption("UseUnicode", useUnicode);
        ASSERT_EQ(Export(), "") << useUnicode;
        EXPECT_EQ(ReadWholeFile(OutFile("1.x")), text) << useUnicode;
    }
}

TEST_F(LobExporterTest, SerialNamesFixedExtensionsAndGroupFolders)
{
    for (int id = 1; id <= 5; ++id)
        Insert(id, Text("ignored"), Text(std::string("v").append(std::to_string(id))));
    Session.NameType = TExportNameType::Serial;
    // A leading dot in the fixed extension is not doubled: serial 1 becomes "1.bin".
    Session.Ext = ".bin";
    // Per-count groups of 2: serials 1-2, 3-4 and 5-6 get their own folder; the folder of serial 5
    // is named for its whole range even though row 6 does not exist.
    Session.SetSubFolderCreateType(TSubFolderCreateType::PerCount);
    Session.SubCount = 2;
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Files(Out()),
              (std::vector<std::string>{"1-2/1.bin", "1-2/2.bin", "3-4/3.bin", "3-4/4.bin", "5-6/5.bin"}));
    EXPECT_EQ(ReadWholeFile(OutFile("5-6/5.bin")), "v5");

    // No extension: the name still ends in ".".
    fs::remove_all(Out());
    fs::create_directory(Out());
    Session.Ext = "";
    Session.SetSubFolderCreateType(TSubFolderCreateType::None);
    // BuildQuery stores the statement it builds in Session.Query, and a non-empty Query is used as
    // it is; clearing it lets the new Where take effect.
    Session.Query.clear();
    Session.Where = "id = 3";
    ASSERT_EQ(Export(), "");
    // The serial counts rows of the result, not ids: the single row with id 3 is serial 1, and
    // with no extension its file is "1.".
    EXPECT_EQ(Files(Out()), std::vector<std::string>{"1."});
}

TEST_F(LobExporterTest, GroupFolderNames)
{
    // A group spans count serials starting at a multiple of count plus 1, as these cases show: 100
    // with count 100 is still in 1-100, 101 starts 101-200.
    EXPECT_EQ(TLobExporter::GroupFolderName(1, 100), "1-100");
    EXPECT_EQ(TLobExporter::GroupFolderName(100, 100), "1-100");
    EXPECT_EQ(TLobExporter::GroupFolderName(101, 100), "101-200");
    EXPECT_EQ(TLobExporter::GroupFolderName(7, 1), "7-7");
    // At the largest int the upper end of the range is still given as 2147483647.
    EXPECT_EQ(TLobExporter::GroupFolderName(2147483647, 2147483647), "1-2147483647");
}

TEST_F(LobExporterTest, NameExtensionAndFolderCleaning)
{
    struct TCase {
        std::string Value, Name, Ext, Folder;
    };
    // Each case gives a raw value and its cleaned form as a file name, an extension and a
    // sub-folder name; the three cleaners differ, for example "a/b:c?d" keeps ":" and "?" in an
    // extension and a folder but not in a name.
    const TCase cases[] = {
        {"a/b:c?d", "a_b_c_d", "a.b:c?d", "a_b:c?d"},
        {"q\"uo\r\nte", "quote", "q\"uo__te", "q\"uo__te"},
        {"..", "..", "..", "__"},
        {".", ".", ".", "_"},
        {"...", "...", "...", "___"},
        {"../x", ".._x", "...x", ".._x"},
        {"/abs/path", "_abs_path", ".abs.path", "_abs_path"},
        {"a\\b", "a_b", "ab", "a\\b"},
        {"tab\there", "tab_here", "tab_here", "tab_here"},
        {std::string("nul\0byte", 8), "nul_byte", "nul_byte", "nul_byte"},
        {"", "", "", ""},
        {"C:\\x", "C__x", "C:x", "C:\\x"},
    };
    // The raw value is streamed on failure, so the failing case is visible.
    for (const TCase& c : cases) {
        EXPECT_EQ(TLobExporter::CleanFileName(c.Value), c.Name) << c.Value;
        EXPECT_EQ(TLobExporter::CleanExtension(c.Value), c.Ext) << c.Value;
        EXPECT_EQ(TLobExporter::CleanSubFolderName(c.Value), c.Folder) << c.Value;
    }
}

TEST_F(LobExporterTest, HostileNamesAndFolderValuesStayInsideTheUnloadFolder)
{
    // Each value is used both as the file name and as the group folder of its row; the ids run 1
    // to 10 in this order.
    const std::string values[] = {"..", "../x", "a/b", "/abs", ".", "", "t\tab", "line\nend", "a\\b", "../../evil"};
    int id = 0;
    for (const std::string& value : values) {
        ++id;
        Insert(id, Text(value), Text("row" + std::to_string(id)), Text(value));
    }
    // An empty name, as the row with the empty value: no hidden ".x" file,
    // each is named by its row number.
    Insert(++id, Null, Text("null row"), Null);
    Session.SetSubFolderCreateType(TSubFolderCreateType::PerValue);
    Session.SubField = "grp";
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Exporter.GetStatus().Failed, 0) << Exporter.GetStatus().LastErrorText;

    // Traced from the values: ".." gives folder "__" and name ".." plus ".x", so "__/...x"; ""
    // gives no sub-folder and the serial, so "6.x"; "line\nend" gives folder "line_end" but name
    // "lineend", since a newline is dropped from names.
    std::vector<std::string> expected = {
        "__/...x",   "_x_placeholder", "a_b/a_b.x",          "_abs/_abs.x",       "_/..x",
        "6.x",       "t_ab/t_ab.x",    "line_end/lineend.x", "a\\b/a_b.x",        ".._.._evil/.._.._evil.x",
        "11.x",
    };
    // Entry 1 is the row of value "../x": folder ".._x" and name ".._x" with ".x" appended.
    expected[1] = ".._x/.._x.x";
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(Out()), expected);
    EXPECT_EQ(ReadWholeFile(OutFile("6.x")), "row6");
    EXPECT_EQ(ReadWholeFile(OutFile("11.x")), "null row");
    EXPECT_EQ(ReadWholeFile(OutFile("__/...x")), "row1");

    // Nothing was written beside the unload folder.
    std::vector<std::string> top;
    // Only the database file and the unload folder may sit in the test folder after the run.
    for (const auto& entry : fs::directory_iterator(Dir.Path()))
        top.push_back(entry.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"out", "test.db"}));
}

TEST_F(LobExporterTest, NamesAndExtensionsFromColumnsAreCleaned)
{
    // A slash in an extension becomes a dot: "image/png" gives "a_b_c_d.image.png".
    Insert(1, Text("a/b:c?d"), Text("1"), Null, Text("image/png"));
    // ".\\txt" loses its backslash and its leading dot is not doubled, giving "quote.txt".
    Insert(2, Text("q\"uo\r\nte"), Text("2"), Null, Text(".\\txt"));
    Session.ExtType = TExportExtType::FromField;
    Session.ExtField = "ext";
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Files(Out()), (std::vector<std::string>{"a_b_c_d.image.png", "quote.txt"}));
}

TEST_F(LobExporterTest, TheStatementFromTheTableOrTheFreeQuery)
{
    struct TCase {
        int NameType, ExtType, SubType;
        std::string Where, Query, Expected;
    };
    // Columns follow the session: [data] always; [name] when NameType is 0; [ext] when ExtType is
    // 0; [grp] only for sub-folder type 2, since per-count groups (type 1) need no column.
    const TCase cases[] = {
        {0, 0, 2, "", "", "select [data],[name],[ext],[grp] from [docs]"},
        {1, 1, 1, "", "", "select [data] from [docs]"},
        {0, 1, 0, "  WHERE id > 1", "", "select [data],[name] from [docs]   WHERE id > 1"},
        {1, 1, 0, "id > 3", "", "select [data] from [docs] where id > 3"},
        {1, 1, 0, "\tLIMIT 2", "", "select [data] from [docs] \tLIMIT 2"},
        {1, 1, 0, "whereabouts > 1", "", "select [data] from [docs] whereabouts > 1"},
        {1, 1, 0, "id > 3;", "", "select [data] from [docs] where id > 3"},
        {1, 1, 0, " \r\n ", "", "select [data] from [docs]"},
        {0, 0, 2, "id > 3", "select data from docs;", "select data from docs"},
        {1, 1, 0, "", "select data from docs; ", "select data from docs; "},
        {1, 1, 0, "", "select 1;;", "select 1;"},
    };
    Session.ExtField = "ext";
    Session.SubField = "grp";
    for (const TCase& c : cases) {
        Session.NameType = static_cast<TExportNameType>(c.NameType);
        Session.ExtType = static_cast<TExportExtType>(c.ExtType);
        Session.SetSubFolderCreateType(static_cast<TSubFolderCreateType>(c.SubType));
        Session.Where = c.Where;
        Session.Query = c.Query;
        EXPECT_EQ(Session.BuildQuery(Dictionary), c.Expected) << c.Where << c.Query;
        // BuildQuery leaves its result in Session.Query, which is why other tests clear Query
        // before they change table settings.
        EXPECT_EQ(Session.Query, c.Expected);
    }
    // The merger's join knows no "limit".
    EXPECT_EQ(TLobExportSession::AppendWhereText("select 1", " limit 2", false), "select 1 where  limit 2");
    // The check for a leading WHERE ignores case.
    EXPECT_EQ(TLobExportSession::AppendWhereText("select 1", "Where x", false), "select 1 Where x");
}

TEST_F(LobExporterTest, FreeQueryWithATrailingSemicolon)
{
    Insert(1, Text("one"), Text("first"));
    Insert(2, Text("two"), Blob(AllBytes()));
    Insert(3, Text("three"), Text("third"));
    // The value column is found by its alias in the result; the order by puts row 2 first, and
    // rows beyond id 2 are not exported.
    Session.Query = "select data as payload, name from docs where id <= 2 order by id desc;";
    Session.LobField = "payload";
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Files(Out()), (std::vector<std::string>{"one.x", "two.x"}));
    EXPECT_EQ(ReadWholeFile(OutFile("two.x")), AllBytes());
    // The total is counted from the free query even though it ends in ";".
    EXPECT_EQ(Exporter.GetStatus().Total, 2);
}

TEST_F(LobExporterTest, StatementsThatAreNotOneReadOnlyQueryAreRefusedBeforeTheyRun)
{
    Insert(1, Text("one"), Text("first"));
    const std::string attached = Dir.File("evil.db");
    struct TCase {
        std::string Query, Where;
    };
    // Every case either writes, runs more than one statement, changes the transaction or attaches
    // a file; the last two smuggle a second statement through the Where.
    const TCase cases[] = {
        {"delete from docs", ""},
        {"select data, name from docs; delete from docs", ""},
        {"insert into docs(name) values ('x') returning data, name", ""},
        {"with x as (select 1) delete from docs", ""},
        {"pragma user_version = 7", ""},
        {"begin", ""},
        {"attach '" + attached + "' as evil", ""},
        {"", "1=1; delete from docs"},
        {"", "1=1; drop table docs"},
    };
    for (const TCase& c : cases) {
        Session.Query = c.Query;
        Session.Where = c.Where;
        const std::string error = Export();
        // After each refused case the checks below show nothing ran: the row count, the user
        // version and the transaction state are unchanged, the attached file was not created and
        // no file was written.
        EXPECT_NE(error.find("The export statement"), std::string::npos) << c.Query << c.Where << ": " << error;
        EXPECT_EQ(Scalar("select count(*) from docs"), "1");
        EXPECT_EQ(Scalar("pragma user_version"), "0");
        EXPECT_FALSE(Connection.InTransaction());
        EXPECT_FALSE(fs::exists(attached));
        EXPECT_TRUE(fs::is_empty(Out()));
    }
}

TEST_F(LobExporterTest, SettingsAndColumnsThatCannotWorkFailBeforeTheFirstRow)
{
    Insert(1, Text("one"), Text("first"));
    struct TCase {
        std::string LobField, NameField, UnloadFolder;
        int SubType, SubCount;
        std::string Error;
    };
    // Settings are checked before any row: a per-count sub-folder type with a count below 1, a
    // blank unload folder, export columns whose type is not a large object (integer id,
    // varchar(20) short) and a name column missing from the table, reported by SQLite.
    const TCase cases[] = {
        {"data", "name", "out", 1, 0, "The number of files per sub-folder must be at least 1 (it is 0)."},
        {"data", "name", "out", 1, -5, "The number of files per sub-folder must be at least 1 (it is -5)."},
        {"data", "name", " ", 0, 0, "The export has no folder to save the files to."},
        {"id", "name", "out", 0, 0, "The field \"id\" is not a large-object field."},
        {"short", "name", "out", 0, 0, "The field \"short\" is not a large-object field."},
        {"data", "nothing", "out", 0, 0, "no such column: nothing"},
    };
    for (const TCase& c : cases) {
        // Cleared each time so that BuildQuery rebuilds the statement from the changed fields
        // instead of reusing the previous case's.
        Session.Query.clear();
        Session.LobField = c.LobField;
        Session.NameField = c.NameField;
        Session.UnloadFolder = c.UnloadFolder == "out" ? Out() : c.UnloadFolder;
        Session.SetSubFolderCreateType(static_cast<TSubFolderCreateType>(c.SubType));
        Session.SubCount = c.SubCount;
        const std::string error = Export();
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        EXPECT_TRUE(fs::is_empty(Out()));
    }
    // A free query that lacks the name column.
    Session.Query = "select data from docs";
    Session.LobField = "data";
    Session.NameField = "name";
    EXPECT_NE(Export().find("field \"name\" not found"), std::string::npos);

    // A bare exporter with no session set fails the run with its own message.
    TLobExporter withoutSession;
    EXPECT_EQ(ErrorOf([&] { withoutSession.Execute(); }), "The export has no task session.");
}

TEST_F(LobExporterTest, AFailedCountIsAnUnknownTotalAndEveryRowIsWritten)
{
    for (int id = 1; id <= 3; ++id)
        Insert(id, Text(std::string("n").append(std::to_string(id))), Text("v"));
    // The comment swallows the end of the count query, not the export itself.
    Session.Query = "select data, name from docs -- every row";
    std::optional<int> totalAtStart;
    // OnStart sees the total before the first row, so it shows whether the count succeeded.
    Exporter.GetStatus().OnStart = [&](TConvertStatus& status) { totalAtStart = status.Total; };
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(totalAtStart, TConvertStatus::UnknownTotal);
    EXPECT_EQ(Files(Out()), (std::vector<std::string>{"n1.x", "n2.x", "n3.x"}));
    // After the run the total is the number of rows actually read, so an unknown total is filled
    // in at the end.
    EXPECT_EQ(Exporter.GetStatus().Total, 3);
}

TEST_F(LobExporterTest, TheTotalIsCountedOnlyWhenAsked)
{
    for (int id = 1; id <= 3; ++id)
        Insert(id, Text(std::string("n").append(std::to_string(id))), Text(std::string(5000, 'a' + id)));
    std::optional<int> totalAtStart;
    Exporter.GetStatus().OnStart = [&](TConvertStatus& status) { totalAtStart = status.Total; };
    for (const bool count : {true, false}) {
        fs::remove_all(Out());
        fs::create_directories(Out());
        // Without counting, the start total is UnknownTotal; either way the end total is 3.
        Exporter.SetCountTotal(count);
        ASSERT_EQ(Export(), "");
        EXPECT_EQ(totalAtStart, count ? 3 : TConvertStatus::UnknownTotal);
        EXPECT_EQ(Files(Out()), (std::vector<std::string>{"n1.x", "n2.x", "n3.x"}));
        // Each file holds its own row's value, written before the cursor moved.
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(ReadWholeFile(Out() + "/n" + std::to_string(id) + ".x"), std::string(5000, 'a' + id));
        EXPECT_EQ(Exporter.GetStatus().Total, 3);
    }
}

TEST_F(LobExporterTest, ARowThatCannotBeSavedFailsAlone)
{
    Insert(1, Text("a"), Text("1"), Text("g"));
    Insert(2, Text("b"), Text("2"), Text("blocked"));
    Insert(3, Text("c"), Text("3"), Text("g"));
    Insert(4, Text("d"), Text("4"), Text("g"));
    // Row 4's file "g/d.x" already exists as a folder, and row 2's group folder "blocked" is taken
    // by a regular file, so both rows fail while rows 1 and 3 still write into "g".
    fs::create_directories(Out() + "/g/d.x");
    WriteWholeFile(Out() + "/blocked", "a file where a folder should be");
    Session.SetSubFolderCreateType(TSubFolderCreateType::PerValue);
    Session.SubField = "grp";
    std::vector<std::string> errors;
    Exporter.GetStatus().OnRecordError = [&](TConvertStatus& status) { errors.push_back(status.LastErrorText); };
    ASSERT_EQ(Export(), "");

    const TConvertStatus& status = Exporter.GetStatus();
    EXPECT_EQ(status.Failed, 2);
    // Processed counts only rows written: 2 written plus 2 failed make the 4 rows.
    EXPECT_EQ(status.Processed, 2);
    ASSERT_EQ(errors.size(), 2u);
    // rfind at position 0 is a starts-with test; each record error begins with "Serial: n" and CR
    // LF.
    EXPECT_EQ(errors[0].rfind("Serial: 2\r\nCannot create folder \"" + Out() + "/blocked\". ", 0), 0u) << errors[0];
    // A folder error does not carry the "On Save LOB to file." suffix that file errors have.
    EXPECT_EQ(errors[0].find("On Save LOB to file."), std::string::npos);
    EXPECT_EQ(errors[1], "Serial: 4\r\nCannot open file \"" + Out() + "/g/d.x\". Is a directory. On Save LOB to file.");
    EXPECT_EQ(ReadWholeFile(OutFile("g/a.x")), "1");
    EXPECT_EQ(ReadWholeFile(OutFile("g/c.x")), "3");
}

// Written on writer threads or one file after another, a run gives the same
// files and reports record errors and notices in the order of the rows; an
// error limit stops at the same row.
TEST_F(LobExporterTest, WriterThreadsReportAsIfEveryFileWereWrittenInTurn)
{
    // One byte above ParallelWriteLimit, so row 5's value is larger than that limit.
    const std::string large(TLobExporter::ParallelWriteLimit + 1, 'L');
    // Row by row: 1 fails on the fifo "fifo.x"; 2 writes "a.x"; 3 takes "a_2.x" with a notice; 4
    // fails on the file "blocked"; 5 writes the large value; 6 fails on its 300-character name; 7
    // comes after three failures.
    Insert(1, Text("fifo"), Text("fails on a writer"));
    Insert(2, Text("a"), Text("A"));
    Insert(3, Text("a"), Text("A again"));
    Insert(4, Text("b"), Text("fails before its write"), Text("blocked"));
    Insert(5, Text("c"), Blob(large));
    Insert(6, Text(std::string(300, 'n')), Text("name too long"));
    Insert(7, Text("d"), Text("after three failures"));
    Session.SetSubFolderCreateType(TSubFolderCreateType::PerValue);
    Session.SubField = "grp";
    // Writer thread counts 0, 1 and 4 and error limits 0 and 2 must give identical reports and
    // files.
    for (const int threads : {0, 1, 4}) {
        for (const int maxErrors : {0, 2}) {
            SCOPED_TRACE("writer threads " + std::to_string(threads) + ", error limit " + std::to_string(maxErrors));
            fs::remove_all(Out());
            fs::create_directories(Out());
            // The fifo and the blocking file are made again after each clean-up, since remove_all
            // deletes them.
            ASSERT_EQ(mkfifo(OutFile("fifo.x").c_str(), 0600), 0);
            WriteWholeFile(OutFile("blocked"), "a file where a folder should be");
            Exporter.SetWriterThreads(threads);
            Exporter.SetMaxErrorCount(maxErrors);
            std::vector<std::string> reports;
            Exporter.GetStatus().OnRecordError = [&](TConvertStatus& status) {
                reports.push_back(status.LastErrorText.substr(0, status.LastErrorText.find("\r\n")));
            };
            Exporter.GetStatus().OnNotice = [&](TConvertStatus& status) {
                reports.push_back(status.LastNoticeText.substr(0, status.LastNoticeText.find("\r\n")));
            };
            ASSERT_EQ(Export(), "");

            // One report per row in row order: errors of rows 1, 4 and 6 and the notice of row 3,
            // whatever thread wrote the file.
            EXPECT_EQ(reports, (std::vector<std::string>{"Serial: 1", "Serial: 3", "Serial: 4", "Serial: 6"}));
            const TConvertStatus& status = Exporter.GetStatus();
            EXPECT_EQ(status.Failed, 3);
            // "blocked" is the test's own file; the fifo is not listed because Files keeps regular
            // files only.
            std::vector<std::string> files{"a.x", "a_2.x", "blocked", "c.x"};
            // With limit 0 every row is tried; with limit 2 the run stops at the third failure,
            // row 6, so row 7's "d.x" is never written and Processed is 3 instead of 4.
            if (maxErrors == 0)
                files.push_back("d.x");
            EXPECT_EQ(Files(Out()), files);
            EXPECT_EQ(status.Processed, maxErrors == 0 ? 4 : 3);
            EXPECT_EQ(ReadWholeFile(OutFile("a_2.x")), "A again");
            EXPECT_EQ(ReadWholeFile(OutFile("c.x")), large);
        }
    }
}

namespace {
int OpenFileCount()
{
    int count = 0;
    // Counts the process's open descriptors; the iterator's own descriptor is counted in both
    // calls alike, so the before and after numbers compare.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}
}

// The writer threads open unnamed files ahead for the next rows: whether the
// rows stay in one folder or change folder every row, every file gets its
// value and name, and nothing opened ahead stays open or visible.
TEST_F(LobExporterTest, FilesOpenedAheadEndWithTheRun)
{
    std::vector<std::string> expected;
    // Rows 1 to 50 have an empty group and land in the unload folder; rows 51 to 150 alternate
    // between "odd" and "even", so the folder changes on every row.
    for (int id = 1; id <= 150; ++id) {
        const std::string name = std::to_string(id);
        const char* group = id <= 50 ? "" : id % 2 ? "odd" : "even";
        // Each value is 20 KiB plus the id, filled with the id's byte, so a file's size and
        // content identify its row.
        Insert(id, Text(name), Blob(std::string(20 * 1024 + id, static_cast<char>(id))), Text(group));
        expected.push_back(id <= 50 ? name + ".x" : std::string(group) + "/" + name + ".x");
    }
    std::sort(expected.begin(), expected.end());
    Session.SetSubFolderCreateType(TSubFolderCreateType::PerValue);
    Session.SubField = "grp";
    for (const int threads : {1, 4}) {
        SCOPED_TRACE("writer threads " + std::to_string(threads));
        fs::remove_all(Out());
        fs::create_directories(Out());
        Exporter.SetWriterThreads(threads);
        const int openBefore = OpenFileCount();
        ASSERT_EQ(Export(), "");
        // An equal count shows no file opened ahead is still open after the run; the exact listing
        // shows none is left visible.
        EXPECT_EQ(OpenFileCount(), openBefore);
        EXPECT_EQ(Exporter.GetStatus().Failed, 0);
        EXPECT_EQ(Files(Out()), expected);
        EXPECT_EQ(ReadWholeFile(OutFile("7.x")), std::string(20 * 1024 + 7, '\x07'));
        EXPECT_EQ(ReadWholeFile(OutFile("odd/51.x")), std::string(20 * 1024 + 51, static_cast<char>(51)));
        EXPECT_EQ(ReadWholeFile(OutFile("even/150.x")), std::string(20 * 1024 + 150, static_cast<char>(150)));
    }
}

TEST_F(LobExporterTest, TheDatabaseFileIsNeverOverwritten)
{
    // With extensions from ext, rows 1 and 2 target "test.db" and "test.db-journal" in the
    // database's folder, which the exporter refuses; row 3's "fine.db" is allowed.
    Insert(1, Text("test"), Text("over the database"), Null, Text("db"));
    Insert(2, Text("test"), Text("over the journal"), Null, Text("db-journal"));
    Insert(3, Text("fine"), Text("kept"), Null, Text("db"));
    Session.ExtType = TExportExtType::FromField;
    Session.ExtField = "ext";
    // The database's folder, reached through a link.
    fs::create_directory_symlink(Dir.Path(), Dir.File("link"));
    Session.UnloadFolder = Dir.File("link");
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Exporter.GetStatus().Failed, 2);
    EXPECT_NE(Exporter.GetStatus().LastErrorText.find("is the database or one of its journal files"),
              std::string::npos);
    EXPECT_EQ(Scalar("select count(*) from docs"), "3");
    // No journal was created by a write under its name.
    EXPECT_FALSE(fs::exists(Dir.File("test.db-journal")));
    EXPECT_EQ(ReadWholeFile(Dir.File("fine.db")), "kept");
}

TEST_F(LobExporterTest, AnEmptyResultWritesNothing)
{
    // Per-count sub-folders with no rows: no folder is created and the totals are zero.
    Session.SetSubFolderCreateType(TSubFolderCreateType::PerCount);
    Session.SubCount = 10;
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Exporter.GetStatus().Total, 0);
    EXPECT_EQ(Exporter.GetStatus().Processed, 0);
    EXPECT_TRUE(Files(Out()).empty());
}

TEST_F(LobExporterTest, LargeObjectOf50MiB)
{
    Run("insert into docs(id, name, data) values (1, 'big', randomblob(50 * 1024 * 1024))");
    ASSERT_EQ(Export(), "");
    const std::string file = ReadWholeFile(OutFile("big.x"));
    // The size is asserted first, so the memcmp below never reads past either buffer.
    ASSERT_EQ(file.size(), 50u * 1024 * 1024);
    // The value is read back through a fresh query to compare with the file byte for byte.
    TDbQuery query(&Connection);
    query.SetSql("select data from docs");
    query.Open();
    const TDbBlobView blob = query.GetBlob(0);
    ASSERT_EQ(blob.Size, file.size());
    EXPECT_EQ(std::memcmp(blob.Data, file.data(), file.size()), 0);
}

// Rows whose file names meet in one run: no row's file is lost, and the
// notices say where each went. A file from before the run is overwritten.
TEST_F(LobExporterTest, RowsOfTheSameFileNameInOneRunGetNumberedNames)
{
    // Rows 1 and 2 share "a"; "p/q" and "p_q" both clean to "p_q"; rows 5, 6 and 8 give no usable
    // name; row 7's "a_2" meets the name row 2 already took.
    Insert(1, Text("a"), Text("first a"));
    Insert(2, Text("a"), Text("second a"));
    Insert(3, Text("p/q"), Text("p/q"));
    Insert(4, Text("p_q"), Text("p_q"));
    Insert(5, Null, Text("null 1"));
    Insert(6, Null, Text("null 2"));
    Insert(7, Text("a_2"), Text("named a_2"));
    Insert(8, Text("\"\r\n"), Text("cleaned to nothing"));
    // "a.x" from before the run is simply overwritten by row 1; "a_3.x" is left alone because no
    // row needs it.
    WriteWholeFile(OutFile("a.x"), "from before the run");
    WriteWholeFile(OutFile("a_3.x"), "not written by the run");
    std::vector<std::string> notices;
    int recordErrors = 0;
    Exporter.GetStatus().OnRecordError = [&](TConvertStatus&) { ++recordErrors; };
    Exporter.GetStatus().OnNotice = [&](TConvertStatus& status) { notices.push_back(status.LastNoticeText); };
    ASSERT_EQ(Export(), "");

    // Notices are not errors: no record error, no error text.
    EXPECT_EQ(recordErrors, 0);
    EXPECT_EQ(Exporter.GetStatus().LastErrorText, "");
    // Six notices: rows 2, 4 and 7 for names already used in this run and rows 5, 6 and 8 for
    // empty names.
    EXPECT_EQ(Exporter.GetStatus().Notices, 6);
    EXPECT_EQ(Exporter.GetStatus().Failed, 0);
    EXPECT_EQ(Exporter.GetStatus().Processed, 8);
    EXPECT_EQ(Files(Out()), (std::vector<std::string>{"5.x", "6.x", "8.x", "a.x", "a_2.x", "a_2_2.x", "a_3.x",
                                                      "p_q.x", "p_q_2.x"}));
    EXPECT_EQ(ReadWholeFile(OutFile("a.x")), "first a");
    EXPECT_EQ(ReadWholeFile(OutFile("a_2.x")), "second a");
    // Row 7 wanted "a_2.x", which row 2 wrote, so it gets "_2" appended to its own name:
    // "a_2_2.x".
    EXPECT_EQ(ReadWholeFile(OutFile("a_2_2.x")), "named a_2");
    EXPECT_EQ(ReadWholeFile(OutFile("a_3.x")), "not written by the run");
    EXPECT_EQ(ReadWholeFile(OutFile("p_q.x")), "p/q");
    EXPECT_EQ(ReadWholeFile(OutFile("p_q_2.x")), "p_q");
    EXPECT_EQ(ReadWholeFile(OutFile("5.x")), "null 1");
    EXPECT_EQ(ReadWholeFile(OutFile("6.x")), "null 2");
    EXPECT_EQ(ReadWholeFile(OutFile("8.x")), "cleaned to nothing");
    ASSERT_EQ(notices.size(), 6u);
    EXPECT_EQ(notices[0], "Serial: 2\r\n\"a.x\" was written by row 1 of this run; this row is written to \"" +
                              OutFile("a_2.x") + "\".");
    EXPECT_EQ(notices[1], "Serial: 4\r\n\"p_q.x\" was written by row 3 of this run; this row is written to \"" +
                              OutFile("p_q_2.x") + "\".");
    EXPECT_EQ(notices[2], "Serial: 5\r\nThe name is empty; the file is named by the row's number.");
    EXPECT_EQ(notices[4].rfind("Serial: 7\r\n\"a_2.x\" was written by row 2", 0), 0u) << notices[4];
    EXPECT_EQ(notices[5], "Serial: 8\r\nThe name is empty; the file is named by the row's number.");

    // A second run overwrites the files of the first: they are from before it.
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Files(Out()).size(), 9u);
}

// A name in the unload folder that is a link to the database is refused,
// symbolic or hard, and the database stays whole.
TEST_F(LobExporterTest, ALinkToTheDatabaseInTheUnloadFolderIsNeverWrittenThrough)
{
    Insert(1, Text("soft"), Text("over the database"));
    Insert(2, Text("hard"), Text("over the database"));
    Insert(3, Text("fine"), Text("kept"));
    // A symbolic and a hard link to the database sit under the names rows 1 and 2 would write.
    ASSERT_EQ(symlink(DatabaseFile().c_str(), OutFile("soft.x").c_str()), 0);
    ASSERT_EQ(link(DatabaseFile().c_str(), OutFile("hard.x").c_str()), 0);
    std::vector<std::string> errors;
    Exporter.GetStatus().OnRecordError = [&](TConvertStatus& status) { errors.push_back(status.LastErrorText); };
    ASSERT_EQ(Export(), "");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Serial: 1\r\nThe file \"" + OutFile("soft.x") +
                             "\" is the database or one of its journal files; it is not overwritten.");
    EXPECT_EQ(errors[1].rfind("Serial: 2\r\nThe file \"" + OutFile("hard.x") + "\" is the database", 0), 0u);
    // The database passes SQLite's integrity check and keeps its rows, so neither link was written
    // through.
    EXPECT_EQ(Scalar("pragma integrity_check"), "ok");
    EXPECT_EQ(Scalar("select count(*) from docs"), "3");
    EXPECT_EQ(ReadWholeFile(OutFile("fine.x")), "kept");
}

// A missing unload folder fails the run once, before any row.
TEST_F(LobExporterTest, AMissingUnloadFolderFailsTheRunOnceBeforeAnyRow)
{
    for (int id = 1; id <= 20; ++id)
        Insert(id, Text(std::string("n").append(std::to_string(id))), Text("v"));
    Session.UnloadFolder = Dir.File("gone");
    int recordErrors = 0;
    Exporter.GetStatus().OnRecordError = [&](TConvertStatus&) { ++recordErrors; };
    // The whole run fails with one error and no record errors, and the folder is not created.
    EXPECT_EQ(Export(), "The unload folder \"" + Dir.File("gone") +
                            "\" cannot be used: No such file or directory. No file was written.");
    EXPECT_EQ(recordErrors, 0);
    EXPECT_FALSE(fs::exists(Dir.File("gone")));

    // With sub-folders it is made along with them.
    Session.SetSubFolderCreateType(TSubFolderCreateType::PerCount);
    Session.SubCount = 10;
    EXPECT_EQ(Export(), "");
    EXPECT_EQ(Files(Dir.File("gone")).size(), 20u);
}

// A file that cannot be written whole (here: above the process's file size
// limit) leaves neither a short file nor a temporary one, and a file of that
// name from before the run stays as it was.
TEST_F(LobExporterTest, AFailedWriteLeavesNoShortFileUnderTheFinalName)
{
    Insert(1, Text("big"), Text(std::string(256 * 1024, 'b')));
    Insert(2, Text("small"), Text("fits"));
    WriteWholeFile(OutFile("big.x"), "the old file");
    std::vector<std::string> errors;
    Exporter.GetStatus().OnRecordError = [&](TConvertStatus& status) { errors.push_back(status.LastErrorText); };
    // The fixture's file size limit of 64 KiB makes the 256 KiB value of row 1 fail with "File too
    // large", while row 2 still fits.
    const std::string error = WithFileSizeLimit(64 * 1024, [&] { return Export(); });

    ASSERT_EQ(error, "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Serial: 1\r\nCannot write file \"" + OutFile("big.x") +
                             "\". File too large. On Save LOB to file.");
    // The old "big.x" keeps its content, so the failed value was never written under the final
    // name.
    EXPECT_EQ(ReadWholeFile(OutFile("big.x")), "the old file");
    EXPECT_EQ(ReadWholeFile(OutFile("small.x")), "fits");
    // No temporary file is left either (the listing includes hidden files).
    EXPECT_EQ(Files(Out()), (std::vector<std::string>{"big.x", "small.x"}));
}

// A row whose file could not be written does not keep its name from a
// later row of the same name.
TEST_F(LobExporterTest, AFailedRowLeavesItsNameFree)
{
    Insert(1, Text("n"), Text(std::string(256 * 1024, 'b')));
    Insert(2, Text("n"), Text("fits"));
    std::vector<std::string> errors;
    Exporter.GetStatus().OnRecordError = [&](TConvertStatus& status) { errors.push_back(status.LastErrorText); };
    ASSERT_EQ(WithFileSizeLimit(64 * 1024, [&] { return Export(); }), "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("File too large"), std::string::npos) << errors[0];
    // Row 2 gets "n.x", not "n_2.x", because failed row 1 did not keep the name.
    EXPECT_EQ(Files(Out()), (std::vector<std::string>{"n.x"}));
    EXPECT_EQ(ReadWholeFile(OutFile("n.x")), "fits");
}

namespace {
// Writes as on a file system without unnamed files (through named temporary
// files), or as a process that may not link a file by its descriptor
// (through /proc); otherwise by descriptor.
struct TWriteRoad : TLobExporter {
    // The flags are static, so they also steer the fixture's Exporter; this object is kept only
    // for its lifetime.
    TWriteRoad(bool unnamedFiles, bool descriptorLinks)
    {
        TWholeFile::UnnamedFilesUnsupported = !unnamedFiles;
        TWholeFile::DescriptorLinkRefused = !descriptorLinks;
    }
    // Resets both flags so that later tests write by descriptor again.
    ~TWriteRoad() override
    {
        TWholeFile::UnnamedFilesUnsupported = false;
        TWholeFile::DescriptorLinkRefused = false;
    }
};
}

TEST_F(LobExporterTest, EveryWriteRoadReplacesOldFilesAndRefusesFoldersAndFifos)
{
    Insert(1, Text("new"), Text("new file"));
    Insert(2, Text("old"), Text("over the old file"));
    Insert(3, Text("g"), Text("into a folder"));
    Insert(4, Text("fifo"), Text("into a fifo"));
    const struct {
        const char* Road;
        bool UnnamedFiles;
        bool DescriptorLinks;
    } roads[] = {{"named temporary file", false, false}, {"linked through /proc", true, false},
                 {"linked by descriptor", true, true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        // Set for the scope of one loop pass; the destructor resets the flags before the next
        // road.
        const TWriteRoad setRoad(road.UnnamedFiles, road.DescriptorLinks);
        fs::remove_all(Out());
        fs::create_directories(Out());
        WriteWholeFile(OutFile("old.x"), "old");
        fs::create_directory(OutFile("g.x"));
        ASSERT_EQ(mkfifo(OutFile("fifo.x").c_str(), 0600), 0);
        std::vector<std::string> errors;
        Exporter.GetStatus().OnRecordError = [&](TConvertStatus& status) { errors.push_back(status.LastErrorText); };
        ASSERT_EQ(Export(), "");
        EXPECT_EQ(ReadWholeFile(OutFile("new.x")), "new file");
        EXPECT_EQ(ReadWholeFile(OutFile("old.x")), "over the old file");
        // Each road fails only rows 3 and 4: a folder in the file's place and a fifo, which is
        // kept as a fifo rather than replaced.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0],
                  "Serial: 3\r\nCannot open file \"" + OutFile("g.x") + "\". Is a directory. On Save LOB to file.");
        EXPECT_EQ(errors[1], "Serial: 4\r\nCannot open file \"" + OutFile("fifo.x") +
                                 "\". Not a regular file; it is not replaced. On Save LOB to file.");
        EXPECT_TRUE(fs::is_fifo(OutFile("fifo.x")));
        // No temporary file of any road is left in the folder.
        EXPECT_EQ(Files(Out()), (std::vector<std::string>{"new.x", "old.x"}));
    }
}

// A device or fifo in a file's place is neither written to (a fifo would
// hold the job) nor replaced.
TEST_F(LobExporterTest, AFifoInAFilesPlaceIsKept)
{
    Insert(1, Text("fifo"), Text("into a fifo"));
    Insert(2, Text("next"), Text("written"));
    ASSERT_EQ(mkfifo(OutFile("fifo.x").c_str(), 0600), 0);
    std::vector<std::string> errors;
    Exporter.GetStatus().OnRecordError = [&](TConvertStatus& status) { errors.push_back(status.LastErrorText); };
    ASSERT_EQ(Export(), "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Serial: 1\r\nCannot open file \"" + OutFile("fifo.x") +
                             "\". Not a regular file; it is not replaced. On Save LOB to file.");
    EXPECT_TRUE(fs::is_fifo(OutFile("fifo.x")));
    // Row 2 is still written after row 1 was refused.
    EXPECT_EQ(ReadWholeFile(OutFile("next.x")), "written");
}

// A condition of many lines with a "--" comment selects the same rows after
// the task is saved and loaded again.
TEST_F(LobExporterTest, ACommentedWhereSelectsTheSameRowsAfterSaveAndLoad)
{
    for (int id = 1; id <= 6; ++id)
        Insert(id, Text(std::string("n").append(std::to_string(id))), Text("v"));
    // A newline ends the "--" comment; if saving or loading lost it, "or id = 5" would become part
    // of the comment and only rows 1 and 2 would be exported.
    Session.Where = "id < 3 -- the small ones\nor id = 5";
    Session.SaveToFile(Dir.File("job.elt"));
    TLobExportSession loaded;
    loaded.LoadFromFile(Dir.File("job.elt"));
    EXPECT_EQ(loaded.Where, Session.Where);
    // The exporter now reads the loaded session; the fixture's Session is no longer used in this
    // test.
    Exporter.SetExportSession(&loaded);
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Files(Out()), (std::vector<std::string>{"n1.x", "n2.x", "n5.x"}));
}
