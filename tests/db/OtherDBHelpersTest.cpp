/*
 * Tests the dialect helpers that CreateDBHelper builds for each database kind other than SQLite:
 * the factory's name matching, fixed dialect answers, name quoting, string escaping, row limits,
 * upsert SQL, subquery wrapping and field type adjustment. It then tests TDB2RecordCounter through
 * a fake query that logs each call. Last, it tests the DB2 version check against a SQLite file
 * whose attached sysibm database stands in for the server. One test swaps the global
 * TDBGlobalStore::DestFactory and restores it before returning.
 */
#include "DbObjectsTestSupport.h"
#include "DbTestSupport.h"

#include "db/UDB2DBHelper.h"
#include "db/UDB2RecordCounter.h"
#include "db/UDBFDBHelper.h"
#include "db/UDBGlobalStore.h"
#include "db/UDBHelperFactory.h"
#include "db/UDBObjectProvider.h"
#include "db/UMsSqlDBHelper.h"
#include "db/UMysqlDBHelper.h"
#include "db/UOracleDBHelper.h"
#include "platform/sqlite/UDbConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Raises with the kind in the message when the factory returns null, so a failing case names the
// kind instead of dereferencing a null helper.
std::unique_ptr<TDBHelper> Helper(const std::string& kind)
{
    auto helper = CreateDBHelper(kind);
    if (!helper)
        throw std::runtime_error("no helper for " + kind);
    return helper;
}

// The ten non-SQLite kinds that StringsParametersAndConversions walks through.
const char* const OtherKinds[] = {"Access", "DB2",    "DBF",        "SQL Server", "Azure SQL",
                                  "MySQL",  "ODBC",   "Oracle",     "PostgreSQL", "Redshift"};
}

// Names must match exactly: "SQL Server" and "Azure SQL" both give TMsSqlDBHelper, while other
// case, spellings without spaces, a leading space or an unknown kind give null.
TEST(OtherDBHelpers, FactoryCreatesEachKindByItsExactName)
{
    const struct {
        const char* Kind;
        const char* ClassName;
    } cases[] = {
        {"Access", "TAccessDBHelper"},     {"DB2", "TDB2DBHelper"},         {"DBF", "TDBFDBHelper"},
        {"SQL Server", "TMsSqlDBHelper"},  {"Azure SQL", "TMsSqlDBHelper"}, {"MySQL", "TMysqlDBHelper"},
        {"ODBC", "TODBCDBHelper"},         {"Oracle", "TOracleDBHelper"},   {"PostgreSQL", "TPostgresDBHelper"},
        {"Redshift", "TRedshiftDBHelper"}, {"SQLite", "TSqliteDBHelper"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Helper(c.Kind)->ClassName(), c.ClassName) << c.Kind;
    for (const char* kind : {"mysql", "Postgres", "SQLServer", "AzureSQL", "oracle", " DB2", "Excel"})
        EXPECT_EQ(CreateDBHelper(kind), nullptr) << kind;
}

// The answers of every kind that do not depend on the arguments.
TEST(OtherDBHelpers, FixedAnswersPerKind)
{
    // One row per kind. DialectCount is 100 for the SQL Server kinds, 50 for MySQL and 1000 for
    // the rest. DialectFlagB is false for every kind, and DialectFlagC, D and E are true only for
    // Oracle.
    const struct {
        const char* Kind;
        const char* Quoted;  // of the name Order
        bool FlagA;
        int Count;
        bool StringToDate;
        const char* StringToDateFunction;  // for a date-time field
        const char* SelectNow;
        const char* CurrentDate;
        const char* Blob;
        const char* Clob;
        const char* NClob;
        bool FlagsCDE;
    } cases[] = {
        {"Access", "[Order]", true, 1000, false, "", "", "", "OLE Object", "Memo", "Memo", false},
        {"DB2", "\"Order\"", true, 1000, true, "TIMESTAMP_FORMAT", "select current time from (values 1) as test", "",
         "BLOB", "CLOB", "CLOB", false},
        {"DBF", "[Order]", false, 1000, false, "", "", "", "General", "Memo", "Memo", false},
        {"SQL Server", "[Order]", true, 100, false, "", "select getdate()", "", "IMAGE, VARBINARY(MAX)",
         "[N]TEXT, [N]VARCHAR(MAX)", "NVARCHAR(MAX)", false},
        {"Azure SQL", "[Order]", true, 100, false, "", "select getdate()", "", "IMAGE, VARBINARY(MAX)",
         "[N]TEXT, [N]VARCHAR(MAX)", "NVARCHAR(MAX)", false},
        {"MySQL", "`Order`", true, 50, true, "str_to_date", "select now()", "", "BLOB", "TEXT", "TEXT", false},
        {"ODBC", "Order", true, 1000, false, "", "", "", "BLOB", "CLOB", "CLOB", false},
        {"Oracle", "\"Order\"", true, 1000, true, "to_date", "select sysdate from dual", "sysdate", "BLOB", "CLOB",
         "CLOB", true},
        {"PostgreSQL", "\"Order\"", false, 1000, true, "to_timestamp", "select now()", "", "BYTEA", "TEXT", "TEXT",
         false},
        {"Redshift", "\"Order\"", false, 1000, true, "to_timestamp", "select now()", "", "BYTEA", "TEXT", "TEXT",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        const auto helper = Helper(c.Kind);
        EXPECT_EQ(helper->QuoteName("Order"), c.Quoted);
        EXPECT_EQ(helper->DialectFlagA(), c.FlagA);
        EXPECT_EQ(helper->DialectCount(), c.Count);
        EXPECT_EQ(helper->SupportsStringToDate(), c.StringToDate);
        EXPECT_EQ(helper->GetStringToDateFunction(ftDateTime), c.StringToDateFunction);
        EXPECT_EQ(helper->GetSelectNowSql(), c.SelectNow);
        EXPECT_EQ(helper->GetCurrentDateExpr(), c.CurrentDate);
        EXPECT_EQ(helper->GetBlobTypeName(), c.Blob);
        EXPECT_EQ(helper->GetClobTypeName(), c.Clob);
        EXPECT_EQ(helper->GetNClobTypeName(), c.NClob);
        EXPECT_FALSE(helper->DialectFlagB());
        EXPECT_EQ(helper->DialectFlagC(), c.FlagsCDE);
        EXPECT_EQ(helper->DialectFlagD(), c.FlagsCDE);
        EXPECT_EQ(helper->DialectFlagE(), c.FlagsCDE);
    }
}

// Every enclosing kind keeps a name inside its quotes, whatever it holds.
TEST(OtherDBHelpers, QuotingKeepsHostileNamesInside)
{
    // The closing delimiter is doubled inside the name, so "a]b" becomes "[a]]b]" and "a`b"
    // becomes "`a``b`". An opening bracket is not doubled ("a[b" becomes "[a[b]"). Spaces and an
    // empty name are kept as given. ODBC returns the name unchanged, and in double-quoted dialects
    // a single quote needs no change.
    const struct {
        const char* Kind;
        const char* Name;
        const char* Quoted;
    } cases[] = {
        {"Access", "a]b", "[a]]b]"},
        {"Access", "[Order]", "[[Order]]]"},
        {"DBF", "x]; drop table t; --", "[x]]; drop table t; --]"},
        {"SQL Server", "a[b", "[a[b]"},
        {"SQL Server", "", "[]"},
        {"Azure SQL", " x ", "[ x ]"},
        {"MySQL", "col", "`col`"},
        {"MySQL", "a`b", "`a``b`"},
        {"MySQL", "`x` from t; --", "```x`` from t; --`"},
        {"DB2", "a\"b", "\"a\"\"b\""},
        {"Oracle", "x\" from t; --", "\"x\"\" from t; --\""},
        {"PostgreSQL", "\"q\"", "\"\"\"q\"\"\""},
        {"Redshift", "it's", "\"it's\""},
        {"ODBC", "a b]\"`", "a b]\"`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Helper(c.Kind)->QuoteName(c.Name), c.Quoted) << c.Kind << " " << c.Name;
}

// QuoteTableName trims both parts (" dbo " and " my t ") and joins them with a dot only when the
// schema is not empty. DBF drops the schema and gives "[t]", and ODBC adds no quotes.
TEST(OtherDBHelpers, QualifiedTableNames)
{
    const struct {
        const char* Kind;
        const char* Qualified;  // of dbo and t
        const char* Unqualified;  // of an empty schema and " my t "
    } cases[] = {
        {"Access", "[dbo].[t]", "[my t]"},   {"DB2", "\"dbo\".\"t\"", "\"my t\""},
        {"DBF", "[t]", "[my t]"},            {"SQL Server", "[dbo].[t]", "[my t]"},
        {"MySQL", "`dbo`.`t`", "`my t`"},    {"ODBC", "dbo.t", "my t"},
        {"Oracle", "\"dbo\".\"t\"", "\"my t\""}, {"PostgreSQL", "\"dbo\".\"t\"", "\"my t\""},
        {"Redshift", "\"dbo\".\"t\"", "\"my t\""},
    };
    for (const auto& c : cases) {
        const auto helper = Helper(c.Kind);
        EXPECT_EQ(helper->QuoteTableName(" dbo ", "t"), c.Qualified) << c.Kind;
        EXPECT_EQ(helper->QuoteTableName("", " my t "), c.Unqualified) << c.Kind;
    }
}

// MySQL escapes both backslash and quote with a backslash, so backslash-quote becomes three
// backslashes and a quote. Every other kind doubles the single quote.
TEST(OtherDBHelpers, StringsParametersAndConversions)
{
    for (const char* kind : OtherKinds) {
        const auto helper = Helper(kind);
        if (std::string(kind) == "MySQL") {
            EXPECT_EQ(helper->EscapeString("\\'"), "\\\\\\'");
            EXPECT_EQ(helper->EscapeString("it's a\\b"), "it\\'s a\\\\b");
        } else {
            EXPECT_EQ(helper->EscapeString("it's"), "it''s") << kind;
        }
        const bool msSql = helper->ClassName() == "TMsSqlDBHelper";
        // Only the MS SQL helper wraps parameter references in convert(type,:name); the others
        // return the bare :name.
        EXPECT_EQ(helper->GetValueParamRef("p1", "varbinary(max)"), msSql ? "convert(varbinary(max),:p1)" : ":p1");
        EXPECT_EQ(helper->GetKeyParamRef("k", "int"), msSql ? "convert(int,:k)" : ":k");
        if (helper->ClassName() != "TOracleDBHelper") {
            // Outside Oracle the format is ignored and the result is just the quoted column name.
            EXPECT_EQ(helper->GetDateToCharExpr("Order", "yyyy"), helper->QuoteName("Order")) << kind;
            EXPECT_EQ(helper->GetNumberToCharExpr("Order", "999"), helper->QuoteName("Order")) << kind;
        }
    }

    // In Oracle, an empty date format or "DEFAULT" gives the bare quoted name. Any other format
    // goes into to_char with its single quotes doubled and the column name as alias. For numbers
    // only the empty format is bare: "default" is wrapped like any other, and number results also
    // get ltrim.
    const TOracleDBHelper oracle;
    EXPECT_EQ(oracle.GetDateToCharExpr("d", ""), "\"d\"");
    EXPECT_EQ(oracle.GetDateToCharExpr("d", "DEFAULT"), "\"d\"");
    EXPECT_EQ(oracle.GetDateToCharExpr("d", "yyyy-mm-dd"), "to_char(\"d\",'yyyy-mm-dd') \"d\"");
    EXPECT_EQ(oracle.GetDateToCharExpr("d", "x') from t; --"), "to_char(\"d\",'x'') from t; --') \"d\"");
    EXPECT_EQ(oracle.GetNumberToCharExpr("n", ""), "\"n\"");
    EXPECT_EQ(oracle.GetNumberToCharExpr("n", "default"), "ltrim(to_char(\"n\",'default')) \"n\"");
    EXPECT_EQ(oracle.GetNumberToCharExpr("n", "990.00"), "ltrim(to_char(\"n\",'990.00')) \"n\"");

    // Oracle picks to_date for date, time and date-time fields, to_timestamp for timestamps, and
    // "" for other types.
    const struct {
        TFieldType Type;
        const char* Function;
    } oracleDates[] = {{ftDate, "to_date"}, {ftTime, "to_date"},      {ftDateTime, "to_date"},
                       {ftTimeStamp, "to_timestamp"}, {ftString, ""}, {ftLargeint, ""}};
    for (const auto& c : oracleDates)
        EXPECT_EQ(oracle.GetStringToDateFunction(c.Type), c.Function) << FieldTypeName(c.Type);
    // For these kinds the function does not depend on the field type: a string field gets the same
    // answer as a date field.
    for (const char* kind : {"DB2", "MySQL", "PostgreSQL", "Redshift"})
        EXPECT_EQ(Helper(kind)->GetStringToDateFunction(ftString), Helper(kind)->GetStringToDateFunction(ftDate));
}

// Access and the SQL Server kinds insert "top N" after a leading select, trim leading blanks and
// write "select" in lower case, and leave other statements such as "exec p" as they are. DB2
// appends fetch first; MySQL, PostgreSQL and Redshift append limit N without checking N, so 0 and
// -1 pass through. Oracle appends a ROWNUM condition, or wraps the query in a subquery when it
// already has WHERE. DBF and ODBC return the SQL unchanged.
TEST(OtherDBHelpers, RowLimits)
{
    const struct {
        const char* Kind;
        const char* Sql;
        int Count;
        const char* Limited;
    } cases[] = {
        {"Access", "select a from t", 5, "select top 5 a from t"},
        {"Access", "SELECT a FROM t", 5, "select top 5 a FROM t"},
        {"SQL Server", "select * from t", 10, "select top 10 * from t"},
        {"Azure SQL", "  select x from (select y from t) s", 1, "select top 1 x from (select y from t) s"},
        {"SQL Server", "exec p", 3, "exec p"},
        {"DB2", "select * from t", 10, "select * from t fetch first 10 rows only"},
        {"MySQL", "select * from t", 0, "select * from t limit 0"},
        {"PostgreSQL", "select * from t", 10, "select * from t limit 10"},
        {"Redshift", "select * from t", -1, "select * from t limit -1"},
        {"Oracle", "select * from t", 1, "select * from t where ROWNUM <= 1"},
        {"Oracle", "select * from t WHERE a = 1", 10, "select * from (select * from t WHERE a = 1) where ROWNUM <= 10"},
        {"DBF", "select * from t", 10, "select * from t"},
        {"ODBC", "select * from t", 10, "select * from t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Helper(c.Kind)->AddRowLimit(c.Sql, c.Count), c.Limited) << c.Kind << " " << c.Sql;
}

// Each statement's lines are joined with CRLF. The SQL Server update assigns the key field too,
// whereas the MySQL, Oracle and PostgreSQL forms leave it out.
TEST(OtherDBHelpers, UpsertStatements)
{
    const TStringList fields = {"id", "v"};
    const TStringList values = {":id", ":v"};
    const struct {
        const char* Kind;
        const char* Sql;
    } cases[] = {
        {"MySQL", "INSERT INTO `t` (`id`,`v`)\r\nVALUES (:id,:v)\r\nON DUPLICATE KEY UPDATE `v`=:v"},
        {"SQL Server", "if not exists (select 1 from [t] where [id]=:id)\r\n"
                       "\tinsert into [t] ([id],[v]) values (:id,:v)\r\n"
                       "else\r\n"
                       "\tupdate [t] set [id]=:id,[v]=:v where [id]=:id"},
        {"Oracle", "MERGE INTO \"t\" USING dual ON (\"id\"=:id)\r\n"
                   "WHEN MATCHED THEN UPDATE SET \"v\"=:v\r\n"
                   "WHEN NOT MATCHED THEN INSERT (\"id\",\"v\")\r\n"
                   "VALUES (:id,:v)"},
        {"PostgreSQL", "WITH upsert AS (UPDATE \"t\" SET \"v\"=:v WHERE \"id\"=:id RETURNING *)\r\n"
                       "INSERT INTO \"t\" (\"id\",\"v\") SELECT :id,:v WHERE NOT EXISTS (SELECT * FROM upsert)"},
        {"Redshift", "WITH upsert AS (UPDATE \"t\" SET \"v\"=:v WHERE \"id\"=:id RETURNING *)\r\n"
                     "INSERT INTO \"t\" (\"id\",\"v\") SELECT :id,:v WHERE NOT EXISTS (SELECT * FROM upsert)"},
        {"DB2", "MERGE INTO \"t\" AS tab\r\n"
                "USING (VALUES\r\n"
                "\t(:id,:v)\r\n"
                ") AS merge (\"id\",\"v\")\r\n"
                "ON tab.\"id\" = merge.\"id\"\r\n"
                "WHEN MATCHED THEN\r\n"
                "\tUPDATE SET tab.\"id\"=merge.\"id\",tab.\"v\"=merge.\"v\"\r\n"
                "WHEN NOT MATCHED THEN\r\n"
                "\tINSERT (\"id\",\"v\")\r\n"
                "\tVALUES (merge.\"id\",merge.\"v\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Helper(c.Kind)->GetUpsertSql("", "t", "id", fields, values), c.Sql) << c.Kind;

    // A schema gives the qualified name "s"."t". With only the key field, the SET list is empty,
    // leaving two spaces before WHERE.
    EXPECT_EQ(Helper("PostgreSQL")->GetUpsertSql("s", "t", "id", {"id"}, {"1"}),
              "WITH upsert AS (UPDATE \"s\".\"t\" SET  WHERE \"id\"=1 RETURNING *)\r\n"
              "INSERT INTO \"s\".\"t\" (\"id\") SELECT 1 WHERE NOT EXISTS (SELECT * FROM upsert)");
}

// The key is matched with case: under key "id", the field "ID" stays in the MySQL assignments.
TEST(OtherDBHelpers, UpsertAssignmentsLeaveOutTheKeyField)
{
    // Key last: no "," after the last assignment; key alone: no assignment.
    const struct {
        const char* Kind;
        TStringList Fields;
        const char* Line;
    } cases[] = {
        {"MySQL", {"a", "b", "id"}, "ON DUPLICATE KEY UPDATE `a`=:a,`b`=:b"},
        {"MySQL", {"id"}, "ON DUPLICATE KEY UPDATE "},
        {"MySQL", {"ID", "a"}, "ON DUPLICATE KEY UPDATE `ID`=:ID,`a`=:a"},
        {"Oracle", {"a", "b", "id"}, "WHEN MATCHED THEN UPDATE SET \"a\"=:a,\"b\"=:b"},
        {"Oracle", {"id"}, "WHEN MATCHED THEN UPDATE SET "},
        {"PostgreSQL", {"a", "id"}, "WITH upsert AS (UPDATE \"t\" SET \"a\"=:a WHERE \"id\"=:id RETURNING *)"},
        {"Redshift", {"id"}, "WITH upsert AS (UPDATE \"t\" SET  WHERE \"id\"=:id RETURNING *)"},
    };
    for (const auto& c : cases) {
        TStringList values;
        for (const std::string& field : c.Fields)
            values.push_back(":" + field);
        const std::string sql = Helper(c.Kind)->GetUpsertSql("", "t", "id", c.Fields, values);
        // Splits on CRLF, so the expected text must equal a whole line. The piece after the last
        // CRLF is added after the loop; for example "a\r\nb" gives {"a","b"}.
        const TStringList lines = [&] {
            TStringList list;
            size_t start = 0;
            for (size_t pos; (pos = sql.find("\r\n", start)) != std::string::npos; start = pos + 2)
                list.push_back(sql.substr(start, pos - start));
            list.push_back(sql.substr(start));
            return list;
        }();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.Line), lines.end()) << c.Kind << "\n" << sql;
    }
}

TEST(OtherDBHelpers, UpsertErrors)
{
    // These four kinds raise when the key name is not among the fields.
    for (const char* kind : {"SQL Server", "Oracle", "PostgreSQL", "Redshift"})
        EXPECT_EQ(ErrorOf([&] { Helper(kind)->GetUpsertSql("", "t", "key", {"a", "b"}, {":a", ":b"}); }),
                  "The key field \"key\" is not one of the fields of the statement.")
            << kind;
    const struct {
        const char* Kind;
        const char* Class;
    } none[] = {{"Access", "TAccessDBHelper"}, {"DBF", "TDBFDBHelper"}, {"ODBC", "TODBCDBHelper"}};
    // Kinds with no upsert form raise a message naming their class.
    for (const auto& c : none)
        EXPECT_EQ(ErrorOf([&] { Helper(c.Kind)->GetUpsertSql("", "t", "id", {"id"}, {":id"}); }),
                  std::string("Class: ") + c.Class + " Should implement GetUpsertSql");
}

// Examples: MySQL refuses SQL that already selects from a subquery; Oracle refuses a pivot or
// unpivot clause but accepts a column named pivot; DBF refuses the spaced upper-case WHERE form
// but accepts "where(". The connection is passed as null because these kinds answer from the SQL
// text.
TEST(OtherDBHelpers, WrappingAsSubquery)
{
    const struct {
        const char* Kind;
        const char* Sql;
        bool CanWrap;
    } cases[] = {
        {"MySQL", "SELECT * FROM (SELECT 1)", false},
        {"MySQL", "select 1", true},
        {"MySQL", "show tables", true},
        {"Oracle", "select * from t pivot (sum(a) for b in (1))", false},
        {"Oracle", "select * from t UNPIVOT (a for b in (c))", false},
        {"Oracle", "select a,pivot from t", true},
        {"DBF", "select * from t WHERE a=1", false},
        {"DBF", "select * from t where(a=1)", true},
        {"Access", "select * from t where a=1", true},
        {"SQL Server", "select * from (select 1) x", true},
        {"ODBC", "anything", true},
        {"PostgreSQL", "select * from (select 1) x", true},
        {"Redshift", "select * from (select 1) x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Helper(c.Kind)->CanWrapAsSubquery(nullptr, c.Sql), c.CanWrap) << c.Kind << " " << c.Sql;
}

// When the lengths summed over the list pass 20000, MySQL rewrites varchar types longer than 250
// as text. For example, 100 × 255 = 25500 turns every entry into text, while 50 × 255 = 12750
// changes nothing.
TEST(OtherDBHelpers, MysqlShortensLongVarcharsWhenTheSumIsLarge)
{
    const TMysqlDBHelper mysql;
    TStringList many(100, "c=varchar(255)");
    mysql.AdjustFieldTypes(many);
    EXPECT_EQ(many, TStringList(100, "c=text"));

    TStringList fifty(50, "c=varchar(255)");
    mysql.AdjustFieldTypes(fifty);
    EXPECT_EQ(fifty, TStringList(50, "c=varchar(255)"));

    // Sum 20250 > 20000: only the types longer than 250 change.
    TStringList mixed = {"a=VARCHAR(20000)", "b=nvarchar(250)", "c=int", "d=varchar(251)"};
    mysql.AdjustFieldTypes(mixed);
    EXPECT_EQ(mixed, (TStringList{"a=text", "b=nvarchar(250)", "c=int", "d=text"}));

    // Exactly 20000: nothing changes.
    TStringList edge = {"a=varchar(19750)", "b=varchar(250)"};
    mysql.AdjustFieldTypes(edge);
    EXPECT_EQ(edge, (TStringList{"a=varchar(19750)", "b=varchar(250)"}));

    // A length that is not a number fails before anything changes.
    TStringList bad = {"a=varchar(30000)", "b=varchar(max)"};
    EXPECT_EQ(ErrorOf([&] { mysql.AdjustFieldTypes(bad); }), "'max' is not a valid integer value");
    EXPECT_EQ(bad, (TStringList{"a=varchar(30000)", "b=varchar(max)"}));
}

// DBF rewrites types only when the destination connection's DBFFormat is dfVisualFoxPro or dfAuto.
// varchar(255) becomes char(254), nvarchar(10) becomes char(10), DateTime becomes date, and
// Integer, Double and float become numeric. BLOB and integer(4) stay as they are.
TEST(OtherDBHelpers, DbfAdjustsTypesForVisualFoxProOnly)
{
    const TDBFDBHelper dbf;
    const TStringList types = {"a=VARCHAR(255)", "b=nvarchar(10)", "c=DateTime", "d=Integer",
                               "e=BLOB",         "f=Double",       "g=float",    "h=integer(4)"};
    const TStringList foxPro = {"a=char(254)", "b=char(10)", "c=date", "d=numeric",
                                "e=BLOB",      "f=numeric",  "g=numeric", "h=integer(4)"};

    TStringList unchanged = types;
    dbf.AdjustFieldTypes(unchanged);
    EXPECT_EQ(unchanged, types) << "no destination connection";

    // The destination is found where the application object registers its
    // factory: TDBGlobalStore.
    TDbConnection destination("DBF");
    TConnectionDBObjects provider(&destination, "DBF", TConnectionDBObjects::ConnectionOnly);
    // The global factory is saved here and restored at the end, so later tests see the value they
    // expect.
    TDBObjectProvider* const savedDest = TDBGlobalStore::DestFactory;
    TDBGlobalStore::DestFactory = &provider;
    const struct {
        const char* Format;
        bool Adjusted;
    } cases[] = {{"dfVisualFoxPro", true}, {"dfAuto", true}, {"dfdBaseIII", false}, {"", false}};
    for (const auto& c : cases) {
        destination.SetSpecificOption("DBFFormat", c.Format);
        TStringList list = types;
        dbf.AdjustFieldTypes(list);
        EXPECT_EQ(list, c.Adjusted ? foxPro : types) << c.Format;
    }
    // A factory without a connection, and none at all, change nothing.
    destination.SetSpecificOption("DBFFormat", "dfVisualFoxPro");
    TConnectionDBObjects empty(nullptr, "DBF", TConnectionDBObjects::ConnectionOnly);
    // Both a provider without a connection and no provider at all must leave the types unchanged,
    // even with the format set to dfVisualFoxPro.
    for (TDBObjectProvider* dest : {static_cast<TDBObjectProvider*>(&empty), static_cast<TDBObjectProvider*>(nullptr)}) {
        TDBGlobalStore::DestFactory = dest;
        TStringList list = types;
        dbf.AdjustFieldTypes(list);
        EXPECT_EQ(list, types);
    }
    TDBGlobalStore::DestFactory = savedDest;
}

namespace {
// A query that answers from a list of rows and records what it was asked.
class TFakeCounterQuery : public TRecordCounterQuery {
public:
    // The test owns the log, so it can still read the calls after the counter has taken ownership
    // of the query.
    struct TLog {
        std::vector<std::string> Calls;
        TDbConnection* Connection = nullptr;
    };
    TFakeCounterQuery(TLog& log, std::vector<std::string> rows, bool fail = false)
        : Log(log), Rows(std::move(rows)), Fail(fail)
    {
    }
    void SetConnection(TDbConnection* connection) override { Log.Connection = connection; }
    void SetSql(const std::string& sql) override { Log.Calls.push_back("sql " + sql); }
    void Open() override
    {
        Log.Calls.push_back("open");
        // Throws after open is logged, so the test can check that close still follows.
        if (Fail)
            throw std::runtime_error("data-access: no such table: sysibm.sysversions");
    }
    // Eof is true only when there are no rows, and GetString always returns the first row for
    // column 0.
    bool Eof() const override { return Rows.empty(); }
    std::string GetString(int index) const override { return index == 0 ? Rows.front() : "?"; }
    void Close() override { Log.Calls.push_back("close"); }

private:
    TLog& Log;
    std::vector<std::string> Rows;
    bool Fail;
};
}

// IsVersion6 is true only for "6.1.0" among these cases; "06", "11.5" and an empty result give
// false. With rows {"9","6"} only the first row is read. GetVersion returns the first row, or ""
// when there is none.
TEST(DB2RecordCounter, ReadsTheVersionOnce)
{
    const struct {
        std::vector<std::string> Rows;
        bool Version6;
    } cases[] = {{{"6.1.0"}, true}, {{"06"}, false}, {{"11.5"}, false}, {{"9", "6"}, false}, {{}, false}};
    for (const auto& c : cases) {
        TFakeCounterQuery::TLog log;
        TDB2RecordCounter counter(std::make_unique<TFakeCounterQuery>(log, c.Rows));
        TDbConnection connection("DB2");
        counter.SetConnection(&connection);
        EXPECT_EQ(log.Connection, &connection);
        EXPECT_EQ(counter.IsVersion6(), c.Version6);
        EXPECT_EQ(counter.GetVersion(), c.Rows.empty() ? "" : c.Rows.front());
        // A second call must not query again: the log must still hold a single set-SQL, open and
        // close sequence.
        counter.IsVersion6();
        const std::vector<std::string> once = {"sql select VERSIONNUMBER from sysibm.sysversions", "open", "close"};
        if (!c.Rows.empty()) {
            EXPECT_EQ(log.Calls, once) << "read once while it lives";
        }
    }

    TFakeCounterQuery::TLog log;
    TDB2RecordCounter failing(std::make_unique<TFakeCounterQuery>(log, std::vector<std::string>{}, true));
    // The error from Open reaches the caller unchanged, and close is still logged after it.
    EXPECT_EQ(ErrorOf([&] { failing.IsVersion6(); }), "data-access: no such table: sysibm.sysversions");
    EXPECT_EQ(log.Calls.back(), "close") << "closed on error too";
}

// The DB2 dialect asks the connection's server; a SQLite file with an
// attached "sysibm" database plays the server here.
TEST_F(TDbFileTest, DB2WrapsUnlessTheServerIsVersion6)
{
    // TDB2DBHelper reads sysibm.sysversions through the given connection. Without that table the
    // database error reaches the caller, and a null connection also raises. With the table, an
    // empty result allows wrapping, version 6010400 refuses it and 11050700 allows it. The answer
    // follows the table's contents from one call to the next on the same helper.
    const TDB2DBHelper db2;
    EXPECT_NE(ErrorOf([&] { db2.CanWrapAsSubquery(&Connection, "select 1"); }).find("no such table"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { db2.CanWrapAsSubquery(nullptr, "select 1"); }), "");

    Run("attach database ':memory:' as sysibm;"
        "create table sysibm.sysversions(VERSIONNUMBER text);");
    EXPECT_TRUE(db2.CanWrapAsSubquery(&Connection, "select 1")) << "no version row";
    Run("insert into sysibm.sysversions values ('6010400')");
    EXPECT_FALSE(db2.CanWrapAsSubquery(&Connection, "select 1"));
    Run("update sysibm.sysversions set VERSIONNUMBER = '11050700'");
    EXPECT_TRUE(db2.CanWrapAsSubquery(&Connection, "select 1"));
}
