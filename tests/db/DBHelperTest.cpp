/*
 * Checks the SQL dialect helpers: SQLite's name quoting and upsert text, and the base class's
 * neutral answers as seen through a subclass that only names itself and can switch date support
 * on. Both helpers go through one loop over base pointers to show which answers SQLite keeps from
 * the base. The factory is checked for picking a helper by exact kind name.
 */
#include "DbTestSupport.h"

#include "db/UDBHelper.h"
#include "db/UDBHelperFactory.h"
#include "db/USqliteDBHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {
// The neutral dialect of the base, as a kind that overrides nothing.
class TPlainDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TPlainDBHelper"; }
    bool SupportsStringToDate() const override { return Supports; }
    // Switchable so a test can make the base claim date support and reach GetStringToDateFunction,
    // which then throws.
    bool Supports = false;
};
}

TEST(SqliteDBHelper, QuotesNamesSafely)
{
    const TSqliteDBHelper helper;
    // Names go in square brackets as they are, with spaces, quotes and semicolons included. A name
    // holding either bracket is put in double quotes instead, with inner double quotes doubled, so
    // a "]" in the name does not end the quoted name.
    const struct {
        const char* Name;
        const char* Quoted;
    } cases[] = {
        {"Order", "[Order]"},
        {"", "[]"},
        {" x ", "[ x ]"},
        {"my table", "[my table]"},
        {"it's", "[it's]"},
        {"semi;colon", "[semi;colon]"},
        {"q\"uote", "[q\"uote]"},
        // A bracket inside the name: double quotes, inner ones doubled.
        {"[Order]", "\"[Order]\""},
        {"a[b", "\"a[b\""},
        {"a]b", "\"a]b\""},
        {"x]; drop table t; --", "\"x]; drop table t; --\""},
        {"a\"]b", "\"a\"\"]b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helper.QuoteName(c.Name), c.Quoted) << c.Name;
}

TEST(SqliteDBHelper, DialectTexts)
{
    const TSqliteDBHelper sqlite;
    const TPlainDBHelper base;
    // SQLite drops the schema and keeps the spaces inside the brackets. The base joins a trimmed
    // schema and table with a dot, leaves out a blank schema, and returns names unquoted.
    EXPECT_EQ(sqlite.QuoteTableName("main", "  t1 "), "[  t1 ]");
    EXPECT_EQ(sqlite.QuoteTableName("", "my table"), "[my table]");
    EXPECT_EQ(base.QuoteTableName("dbo", "t"), "dbo.t");
    EXPECT_EQ(base.QuoteTableName("   ", "t"), "t");
    EXPECT_EQ(base.QuoteTableName("\t s \n", " t "), "s.t");
    EXPECT_EQ(base.QuoteName("x y"), "x y");

    // These answers are the same for both helpers: single quotes are doubled, parameters are a
    // colon plus the name, no date functions are offered, and field types are left untouched.
    for (const TDBHelper* helper : {static_cast<const TDBHelper*>(&sqlite), static_cast<const TDBHelper*>(&base)}) {
        EXPECT_EQ(helper->EscapeString("it's"), "it''s");
        EXPECT_EQ(helper->EscapeString("''"), "''''");
        EXPECT_EQ(helper->EscapeString("plain"), "plain");
        EXPECT_TRUE(helper->DialectFlagA());
        EXPECT_EQ(helper->DialectCount(), 1000);
        EXPECT_EQ(helper->GetValueParamRef("id", "INTEGER"), ":id");
        EXPECT_EQ(helper->GetKeyParamRef("name", ""), ":name");
        EXPECT_EQ(helper->GetCurrentDateExpr(), "");
        EXPECT_FALSE(helper->SupportsStringToDate());
        EXPECT_EQ(helper->GetStringToDateFunction(ftDateTime), "");
        EXPECT_EQ(helper->GetSelectNowSql(), "");
        EXPECT_EQ(helper->GetBlobTypeName(), "BLOB");
        EXPECT_EQ(helper->GetClobTypeName(), "CLOB");
        EXPECT_EQ(helper->GetNClobTypeName(), "CLOB");
        EXPECT_FALSE(helper->DialectFlagB());
        EXPECT_TRUE(helper->CanWrapAsSubquery(nullptr, "select 1"));
        EXPECT_FALSE(helper->DialectFlagC());
        EXPECT_FALSE(helper->DialectFlagD());
        EXPECT_FALSE(helper->DialectFlagE());
        TStringList types = {"a=int"};
        helper->AdjustFieldTypes(types);
        EXPECT_EQ(types, TStringList{"a=int"});
    }
    // SQLite quotes the column and ignores the format, while the base returns the bare name.
    EXPECT_EQ(sqlite.GetDateToCharExpr("d", "yyyy"), "[d]");
    EXPECT_EQ(sqlite.GetNumberToCharExpr("n", "0.00"), "[n]");
    EXPECT_EQ(base.GetDateToCharExpr("d", "yyyy"), "d");

    // The limit clause is appended to whatever text is given, for any count including zero and
    // negatives; the base returns the query unchanged.
    EXPECT_EQ(sqlite.AddRowLimit("select * from [t]", 10), "select * from [t] limit 10");
    EXPECT_EQ(sqlite.AddRowLimit("select * from [t]", 0), "select * from [t] limit 0");
    EXPECT_EQ(sqlite.AddRowLimit("select 1 limit 2", -1), "select 1 limit 2 limit -1");
    EXPECT_EQ(base.AddRowLimit("select 1", 5), "select 1");
}

TEST(SqliteDBHelper, UpsertTexts)
{
    const TSqliteDBHelper helper;
    // The upsert is INSERT OR REPLACE with the table bracketed as given, spaces kept, and each
    // field quoted by QuoteName. Values go in verbatim, and the key field does not appear in the
    // text.
    const struct {
        TStringList Fields;
        TStringList Values;
        const char* Expected;
    } cases[] = {
        {{"id", "name"}, {":id", ":name"}, "INSERT OR REPLACE INTO [ t ] ([id],[name])\r\nVALUES (:id,:name)"},
        {{"id"}, {":id"}, "INSERT OR REPLACE INTO [ t ] ([id])\r\nVALUES (:id)"},
        {{}, {}, "INSERT OR REPLACE INTO [ t ] ()\r\nVALUES ()"},
        {{"a]b"}, {"'x'"}, "INSERT OR REPLACE INTO [ t ] (\"a]b\")\r\nVALUES ('x')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helper.GetUpsertSql("main", " t ", "id", c.Fields, c.Values), c.Expected);
}

TEST(DBHelper, BaseWithoutUpsertOrDateFunctionRaises)
{
    // The base has no upsert text and no date conversion, so asking for either throws with a
    // message naming the subclass and the method.
    TPlainDBHelper base;
    EXPECT_EQ(ErrorOf([&] { base.GetUpsertSql("", "t", "id", {}, {}); }),
              "Class: TPlainDBHelper Should implement GetUpsertSql");
    base.Supports = true;
    EXPECT_EQ(ErrorOf([&] { base.GetStringToDateFunction(ftDate); }),
              "Class: TPlainDBHelper Should implement GetStringToDateFunction");
}

TEST(DBHelper, FactoryKnowsTheSqliteKindExactly)
{
    // The kind name must match exactly, case included; an unknown or empty kind gives null rather
    // than throwing.
    const auto helper = CreateDBHelper("SQLite");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->ClassName(), "TSqliteDBHelper");
    EXPECT_EQ(CreateDBHelper("sqlite"), nullptr);
    EXPECT_EQ(CreateDBHelper(""), nullptr);
}
