/*
 * Tests the query wrapper over one prepared SQLite statement. It covers how parameters are found
 * and named from the SQL text, binding by name or position (including blobs and whole files), and
 * reading values and field kinds back. It also checks the error messages, the one-statement rule
 * and the script runner that runs statements in order. Tests share a file-database fixture, and
 * ErrorOf turns a thrown error into its message. The last test needs the program's memory
 * allocator, whose counters show how large values are buffered.
 */
#include "DbTestSupport.h"

#include "core/UNameValueList.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbMemory.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UDbScript.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using DbQueryTest = TDbFileTest;

TEST_F(DbQueryTest, ParametersByNameAndPosition)
{
    // Each SQL text has the parameter names expected per position. A name written again in any
    // case is the same parameter, and ?N takes position N, leaving blank names below it.
    const struct {
        const char* Sql;
        std::vector<const char*> Names;  // per position; "" for a positional one
    } cases[] = {
        {"select ?, ?", {"", ""}},
        {"select ?2, ?1", {"", ""}},
        {"select :a, :b, :A", {"a", "b"}},
        {"select @a, $b, :c", {"a", "b", "c"}},
        {"select :[my col], :\"we\"\"ird\", :[a\"b]", {"my col", "we\"ird", "a\"b"}},
        {"select :[x], :x, :\"X\"", {"x"}},
        {"select ?, :n, ?", {"", "n", ""}},
        {"select ?3, :n", {"", "", "", "n"}},
        {"select ':no' as [:no], 1 as \":no\", 2 as `:no` -- :no\n, /* :no */ :yes", {"yes"}},
        {"select :[name with ]", {"name with "}},
        {"select :été", {"été"}},
    };
    for (const auto& c : cases) {
        TDbQuery query(&Connection);
        query.SetSql(c.Sql);
        // The count is the highest position, so the gap left by ?3 still counts.
        ASSERT_EQ(query.GetParamCount(), static_cast<int>(c.Names.size())) << c.Sql;
        for (size_t i = 0; i < c.Names.size(); ++i)
            EXPECT_EQ(query.GetParamName(static_cast<int>(i) + 1), c.Names[i]) << c.Sql;
    }

    TDbQuery query(&Connection);
    // In ":[a]]b]" the first ']' ends the name, so the rest of the SQL does not parse.
    query.SetSql("select :[my col] || '-' || :[a]]b] || '-' || ? || ':[lit]'");
    EXPECT_NE(ErrorOf([&] { query.Prepare(); }).find("data-access"), std::string::npos)
        << "a \"]\" ends a bracketed name";
    query.SetSql("select :[my col] || '-' || :\"a]b\" || '-' || ? || ':[lit]'");
    // Bound by name in another case than the one written.
    query.BindText("MY COL", "one");
    query.BindText("a]b", "two");
    // Position 3 is the plain '?', after the two named parameters.
    query.BindInt64(3, 3);
    query.Open();
    // The quoted ':[lit]' is no parameter and comes out as written.
    EXPECT_EQ(query.GetString(0), "one-two-3:[lit]");
    // FindParam gives 0 for an unknown name, while binding to that name raises.
    EXPECT_EQ(query.FindParam("nothing"), 0);
    EXPECT_NE(ErrorOf([&] { query.BindText("nothing", "x"); }).find("data-access: no parameter \"nothing\""),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { query.BindText(4, "x"); }).find("data-access: no parameter number 4"),
              std::string::npos);
}

// A "$" inside a name is part of the name, as SQLite reads it; SQLite's own
// parameter forms with "::" and "(...)" are one parameter each.
TEST_F(DbQueryTest, DollarInsideANameIsNoParameter)
{
    // The '$' inside the column name must not be taken for a parameter, in either the create or
    // the insert.
    for (const char* sql : {"create table p(price$usd integer)", "insert into p values (7)"}) {
        TDbQuery query(&Connection);
        query.SetSql(sql);
        EXPECT_EQ(query.GetParamCount(), 0) << sql;
        query.Execute();
    }
    TDbQuery query(&Connection);
    query.SetSql("select price$usd, 1 as a$b from p");
    EXPECT_EQ(query.GetParamCount(), 0);
    query.Open();
    EXPECT_EQ(query.GetFieldName(0), "price$usd");
    EXPECT_EQ(query.GetFieldName(1), "a$b");
    EXPECT_EQ(query.GetString(0), "7");

    // "$a::b(c)" appears twice but is one parameter, so there are three in all and its value shows
    // twice.
    query.SetSql("select $a::b(c) || :x$y || @z$ || $a::b(c)");
    ASSERT_EQ(query.GetParamCount(), 3);
    EXPECT_EQ(query.GetParamName(1), "a::b(c)");
    EXPECT_EQ(query.GetParamName(2), "x$y");
    EXPECT_EQ(query.GetParamName(3), "z$");
    query.BindText("a::b(c)", "1");
    query.BindText("x$y", "2");
    query.BindText("z$", "3");
    query.Open();
    EXPECT_EQ(query.GetString(0), "1231");
}

// A parameter number beyond the connection's limit is refused before a
// name is made for each number below it, with a message naming both.
TEST_F(DbQueryTest, ParameterNumbersAboveTheConnectionsLimitAreRefused)
{
    // A new value of -1 only reads the current limit.
    const int limit = sqlite3_limit(Connection.GetHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    const std::string tooHigh = std::to_string(limit + 1);
    // Numbers above the limit are refused with the wrapper's message, and leading zeros are
    // dropped in it. Numbers in literals, brackets and comments are ignored. ?0 falls through to
    // SQLite's own range message.
    const struct {
        std::string Sql;
        std::string Error;  // empty: accepted
    } cases[] = {
        {"select ?999999", "data-access: the parameter ?999999 is above the limit of " + std::to_string(limit) +
                               " parameters of a statement on this connection"},
        {"select ?99999999999999999999", "the parameter ?99999999999999999999 is above the limit"},
        {"select ?" + tooHigh, "the parameter ?" + tooHigh + " is above the limit"},
        {"select ?0000" + tooHigh, "the parameter ?" + tooHigh + " is above the limit"},
        {"select ?" + std::to_string(limit), ""},
        {"select '?999999' as [?999999] -- ?999999", ""},
        {"select ?0", "?1 and ?" + std::to_string(limit)},  // SQLite's own message
    };
    for (const auto& c : cases) {
        TDbQuery query(&Connection);
        query.SetSql(c.Sql);
        const std::string error = ErrorOf([&] { query.Prepare(); });
        if (c.Error.empty()) {
            EXPECT_EQ(error, "") << c.Sql;
        } else {
            EXPECT_NE(error.find(c.Error), std::string::npos) << c.Sql << ": " << error;
        }
    }
    // The limit is the connection's own.
    sqlite3_limit(Connection.GetHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, 10);
    // The limit was lowered to 10 on this handle, so ?10 passes and ?11 fails.
    TDbQuery query(&Connection);
    query.SetSql("select ?10");
    EXPECT_EQ(ErrorOf([&] { query.Prepare(); }), "");
    query.SetSql("select ?11");
    EXPECT_NE(ErrorOf([&] { query.Prepare(); }).find("the parameter ?11 is above the limit of 10 parameters"),
              std::string::npos);
    // Puts back the limit read at the start, so later queries on the fixture's connection see it.
    sqlite3_limit(Connection.GetHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, limit);
}

TEST_F(DbQueryTest, ParameterNamedAfterAnyColumn)
{
    const std::vector<std::string> names = {"plain", "with blank", "[br]", "a]b", "q\"uote", "semi;colon", "it's"};
    for (const std::string& name : names) {
        std::string quoted;
        // Names without brackets are bracketed; others are double-quoted with inner quotes
        // doubled. Each way, the quoted form reads back as the bare name.
        if (name.find_first_of("[]") == std::string::npos) {
            quoted = "[" + name + "]";
        } else {
            quoted = "\"";
            for (char c : name)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted += "\"";
        }
        Run("drop table if exists t; create table t(" + quoted + " text)");
        TDbQuery insert(&Connection);
        // The parameter is written as ':' before the quoted name and bound by the bare name.
        insert.SetSql("insert into t (" + quoted + ") values (:" + quoted + ")");
        insert.BindText(name, "v-" + name);
        EXPECT_EQ(insert.Execute(), 1) << name;
        TDbQuery select(&Connection);
        select.SetSql("select " + quoted + " from t where " + quoted + " = :" + quoted);
        select.BindText(name, "v-" + name);
        select.Open();
        ASSERT_FALSE(select.Eof()) << name;
        // The field name is the column's unquoted name.
        EXPECT_EQ(select.GetFieldName(0), name);
        EXPECT_EQ(select.GetString(0), "v-" + name);
    }
}

TEST_F(DbQueryTest, ValuesRoundTrip)
{
    Run("create table v(id integer primary key, i integer, r real, t text, b blob)");
    TDbQuery insert(&Connection);
    insert.SetSql("insert into v (i, r, t, b) values (:i, :r, :t, :b)");
    // Four bytes with a NUL inside and 0xFF, to show blobs keep their length and every byte.
    const std::string bytes("a\0b\xff", 4);
    // -(2^53 + 1), a value a double could not hold exactly.
    insert.BindInt64("i", -9007199254740993LL);
    insert.BindDouble("r", 2.5);
    insert.BindText("t", "käse");
    insert.BindBlob("b", bytes.data(), bytes.size());
    EXPECT_EQ(insert.Execute(), 1);
    // ClearParams sets every parameter to NULL, so the second row is all NULL.
    insert.ClearParams();  // all NULL
    EXPECT_EQ(insert.Execute(), 1);
    insert.BindText("t", "");
    // A null pointer with size 0 still binds an empty blob, not NULL, as typeof shows below.
    insert.BindBlob("b", nullptr, 0);
    EXPECT_EQ(insert.Execute(), 1);

    TDbQuery query(&Connection);
    query.SetSql("select i, r, t, b, typeof(t), typeof(b) from v order by id");
    query.Open();
    EXPECT_EQ(query.GetInt64(0), -9007199254740993LL);
    EXPECT_EQ(query.GetDouble(1), 2.5);
    EXPECT_EQ(query.GetString(2), "käse");
    const TDbBlobView blob = query.GetBlob(3);
    ASSERT_EQ(blob.Size, 4u);
    EXPECT_EQ(std::memcmp(blob.Data, bytes.data(), 4), 0);
    EXPECT_EQ(query.GetStorageClass(3), SQLITE_BLOB);
    query.Next();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(query.IsNull(i)) << i;
    // GetString of a NULL gives empty text.
    EXPECT_EQ(query.GetString(2), "");
    query.Next();
    EXPECT_EQ(query.GetString(4), "text");
    EXPECT_EQ(query.GetString(5), "blob") << "an empty blob is not NULL";
    EXPECT_EQ(query.GetBlob(3).Size, 0u);
    query.Next();
    EXPECT_TRUE(query.Eof());
    // Once past the last row, reading a value raises.
    EXPECT_NE(ErrorOf([&] { query.GetInt64(0); }).find("data-access: the query has no current row"),
              std::string::npos);
    query.Next();  // past the end: nothing happens
    EXPECT_TRUE(query.Eof());
}

TEST_F(DbQueryTest, LargeObjectsFromBuffersAndFilesWithoutCopies)
{
    Run("create table f(name text, data blob)");
    // 50 MiB of zeros with every 4093rd byte set from its position, so a shifted or cut copy would
    // differ.
    std::string big(50u * 1024 * 1024, '\0');
    for (size_t i = 0; i < big.size(); i += 4093)
        big[i] = static_cast<char>(i / 4093);
    const std::string bigFile = Dir.File("big.bin");
    const std::string emptyFile = Dir.File("empty.bin");
    const std::string textFile = Dir.File("note.txt");
    WriteWholeFile(bigFile, big);
    WriteWholeFile(emptyFile, "");
    WriteWholeFile(textFile, "hello");

    TDbQuery insert(&Connection);
    insert.SetSql("insert into f values (:name, :data)");
    // ParamIndex gives a named parameter's position, used to bind by number below.
    const int data = insert.ParamIndex("data");
    insert.BindText("name", "static");
    // Binds the buffer without copying it; big outlives the Execute that reads it.
    insert.BindBlobStatic(data, big.data(), big.size());
    insert.Execute();
    // One prepared statement, executed again per file with new parameters.
    for (const std::string& file : {bigFile, emptyFile}) {
        insert.BindText("name", file);
        // Each file's bytes replace the previous binding at the same position, on the one prepared
        // statement.
        insert.BindFile(data, file);
        EXPECT_EQ(insert.Execute(), 1);
    }
    insert.BindText("name", "text");
    // The true flag stores the file as text, as typeof shows for the last row.
    insert.BindFile("data", textFile, true);
    insert.Execute();
    EXPECT_NE(ErrorOf([&] { insert.BindFile(data, Dir.File("none.bin")); })
                  .find("data-access: cannot read the file \"" + Dir.File("none.bin") + "\""),
              std::string::npos);
    // A directory is refused as not a regular file.
    EXPECT_NE(ErrorOf([&] { insert.BindFile(data, Dir.Path()); }).find("not a regular file"), std::string::npos);

    TDbQuery query(&Connection);
    query.SetSql("select name, data, typeof(data) from f order by rowid");
    query.Open();
    // The first two rows, from the buffer and from the big file, must match it byte for byte.
    for (int row = 0; row < 2; ++row) {
        const TDbBlobView view = query.GetBlob(1);
        ASSERT_EQ(view.Size, big.size()) << row;
        EXPECT_EQ(std::memcmp(view.Data, big.data(), big.size()), 0) << row;
        query.Next();
    }
    // The empty file gives an empty value of type blob.
    EXPECT_EQ(query.GetBlob(1).Size, 0u);
    EXPECT_EQ(query.GetString(2), "blob");
    query.Next();
    EXPECT_EQ(query.GetString(1), "hello");
    EXPECT_EQ(query.GetString(2), "text");
}

TEST_F(DbQueryTest, ColumnsDeclaredTypesAndKinds)
{
    // The declared types cover each kind the query maps, and e has no type and holds text.
    Run("create table k(a integer, b varchar(20), c text, d blob, e, f decimal(10,2), g datetime);"
        "insert into k values (1, 'x', 'y', x'00', 'untyped', 1.5, '2024-01-01')");
    TDbQuery query(&Connection);
    query.SetSql("select a, b, c, d, e, f, g, a + 1 as n, 'lit' as s, null as z, x'01' as bl, 1.5 as fl from k");
    // Before a row is read, the kind comes from the declared type alone; a table column without
    // one is blob and an expression is string. With a row, untyped columns take the kind of the
    // stored value, and UseUnicode makes string and memo kinds wide.
    const struct {
        const char* Name;
        const char* Declared;
        TFieldType Kind;          // before a row is read
        TFieldType OpenKind;      // with the first row
        TFieldType UnicodeKind;   // with the first row and "UseUnicode"
    } cases[] = {
        {"a", "integer", ftLargeint, ftLargeint, ftLargeint},
        {"b", "varchar(20)", ftString, ftString, ftWideString},
        {"c", "text", ftMemo, ftMemo, ftWideMemo},
        {"d", "blob", ftBlob, ftBlob, ftBlob},
        {"e", "", ftBlob, ftString, ftWideString},
        {"f", "decimal(10,2)", ftBCD, ftBCD, ftBCD},
        {"g", "datetime", ftDateTime, ftDateTime, ftDateTime},
        {"n", "", ftString, ftLargeint, ftLargeint},
        {"s", "", ftString, ftString, ftWideString},
        {"z", "", ftString, ftString, ftWideString},
        {"bl", "", ftString, ftBlob, ftBlob},
        {"fl", "", ftString, ftFloat, ftFloat},
    };
    ASSERT_EQ(query.GetFieldCount(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < query.GetFieldCount(); ++i) {
        EXPECT_EQ(query.GetFieldName(i), cases[i].Name);
        // Declared types are compared without regard to case.
        EXPECT_TRUE(SameText(query.GetDeclaredType(i), cases[i].Declared)) << query.GetDeclaredType(i);
        EXPECT_EQ(query.GetFieldType(i), cases[i].Kind) << cases[i].Name;
        EXPECT_EQ(query.FindField(cases[i].Name), i);
    }
    query.Open();
    for (int i = 0; i < query.GetFieldCount(); ++i)
        EXPECT_EQ(query.GetFieldType(i), cases[i].OpenKind) << cases[i].Name;
    query.Close();
    // The option is set between Close and Open, and the kinds read after the new Open change.
    Connection.SetSpecificOption("UseUnicode", "True");
    query.Open();
    for (int i = 0; i < query.GetFieldCount(); ++i)
        EXPECT_EQ(query.GetFieldType(i), cases[i].UnicodeKind) << cases[i].Name;
    // Field lookup ignores case. FindField gives -1 where FieldIndex raises.
    EXPECT_EQ(query.FindField("B"), 1);
    EXPECT_EQ(query.FindField("nothing"), -1);
    EXPECT_NE(ErrorOf([&] { query.FieldIndex("nothing"); }).find("data-access: field \"nothing\" not found"),
              std::string::npos);
    // An index out of range raises.
    EXPECT_NE(ErrorOf([&] { query.GetFieldName(99); }).find("data-access"), std::string::npos);
}

TEST_F(DbQueryTest, ErrorsCarryTheMarkerAndSqliteMessage)
{
    Run("create table u(id integer primary key, v text not null)");
    // Each message must start with the marker and SQLite's own text, checked as a prefix. SQL with
    // two statements or none is refused by the wrapper before it runs.
    const struct {
        const char* Sql;
        const char* Expected;
    } cases[] = {
        {"selec 1", "data-access: near \"selec\": syntax error"},
        {"select * from nosuch", "data-access: no such table: nosuch"},
        {"select nosuch from u", "data-access: no such column: nosuch"},
        {"insert into u(v) values (null)", "data-access: NOT NULL constraint failed: u.v"},
        {"select 1; drop table u", "data-access: the SQL text holds more than one statement"},
        {"  -- only a comment", "data-access: the SQL text holds no statement"},
    };
    for (const auto& c : cases) {
        TDbQuery query(&Connection);
        query.SetSql(c.Sql);
        const std::string message = ErrorOf([&] { query.Execute(); });
        EXPECT_EQ(message.rfind(c.Expected, 0), 0u) << message;
    }
    // The refused "drop table u" never ran, so u still exists.
    EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 'u'"), "1");

    TDbQuery query(&Connection);
    // Comments and empty statements after the single statement are allowed. A select changes no
    // rows, so Execute gives 0.
    query.SetSql("select 1; -- a comment after the statement\n ; ");
    EXPECT_EQ(query.Execute(), 0);
    query.SetSql("insert into u(id, v) values (1, 'a')");
    EXPECT_EQ(query.Execute(), 1);
    // Running the same insert again breaks the primary key.
    EXPECT_NE(ErrorOf([&] { query.Execute(); }).find("UNIQUE constraint failed: u.id"), std::string::npos);
    // The statement stays usable after its error.
    query.SetSql("update u set v = :v");
    query.BindText("v", "b");
    EXPECT_EQ(query.Execute(), 1);
    // A query made on a connection reports that connection back.
    EXPECT_TRUE(TDbQuery(&Connection).GetConnection() == &Connection);
}

TEST_F(DbQueryTest, ReadOnlyTestAndRebindWhileOpen)
{
    Run("create table r(x); insert into r values (1), (2), (3)");
    TDbQuery query(&Connection);
    query.SetSql("select x from r where x >= ? order by x");
    EXPECT_TRUE(query.IsReadOnly());
    query.BindInt64(1, 2);
    query.Open();
    EXPECT_EQ(query.GetInt64(0), 2);
    query.BindInt64(1, 3);  // rebinding ends the open run
    EXPECT_TRUE(query.Eof());
    query.Open();
    EXPECT_EQ(query.GetInt64(0), 3);
    query.Next();
    EXPECT_TRUE(query.Eof());
    // New SQL replaces the statement, and the read-only test follows it.
    query.SetSql("delete from r");
    EXPECT_FALSE(query.IsReadOnly());
    EXPECT_EQ(query.Execute(), 3);
}

TEST_F(DbQueryTest, ScriptStopsAtTheFirstError)
{
    Run("create table s(x)");
    TDbScript script(&Connection);
    // The second statement fails, so the third never runs and only the first counts.
    script.SetSql("insert into s values (1);\n insert into nosuch values (2);\n insert into s values (3);");
    const std::string message = ErrorOf([&] { script.Execute(); });
    EXPECT_EQ(message, "data-access: no such table: nosuch");
    EXPECT_EQ(script.GetStatementCount(), 1);
    EXPECT_EQ(Scalar("select group_concat(x) from s"), "1");

    script.SetSql("insert into s values (4); select x from s order by x; -- done\n pragma user_version;  ");
    script.Execute();
    EXPECT_EQ(script.GetStatementCount(), 3);
    // GetLastRowsSql holds the last statement that gave rows, as its own trimmed text without the
    // comment before it.
    EXPECT_EQ(script.GetLastRowsSql(), "pragma user_version;");
    // Only a comment and empty statements: nothing runs and the last-rows text is cleared.
    script.SetSql("/* nothing */ ;; ");
    script.Execute();
    EXPECT_EQ(script.GetStatementCount(), 0);
    EXPECT_EQ(script.GetLastRowsSql(), "");
    // The length keeps the NUL and the text after it in the string. Only row 5 is added, so the
    // script ends at the NUL.
    script.SetSql(std::string("insert into s values (5);\0insert into s values (6);", 50));
    script.Execute();
    EXPECT_EQ(Scalar("select group_concat(x) from s"), "1,4,5");
    script.SetSql("select 1 from");
    // A statement cut short gives SQLite's incomplete-input message.
    EXPECT_EQ(ErrorOf([&] { script.Execute(); }), "data-access: incomplete input");
    // A script made without a connection raises on Execute.
    TDbScript unbound;
    EXPECT_NE(ErrorOf([&] { unbound.Execute(); }).find("data-access"), std::string::npos);
}

// Large values on overflow pages are read into one reused buffer, row after
// row, and the buffer is given back when the query closes.
TEST_F(DbQueryTest, LargeValuesOfSuccessiveRowsShareOneBuffer)
{
    if (!InstallDbMemoryAllocator())
        GTEST_SKIP() << "SQLite was started before the program's allocator could be installed";
    Run("create table t(id integer primary key, data blob);"
        "insert into t(data) values (zeroblob(3000000)), (randomblob(3000000)), (zeroblob(2900000)), "
        "(zeroblob(10));");
    TDbQuery query(&Connection);
    query.SetSql("select data from t order by id");
    // Large allocations are counted from here, so the setup above is not included.
    const long long before = DbMemoryLargeAllocations();
    query.Open();
    std::vector<size_t> sizes;
    // Three values of a few megabytes and one tiny one, read row by row.
    for (; !query.Eof(); query.Next())
        sizes.push_back(query.GetBlob(0).Size);
    EXPECT_EQ(sizes, (std::vector<size_t>{3000000, 3000000, 2900000, 10}));
    // One large allocation covers the three big rows: the second and third fit the buffer made for
    // the first.
    EXPECT_EQ(DbMemoryLargeAllocations() - before, 1);
    query.Close();
    // Nothing stays in the allocator's cache after Close.
    EXPECT_EQ(DbMemoryCacheSize(), 0);
}
