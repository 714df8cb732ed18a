// Tables whose names differ only by blanks around them ("t", " t", "t ")
// are different tables: import, export, select-all and drop each reach only
// the table named.
#include "DbTestSupport.h"

#include "db/USqliteDBDictionary.h"
#include "db/UUniSqlExecutor.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobImportSession.h"
#include "transfer/ULobImporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
// On top of TDbFileTest's database, creates four tables whose names differ only by blanks before
// or after "t". Each table has a name text column and a data blob column, and the names are quoted
// so the blanks are kept.
class BlankTableNames : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        // The dictionary needs the connection before QuoteName and its queries can be used.
        Dictionary.SetConnection(&Connection);
        for (const char* table : Tables)
            Run("create table " + Dictionary.QuoteName(table) + " (name text, data blob)");
    }

    static constexpr const char* Tables[] = {"t", " t", "t ", " t "};

    // The names stored in the table, joined by ",".
    std::string Names(const std::string& table)
    {
        TDbQuery query(&Connection);
        // The empty first argument is the schema; quoting the table name keeps its blanks
        // significant.
        query.SetSql("select name from " + Dictionary.QuoteTableName("", table) + " order by name");
        std::string names;
        for (query.Open(); !query.Eof(); query.Next()) {
            if (!names.empty())
                names += ',';
            names += query.GetString(0);
        }
        return names;
    }

    TSqliteDBDictionary Dictionary;
};
}

TEST_F(BlankTableNames, ImportExportSelectAndDropReachOnlyTheNamedTable)
{
    // Import one file into each table.
    for (const std::string table : Tables) {
        // Each table gets its own folder and a file named "from" plus the table name. For " t" the
        // stored name is "from t", without ".bin", so each row shows which table it came from.
        const std::string folder = Dir.File("in[" + table + "]");
        std::filesystem::create_directory(folder);
        WriteWholeFile(folder + "/" + "from" + table + ".bin", "content of [" + table + "]");
        TLobImportSession session;
        session.Table = table;
        session.LobField = "data";
        session.NameField = "name";
        session.LoadFolder = folder;
        TLobImporter importer;
        importer.SetConnection(&Connection);
        importer.SetDictionary(&Dictionary);
        importer.SetImportSession(&session);
        ASSERT_EQ(ErrorOf([&] { importer.Execute(); }), "") << "[" << table << "]";
    }
    for (const std::string table : Tables) {
        EXPECT_EQ(Names(table), "from" + table) << "[" << table << "]";
        // The select-all built for each table must count exactly one row, not the rows of its
        // look-alikes.
        EXPECT_EQ(Dictionary.GetRecordCount(Dictionary.GetSelectAllSql("", table)), 1) << "[" << table << "]";
    }

    // Export from " t" gives its own value only.
    const std::string out = Dir.File("out");
    std::filesystem::create_directory(out);
    TLobExportSession session;
    session.Table = " t";
    session.LobField = "data";
    session.NameField = "name";
    session.ExtType = TExportExtType::Custom;
    session.Ext = "out";
    session.UnloadFolder = out;
    TLobExporter exporter;
    exporter.SetConnection(&Connection);
    exporter.SetDictionary(&Dictionary);
    exporter.SetExportSession(&session);
    ASSERT_EQ(ErrorOf([&] { exporter.Execute(); }), "");
    // The export writes the stored name plus the custom extension "out". The folder then holds
    // only this one file, so no other table's row was exported.
    EXPECT_EQ(ReadWholeFile(out + "/from t.out"), "content of [ t]");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);

    // Dropping " t" leaves "t", "t " and " t ".
    TUniSqlExecutor executor;
    executor.SetConnection(&Connection);
    EXPECT_TRUE(executor.Execute(Dictionary.GetDropTableSql("", " t")));
    // The list is compared in order, and " t " comes before "t" because a blank sorts before
    // letters.
    EXPECT_EQ(Dictionary.GetTables(""), (TStringList{" t ", "t", "t "}));
    // "t" still holds its own row after " t" was dropped.
    EXPECT_EQ(Names("t"), "fromt");
}
