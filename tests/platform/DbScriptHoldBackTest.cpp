/*
 * Checks TDbScript on a file database: with hold-back on, Execute runs the statements before a
 * final row-returning one and leaves that one's text in GetHeldBackSql, and IsSingleStatement
 * counts the statements in a text.
 */
#include "DbTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DbScriptHoldBackTest : public TDbFileTest {};

TEST_F(DbScriptHoldBackTest, LastStatementThatReturnsRowsIsHeldBack)
{
    Run("CREATE TABLE c(x INTEGER)");
    struct TCase {
        const char* Sql;
        const char* Held;
        const char* Rows;  // the table's rows afterwards
    };
    // Table c is shared by the cases in order: the held-back insert of 2 never runs, the insert of
    // 3 runs because it returns no rows, and the next case's delete removes it again.
    const TCase cases[] = {
        {"insert into c values(1); select * from c;", "select * from c;", "1"},
        {"insert into c values(2) returning x", "insert into c values(2) returning x", "1"},
        {"select * from c; insert into c values(3); -- done", "", "1,3"},
        {"delete from c where x = 3;\n  pragma table_info(c) -- last", "pragma table_info(c) -- last", "1"},
        {"/* only a comment */", "", "1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        TDbScript script(&Connection);
        script.SetHoldBackLastQuery(true);
        script.SetSql(c.Sql);
        script.Execute();
        EXPECT_EQ(script.GetHeldBackSql(), c.Held);
        EXPECT_EQ(Scalar("select group_concat(x) from (select x from c order by x)"), c.Rows);
    }
}

TEST_F(DbScriptHoldBackTest, SingleStatement)
{
    struct TCase {
        const char* Sql;
        bool Single;
    };
    const TCase cases[] = {
        {"select 1", true},
        {"select 1; -- comment", true},
        {"select 1; select 2", false},
        {"select * from nosuch; select 2", true},  // the query reports the error
        {"select ';'", true},
    };
    // A semicolon inside a literal or before a trailing comment makes no second statement, and a
    // first statement that fails to prepare still counts as single, leaving its error to the
    // query.
    for (const TCase& c : cases)
        EXPECT_EQ(TDbScript::IsSingleStatement(Connection, c.Sql), c.Single) << c.Sql;
}

}  // namespace
