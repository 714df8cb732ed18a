// Values above the stream threshold, which go between files and the database
// in pieces: the same bytes as the whole road, the whole road where pieces
// cannot be used, and nothing left behind by a failure half-way.
#include "DbTestSupport.h"

#include "db/USqliteDBDictionary.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobImportSession.h"
#include "transfer/ULobImporter.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Small enough for test files, with values on both sides of it.
constexpr std::uint64_t TestThreshold = 1000;

// Bytes of every value, different from file to file.
std::string Bytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (char& ch : bytes) {
        x = x * 1103515245u + 12345u;
        ch = static_cast<char>(x >> 16);
    }
    return bytes;
}

// Counts the pieces read from files; can fail one of them.
class TPieceImporter : public TLobImporter {
public:
    int Pieces = 0;
    int FailAtPiece = -1;

protected:
    ssize_t ReadFilePiece(int fd, char* buffer, size_t size) override
    {
        if (++Pieces == FailAtPiece) {
            errno = EIO;
            return -1;
        }
        return TLobImporter::ReadFilePiece(fd, buffer, size);
    }
};

// Records the rows whose file was written from pieces of the table; can fail
// a piece.
class TPieceExporter : public TLobExporter {
public:
    // Pieces are counted across rows: one file after another.
    TPieceExporter() { SetWriterThreads(0); }

    mutable std::set<int> StreamedRows;
    mutable int Pieces = 0;
    int FailAtPiece = -1;

protected:
    bool WriteFilePiece(int fd, std::string_view bytes) const override
    {
        if (IsStreamingRow())
            StreamedRows.insert(RecordIndex);
        if (++Pieces == FailAtPiece) {
            errno = ENOSPC;
            return false;
        }
        return TLobExporter::WriteFilePiece(fd, bytes);
    }
};

class LobStreamTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        TLobConverter::SetStreamThresholds(TestThreshold, TestThreshold);
        Dictionary.SetConnection(&Connection);
        Importer.SetConnection(&Connection);
        Importer.SetDictionary(&Dictionary);
        Importer.SetImportSession(&Import);
        Exporter.SetConnection(&Connection);
        Exporter.SetDictionary(&Dictionary);
        Exporter.SetExportSession(&Export);
        fs::create_directory(In());
        fs::create_directory(Out());
        Import.Table = Export.Table = "docs";
        Import.LobField = Export.LobField = "data";
        Import.NameField = Export.NameField = "name";
        Import.LoadFolder = In();
        Export.ExtType = TExportExtType::Custom;
        Export.Ext = "out";
        Export.UnloadFolder = Out();
        Importer.GetStatus().OnRecordError = [this](TConvertStatus& status) { Errors.push_back(status.LastErrorText); };
        Exporter.GetStatus().OnRecordError = [this](TConvertStatus& status) { Errors.push_back(status.LastErrorText); };
    }

    void TearDown() override { TLobConverter::SetStreamThresholds(TLobConverter::DefaultImportStreamThreshold,
                                           TLobConverter::DefaultExportStreamThreshold); }

    std::string In() const { return Dir.File("in"); }
    std::string Out() const { return Dir.File("out"); }

    // Files of these sizes in the load folder, named f<size>.
    std::vector<std::string> MakeFiles(const std::vector<size_t>& sizes)
    {
        std::vector<std::string> contents;
        for (const size_t size : sizes) {
            contents.push_back(Bytes(size, static_cast<unsigned>(size)));
            WriteWholeFile(In() + "/f" + std::to_string(size), contents.back());
        }
        return contents;
    }

    // Runs the export into an empty folder; false when the run failed.
    bool RunExport(const std::string& query = std::string())
    {
        fs::remove_all(Out());
        fs::create_directory(Out());
        Export.Query = query;
        Exporter.StreamedRows.clear();
        Exporter.Pieces = 0;
        return Exporter.Execute();
    }

    // The stored bytes of the row with this name.
    std::string Stored(const std::string& name)
    {
        TDbQuery query(&Connection);
        query.SetSql("select data from docs where name = ?");
        query.BindText(1, name);
        query.Open();
        if (query.Eof())
            return "no row";
        const TDbBlobView blob = query.GetBlob(0);
        return std::string(static_cast<const char*>(blob.Data), blob.Size);
    }

    TSqliteDBDictionary Dictionary;
    TLobImportSession Import;
    TLobExportSession Export;
    TPieceImporter Importer;
    TPieceExporter Exporter;
    std::vector<std::string> Errors;
};
}

TEST_F(LobStreamTest, ValuesAboveTheThresholdGoBothWaysByteForByte)
{
    // Rowid tables: a plain one and one with its own integer key.
    for (const char* table : {"create table docs(name text, data blob)",
                              "create table docs(id integer primary key, name text, data blob)"}) {
        SCOPED_TRACE(table);
        Run("drop table if exists docs");
        Run(table);
        fs::remove_all(In());
        fs::create_directory(In());
        // Below, at and above the threshold, and over several pieces.
        const std::vector<size_t> sizes{0, 10, TestThreshold, TestThreshold + 1,
                                        3 * TLobConverter::StreamPieceSize + 17};
        const std::vector<std::string> contents = MakeFiles(sizes);
        Importer.Pieces = 0;
        ASSERT_TRUE(Importer.Execute());
        EXPECT_EQ(Errors, std::vector<std::string>());
        // Two files in pieces: 1 + 4 pieces and one read that finds the end each.
        EXPECT_EQ(Importer.Pieces, 7);
        EXPECT_EQ(Scalar("select count(*) from docs where typeof(data) = 'blob'"), "5");
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_TRUE(Stored("f" + std::to_string(sizes[i])) == contents[i]) << sizes[i];

        // The rows are exported in the order of the sizes.
        ASSERT_TRUE(RunExport());
        EXPECT_EQ(Errors, std::vector<std::string>());
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_TRUE(ReadWholeFile(Out() + "/f" + std::to_string(sizes[i]) + ".out") == contents[i]) << sizes[i];
        EXPECT_EQ(Exporter.StreamedRows, (std::set<int>{4, 5}));
    }
}

TEST_F(LobStreamTest, ValuesGoWholeWherePiecesCannotBeUsed)
{
    // Text, so that a text column stores it unchanged too.
    const std::string large(3 * TestThreshold, 'q');
    WriteWholeFile(In() + "/f3000", large);
    struct TCase {
        const char* What;
        const char* Table;
        TImportType Type;
        // The blob is exported from a table with a row id.
        std::set<int> ExportedInPieces;
    } cases[] = {
        {"a text column", "create table docs(name text primary key, data text)", TImportType::Insert, {}},
        {"a table without row id", "create table docs(name text primary key, data blob) without rowid",
         TImportType::Insert, {}},
        {"an update", "create table docs(name text, data blob); insert into docs values ('f3000', x'00')",
         TImportType::Update, {1}},
        {"a column that only bears the name rowid", "create table docs(rowid text, name text, data blob)",
         TImportType::Insert, {}},
        // The value would be read while still zeros, or cannot be written in pieces.
        {"a trigger", "create table docs(name text, data blob); create table seen(data blob);"
                      " create trigger keep after insert on docs begin insert into seen values (new.data); end",
         TImportType::Insert, {1}},
        {"a check", "create table docs(name text, data blob check (length(data) > 10))", TImportType::Insert, {1}},
        {"an index", "create table docs(name text, data blob); create index docs_data on docs(data)",
         TImportType::Insert, {1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Run("drop table if exists docs; drop table if exists seen");
        Run(c.Table);
        Import.ImportType = c.Type;
        Importer.Pieces = 0;
        ASSERT_TRUE(Importer.Execute());
        EXPECT_EQ(Importer.Pieces, 0);
        EXPECT_EQ(Scalar("select count(*) from docs"), "1");
        EXPECT_EQ(Scalar("select length(cast(data as blob)) from docs"), std::to_string(large.size()));
        ASSERT_TRUE(RunExport());
        EXPECT_TRUE(ReadWholeFile(Out() + "/f3000.out") == large);
        EXPECT_EQ(Exporter.StreamedRows, c.ExportedInPieces);
    }
    EXPECT_EQ(Errors, std::vector<std::string>());

    // In a rowid table: a free query, and a large text in a blob column.
    Run("drop table docs; create table docs(id integer primary key, name text, data blob)");
    Run("insert into docs(name, data) values ('text', '" + std::string(3 * TestThreshold, 't') +
        "'), ('large', x'" + std::string(6 * TestThreshold, 'A') + "')");
    ASSERT_TRUE(RunExport("select data, name from docs"));
    EXPECT_EQ(Exporter.StreamedRows, std::set<int>());
    ASSERT_TRUE(RunExport());
    EXPECT_EQ(Exporter.StreamedRows, std::set<int>{2});
    EXPECT_TRUE(ReadWholeFile(Out() + "/text.out") == std::string(3 * TestThreshold, 't'));
    EXPECT_TRUE(ReadWholeFile(Out() + "/large.out") == std::string(3 * TestThreshold, '\xAA'));
}

TEST_F(LobStreamTest, AFailureHalfWayLeavesNoRowAndNoFile)
{
    Run("create table docs(id integer primary key, name text, data blob)");
    const size_t size = 2 * TLobConverter::StreamPieceSize + 5;
    const std::string content = MakeFiles({size})[0];
    const std::string name = "f" + std::to_string(size);
    Importer.FailAtPiece = 2;
    EXPECT_TRUE(Importer.Execute());
    EXPECT_EQ(Importer.GetStatus().Failed, 1);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(name), std::string::npos) << Errors[0];
    EXPECT_EQ(Scalar("select count(*) from docs"), "0");
    EXPECT_FALSE(Connection.InTransaction());

    // The same file goes in once nothing fails, and then out.
    Errors.clear();
    Importer.FailAtPiece = -1;
    ASSERT_TRUE(Importer.Execute());
    EXPECT_TRUE(Stored(name) == content);
    Exporter.FailAtPiece = 2;
    EXPECT_TRUE(RunExport());
    EXPECT_EQ(Exporter.GetStatus().Failed, 1);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(std::strerror(ENOSPC)), std::string::npos) << Errors[0];
    EXPECT_EQ(Exporter.StreamedRows, std::set<int>{1});
    EXPECT_TRUE(fs::is_empty(Out()));
}
