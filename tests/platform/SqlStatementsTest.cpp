/*
 * Checks that SplitSqlStatements cuts a script into statements the way SQLite reads them.
 */
#include "platform/sqlite/USqlStatements.h"

#include <gtest/gtest.h>

TEST(SqlStatements, SplitsAsSqliteReads)
{
    using TList = std::vector<std::string>;
    // Each piece keeps its semicolon, blank and comment-only statements vanish, a comment after a
    // semicolon joins the next piece, trigger bodies and literals hide their semicolons, and an
    // unclosed literal stays one piece.
    const struct {
        std::string Sql;
        TList Expected;
    } cases[] = {
        {"", {}},
        {" ; -- nothing\r\n /* here */ ;", {}},
        {"create table a (x);\r\ncreate index i on a (x);", {"create table a (x);", "create index i on a (x);"}},
        {"select 'a;b', \"c;d\", [e;f]; select 2", {"select 'a;b', \"c;d\", [e;f];", "select 2"}},
        {"select 1; -- a; comment\nselect 2;", {"select 1;", "-- a; comment\nselect 2;"}},
        {"create trigger t after insert on a begin select 1; select 2; end; select 3;",
         {"create trigger t after insert on a begin select 1; select 2; end;", "select 3;"}},
        {"select 'open;", {"select 'open;"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitSqlStatements(c.Sql), c.Expected) << c.Sql;
}
