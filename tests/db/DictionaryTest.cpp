/*
 * Tests TSqliteDBDictionary, which reports the tables, views, columns, keys and indexes of a
 * SQLite database. The same tests cover TUniSqlExecutor, which runs scripts, and
 * TTableFieldTypesInfo and TQueryFieldTypesInfo, which sort fields into lists. The fixture binds
 * the executor and the dictionary to TDbFileTest's connection and creates tables chosen for their
 * edge cases: AUTOINCREMENT, a composite key WITHOUT ROWID, a plain rowid table, an integer key
 * that aliases the row id, a column named rowid, two indexes and a view. Several tests feed
 * hostile names and check that failed lookups change neither the file nor its rows.
 */
#include "DbTestSupport.h"

#include "core/UDebugHelper.h"
#include "core/UNameValueList.h"
#include "db/UQueryFieldTypesInfo.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteDBHelper.h"
#include "db/UTableFieldTypesInfo.h"
#include "db/UUniSqlExecutor.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
class DictionaryTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that Connection is open before it is bound and the
        // schema is created.
        TDbFileTest::SetUp();
        Executor.SetConnection(&Connection);
        Dictionary.SetConnection(&Connection);
        // One script with several statements. The AUTOINCREMENT column makes SQLite create
        // sqlite_sequence, and nvarchar(-1) is stored as written.
        Executor.Execute(
            "create table items(id integer primary key autoincrement, name varchar(50) not null default 'x',"
            " price decimal(10,2), amount numeric, label nvarchar(-1), code char(3), data blob, note text);"
            "create table pairs(a text, b int, c blob, primary key (a, b)) without rowid;"
            "create table plain(n integer, t text, b blob);"
            "create table aliased(id integer primary key, v text);"
            "create table own_rowid(rowid text, v blob);"
            "create unique index ix_name on items(name);"
            "create index ix_two on items(price, name);"
            "create view v_items as select id, name from items;");
    }

    TUniSqlExecutor Executor;
    TSqliteDBDictionary Dictionary;
};
}

TEST_F(DictionaryTest, TablesViewsAndTexts)
{
    // sqlite_sequence exists, as the next line checks, yet is left out of the list. The names come
    // back sorted.
    EXPECT_EQ(Dictionary.GetTables(""), (TStringList{"aliased", "items", "own_rowid", "pairs", "plain"}));
    EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 'sqlite_sequence'"), "1");
    EXPECT_EQ(Dictionary.GetViews(""), TStringList{"v_items"});
    EXPECT_TRUE(Dictionary.GetSchemas().empty());
    EXPECT_EQ(Dictionary.GetDefaultSchema(), "");
    EXPECT_FALSE(Dictionary.SupportsSchema());
    EXPECT_EQ(Dictionary.GetProviderName(), "SQLite");
    EXPECT_EQ(Dictionary.GetDatabaseName(), DatabaseFile());
    EXPECT_EQ(Dictionary.GetConnectionCaption(), DatabaseFile());
    // Plain names go in brackets. A name holding ] is put in double quotes instead.
    EXPECT_EQ(Dictionary.GetDropTableSql("", "my table"), "drop table [my table]");
    // The exact name: blanks around it belong to it.
    EXPECT_EQ(Dictionary.GetDropTableSql("", " t "), "drop table [ t ]");
    EXPECT_EQ(Dictionary.GetDropTableSql("", "x]; drop table y; --"), "drop table \"x]; drop table y; --\"");
    // The schema argument is ignored.
    EXPECT_EQ(Dictionary.GetSelectAllSql("any", "t"), "select * from [t]");
    EXPECT_EQ(Dictionary.QuoteName("a]b"), "\"a]b\"");
    EXPECT_EQ(Dictionary.QuoteTableName("main", " t "), "[ t ]");
    EXPECT_EQ(Dictionary.FormatObjectName("x"), "x");

    // Without an AUTOINCREMENT table there is no sqlite_sequence to hide.
    TTempDir other;
    // The provider name is spelled in a different case. SupportsSchema compares in lower case, but
    // GetHelper needs the exact name, so this dictionary has no helper and QuoteName fails.
    TDbConnection plain("Sqlite");
    plain.SetDatabase(other.File("p.db"));
    plain.SetSpecificOption("ForceCreateDatabase", "1");
    plain.Connect();
    TUniSqlExecutor executor;
    executor.SetConnection(&plain);
    EXPECT_TRUE(executor.Execute("create table b(x); create table a(y);"));
    TSqliteDBDictionary dictionary;
    dictionary.SetConnection(&plain);
    EXPECT_EQ(dictionary.GetTables(""), (TStringList{"a", "b"}));
    EXPECT_FALSE(dictionary.SupportsSchema()) << "compared in lower case";
    EXPECT_EQ(dictionary.GetHelper(), nullptr) << "helpers are found by the exact kind name";
    EXPECT_NE(ErrorOf([&] { dictionary.QuoteName("x"); }).find("No SQL dialect"), std::string::npos);
    // SupportsSchema reads the connection's provider at each call, so changing it to MySQL changes
    // the answer.
    plain.SetProviderName("MySQL");
    EXPECT_TRUE(dictionary.SupportsSchema());
}

TEST_F(DictionaryTest, FieldTypesAsText)
{
    // Declared types come back as written, as name=type pairs in column order.
    EXPECT_EQ(Dictionary.GetDBFieldTypes("", "items"),
              (TStringList{"id=integer", "name=varchar(50)", "price=decimal(10,2)", "amount=numeric",
                           "label=nvarchar(-1)", "code=char(3)", "data=blob", "note=text"}));
    EXPECT_NE(ErrorOf([&] { Dictionary.GetDBFieldTypes("", "nosuch"); }).find("data-access: no such table: nosuch"),
              std::string::npos);
}

TEST_F(DictionaryTest, TableInfoWithKeysIndexesAndAutoIncrement)
{
    auto info = Dictionary.GetTableInfo("", "items");
    EXPECT_EQ(info->Table, "items");
    EXPECT_EQ(info->FieldNames, (TStringList{"id", "name", "price", "amount", "label", "code", "data", "note"}));
    // GetTableInfo turns nvarchar(-1) into nvarchar(MAX), and looking up LABEL finds label, so
    // GetListValue ignores case. NotNulls uses -1 for true and 0 for false.
    EXPECT_EQ(GetListValue(info->FieldTypes, "LABEL"), "nvarchar(MAX)");
    EXPECT_EQ(GetListValue(info->FieldTypes, "price"), "decimal(10,2)");
    EXPECT_EQ(GetListValue(info->FieldTypes, "code"), "char(3)");
    EXPECT_EQ(GetListValue(info->NotNulls, "name"), "-1");
    EXPECT_EQ(GetListValue(info->NotNulls, "price"), "0");
    EXPECT_EQ(GetListValue(info->Defaults, "name"), "'x'");
    // Indexes map each index name to its columns in order, joined by commas. IndexTypes give
    // UNIQUE or NON_UNIQUE.
    EXPECT_EQ(info->Indexes, (TStringList{"ix_name=name", "ix_two=price,name"}));
    EXPECT_EQ(info->IndexTypes, (TStringList{"ix_name=UNIQUE", "ix_two=NON_UNIQUE"}));
    EXPECT_EQ(info->PrimaryKeys, TStringList{"id=1"});
    EXPECT_TRUE(info->AutoIncrements.empty()) << "no row in sqlite_sequence before the first insert";

    Executor.Execute("insert into items(name) values ('a')");
    info = Dictionary.GetTableInfo("", "items");
    // After the first insert sqlite_sequence has a row, and id is marked with -1.
    EXPECT_EQ(info->AutoIncrements, TStringList{"id=-1"});
    EXPECT_TRUE(GetListFlag(info->AutoIncrements, "ID"));

    info = Dictionary.GetTableInfo("", "pairs");
    // Key columns carry their 1-based place in the key. The key of pairs shows up as SQLite's
    // automatic index.
    EXPECT_EQ(info->PrimaryKeys, (TStringList{"a=1", "b=2"}));
    EXPECT_EQ(info->Indexes, TStringList{"sqlite_autoindex_pairs_1=a,b"});
    EXPECT_EQ(info->IndexTypes, TStringList{"sqlite_autoindex_pairs_1=UNIQUE"});
    EXPECT_EQ(Dictionary.GetUniqueIndexFields("", "pairs"), (TStringList{"a", "b"}));
    // For items the override returns the primary key id, where the base gives the unique index on
    // name.
    EXPECT_EQ(Dictionary.GetUniqueIndexFields("", "items"), TStringList{"id"});
    EXPECT_EQ(Dictionary.TDBDictionary::GetUniqueIndexFields("", "items"), TStringList{"name"})
        << "the base reads single-column unique indexes";

    // The view has columns but no keys; its constraints only log.
    info = Dictionary.GetTableInfo("", "v_items");
    EXPECT_EQ(info->FieldNames, (TStringList{"id", "name"}));
    EXPECT_TRUE(info->PrimaryKeys.empty());
}

TEST_F(DictionaryTest, MissingTablesAreErrorsThatChangeNothing)
{
    const std::string before = ReadWholeFile(DatabaseFile());
    // Names that would change the database if they were pasted into SQL. Each error quotes the
    // name exactly, the file's bytes stay identical, and items stays empty.
    for (const std::string name : {"nosuch", "x'); drop table items; --", "a]b", "semi;colon"}) {
        EXPECT_EQ(ErrorOf([&] { Dictionary.GetTableInfo("", name); }), "data-access: no such table: " + name);
        EXPECT_EQ(ErrorOf([&] { Dictionary.GetUniqueIndexFields("", name); }), "data-access: no such table: " + name);
    }
    EXPECT_EQ(ReadWholeFile(DatabaseFile()), before);
    EXPECT_EQ(Scalar("select count(*) from items"), "0");
}

TEST_F(DictionaryTest, HostileNamesWorkThroughQuotingAndBinding)
{
    const TSqliteDBHelper helper;
    // Each name serves as a column and as part of a table name, both created through quoting.
    // Every lookup must find it, and dropping each table brings back the original list.
    for (const std::string name : {"it's", "a]b", "[br]", "semi;colon", "q\"u[ote", "x]; drop table items; --"}) {
        const std::string table = "t " + name;
        Executor.Execute("create table " + helper.QuoteName(table) + "(" + helper.QuoteName(name) +
                         " integer primary key autoincrement, v blob)");
        Executor.Execute("insert into " + Dictionary.QuoteTableName("", table) + " (v) values (x'00')");
        const auto info = Dictionary.GetTableInfo("", table);
        EXPECT_EQ(info->FieldNames, (TStringList{name, "v"})) << name;
        EXPECT_EQ(info->PrimaryKeys, TStringList{name + "=1"}) << name;
        EXPECT_EQ(info->AutoIncrements, TStringList{name + "=-1"}) << name;
        EXPECT_EQ(Dictionary.GetUniqueIndexFields("", table), TStringList{name});
        EXPECT_EQ(Dictionary.GetRecordCount(Dictionary.GetSelectAllSql("", table)), 1) << name;
        Executor.Execute(Dictionary.GetDropTableSql("", table));
    }
    EXPECT_EQ(Dictionary.GetTables(""), (TStringList{"aliased", "items", "own_rowid", "pairs", "plain"}));
}

TEST_F(DictionaryTest, RecordCountIsUnknownWhenItFails)
{
    Executor.Execute("insert into plain values (1, 'a', null), (2, 'b', null)");
    EXPECT_EQ(Dictionary.GetRecordCount("select * from plain"), 2);
    EXPECT_EQ(Dictionary.GetRecordCount("select * from plain where n > 1"), 1);
    TDebugHelper::ClearLog();
    // A malformed query gives -1 and a log line instead of an exception.
    EXPECT_EQ(Dictionary.GetRecordCount("selec * from plain"), -1);
    EXPECT_NE(TDebugHelper::GetLog().find("TDBDictionary.GetRecordCount: the count is unknown: data-access"),
              std::string::npos);
    // A query built to break out of a wrapping count also gives -1, and both rows remain.
    EXPECT_EQ(Dictionary.GetRecordCount("select 1) a; delete from plain; select (1"), -1);
    EXPECT_EQ(Scalar("select count(*) from plain"), "2");
}

TEST_F(DictionaryTest, ExecutorStopsAtTheFirstErrorAndHidesKeys)
{
    // Statements before the failing one stay applied and the one after it never runs, so only 1 is
    // in the table.
    EXPECT_EQ(ErrorOf([&] {
                  Executor.Execute("insert into plain(n) values (1); insert into nosuch values (2);"
                                   " insert into plain(n) values (3);");
              }),
              "data-access: no such table: nosuch");
    EXPECT_EQ(Scalar("select group_concat(n) from plain"), "1");

    TDebugHelper::ClearLog();
    const std::string other = Dir.File("other.db");
    // The key of an ATTACH is logged as *** and the real key appears nowhere in the log.
    EXPECT_TRUE(Executor.Execute("ATTACH DATABASE '" + other + "' AS o KEY 'pw-1234'; detach o;"));
    const std::string log = TDebugHelper::GetLog();
    EXPECT_NE(log.find("AS o KEY '***'"), std::string::npos) << log;
    EXPECT_EQ(log.find("pw-1234"), std::string::npos) << log;

    // An executor with no connection raises a data-access error.
    TUniSqlExecutor unbound;
    EXPECT_NE(ErrorOf([&] { unbound.Execute("select 1"); }).find("data-access"), std::string::npos);
}

TEST_F(DictionaryTest, FieldListsOfTablesAndQueries)
{
    TTableFieldTypesInfo table;
    table.SetConnection(&Connection);
    table.SetDictionary(&Dictionary);
    const struct {
        const char* Table;
        TStringList All, Lob, Name;
    } cases[] = {
        {"plain", {"n", "t", "b", "rowid"}, {"t", "b"}, {"n", "t", "rowid"}},
        {"aliased", {"id", "v"}, {"v"}, {"id", "v"}},              // the key stands for the row id
        {"pairs", {"a", "b", "c"}, {"a", "c"}, {"a", "b"}},        // WITHOUT ROWID
        {"own_rowid", {"rowid", "v"}, {"rowid", "v"}, {"rowid"}},  // a column named rowid
        {"v_items", {"id", "name"}, {}, {"id", "name"}},           // a view has no row id
    };
    // AllFields adds rowid only to rowid tables with no column that stands for it. LobFields holds
    // the columns declared text or blob. NameFields holds the non-blob columns, rowid included.
    for (const auto& c : cases) {
        table.LoadTable("", c.Table);
        EXPECT_EQ(table.AllFields, c.All) << c.Table;
        EXPECT_EQ(table.LobFields, c.Lob) << c.Table;
        EXPECT_EQ(table.NameFields, c.Name) << c.Table;
    }
    // A failed load leaves AllFields empty rather than holding the previous table's fields.
    EXPECT_NE(ErrorOf([&] { table.LoadTable("", "nosuch"); }).find("data-access: no such table: nosuch"),
              std::string::npos);
    EXPECT_TRUE(table.AllFields.empty());

    Executor.Execute("insert into plain values (1, 'a', x'01')");
    TQueryFieldTypesInfo query;
    query.SetConnection(&Connection);
    // For a query, the expression column file counts as a name field but not a LOB, while t counts
    // as both. b is a LOB only.
    query.LoadFromSql("select b, n || '.bin' as file, t from plain");
    EXPECT_EQ(query.AllFields, (TStringList{"b", "file", "t"}));
    EXPECT_EQ(query.LobFields, (TStringList{"b", "t"}));
    EXPECT_EQ(query.NameFields, (TStringList{"file", "t"}));
    EXPECT_TRUE(query.GetQuery().IsActive()) << "the query stays open";
    // Only one read-only statement that returns columns: no write, no
    // transaction left open, no file attached, nothing after the query.
    const std::string attached = Dir.File("other.db");
    const std::vector<std::string> refused = {"delete from plain", "begin", "begin immediate", "savepoint s1",
                                              "attach database '" + attached + "' as other",
                                              "select 1; delete from plain"};
    // After each refusal no transaction is open. At the end only the main database is listed, the
    // attach target was never created, and the row is still there.
    for (const std::string& sql : refused) {
        EXPECT_NE(ErrorOf([&] { query.LoadFromSql(sql); }).find("data-access:"), std::string::npos) << sql;
        EXPECT_TRUE(query.AllFields.empty()) << sql;
        EXPECT_FALSE(Connection.InTransaction()) << sql;
    }
    EXPECT_EQ(Scalar("select count(*) from pragma_database_list"), "1");
    EXPECT_FALSE(std::filesystem::exists(attached));
    EXPECT_EQ(Scalar("select count(*) from plain"), "1");
}
