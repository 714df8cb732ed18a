// The key of a result, by SQLite's own rules for its tables.
#include "DbTestSupport.h"

#include "db/USqlResultKey.h"
#include "db/USqlResultShape.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a database file and a Connection from TDbFileTest; Run executes the given
// statements on that connection.
class SqlResultKeyTest : public TDbFileTest {};

TEST_F(SqlResultKeyTest, TheRowidOrThePrimaryKeyAsSqliteKnowsThem)
{
    // One table declaration and the result columns selected from it, with the key that
    // FindResultKey should report for them.
    struct TCase {
        const char* Table;
        std::vector<const char*> Columns;  // of the result, all from table k
        // Index in the result of the column that reaches the table's rowid, or -1 when no selected
        // column does.
        int RowidField;
        // Result indexes of the primary key's columns, in key order: for PRIMARY KEY(a, b)
        // selected as {"b", "v", "a"}, a is field 2 and b is field 0, so {2, 0}.
        std::vector<int> KeyFields;
        bool HasRowid;
        // Name by which the row's rowid is reached in SQL; empty for a WITHOUT ROWID table, and
        // the quoted column when rowid, oid and _rowid_ are all columns.
        const char* TableRowid;
        // Text expected inside ReadOnlyReason; empty means the result is writable.
        const char* Reason;
        // Appended after the closing parenthesis of CREATE TABLE, as for WITHOUT ROWID.
        const char* Options = "";
        // Checked only when not empty.
        std::vector<const char*> Collations = {};
    };
    const TCase cases[] = {
        {"id INTEGER PRIMARY KEY, v", {"v", "id"}, 1, {}, true, "rowid", ""},
        {"id integer primary key asc, v", {"id", "v"}, 0, {}, true, "rowid", ""},
        // Not the rowid: DESC in the column, or a type other than INTEGER.
        {"id INTEGER PRIMARY KEY DESC, v", {"id", "v"}, -1, {0}, true, "rowid", ""},
        {"id INT PRIMARY KEY, v", {"id", "v"}, -1, {0}, true, "rowid", ""},
        // DESC in the table's constraint still makes the alias.
        {"id INTEGER, v, PRIMARY KEY(id DESC)", {"id", "v"}, 0, {}, true, "rowid", ""},
        {"a INTEGER, b TEXT, v, PRIMARY KEY(a, b)", {"b", "v", "a"}, -1, {2, 0}, true, "rowid", ""},
        {"k INTEGER PRIMARY KEY, v", {"k", "v"}, -1, {0}, false, "", "", " WITHOUT ROWID"},
        {"v", {"rowid", "v"}, 0, {}, true, "rowid", ""},
        // A column named rowid hides the rowid: another name reaches it.
        {"rowid TEXT, v", {"rowid", "v"}, -1, {}, true, "_rowid_", "neither the rowid nor the primary key"},
        // All three names are columns: the column that aliases the rowid.
        {"rowid, oid, _rowid_, k INTEGER PRIMARY KEY", {"k", "rowid"}, 0, {}, true, "\"k\"", ""},
        // A key is compared under its index's collation and BINARY.
        {"id TEXT COLLATE NOCASE, v, PRIMARY KEY(id COLLATE BINARY)", {"id", "v"}, -1, {0}, true, "rowid", "",
         "", {"BINARY"}},
        {"id TEXT PRIMARY KEY COLLATE NOCASE, v", {"id", "v"}, -1, {0}, true, "rowid", "", "", {"NOCASE"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        // Dropping first gives each case a fresh table k, since every case reuses that name.
        Run(std::string("DROP TABLE IF EXISTS k; CREATE TABLE k(") + c.Table + ")" + c.Options + ";");
        std::vector<TSqlResultOrigin> origins;
        std::string sql;
        for (const char* column : c.Columns) {
            // Each result column is said to come from schema main, table k, under its own name.
            origins.push_back({"main", "k", column});
            // For {"v", "id"} this builds "select v, id", so the select's columns follow the same
            // order as the origins.
            sql += (sql.empty() ? "select " : ", ") + std::string(column);
        }
        const TSqlResultKey key = FindResultKey(Connection, sql + " from k", origins);
        EXPECT_EQ(key.RowidField, c.RowidField);
        EXPECT_EQ(key.KeyFields, c.KeyFields);
        EXPECT_EQ(key.HasRowid, c.HasRowid);
        EXPECT_EQ(key.TableRowid, c.TableRowid);
        // find of an empty string returns 0, so this check passes for every case with an empty
        // Reason; the next check makes an empty Reason require an empty ReadOnlyReason.
        EXPECT_NE(key.ReadOnlyReason.find(c.Reason), std::string::npos) << key.ReadOnlyReason;
        EXPECT_EQ(key.ReadOnlyReason.empty(), std::string(c.Reason).empty());
        // Only cases that list collations compare KeyCollations.
        if (!c.Collations.empty()) {
            EXPECT_EQ(key.KeyCollations, std::vector<std::string>(c.Collations.begin(), c.Collations.end()));
        }
    }
    // Columns of two tables, or of none.
    EXPECT_NE(FindResultKey(Connection, "", {{"main", "k", "v"}, {"main", "j", "v"}}).ReadOnlyReason.find("more than one"),
              std::string::npos);
    // An origin with empty schema, table and column stands for an expression column, which has no
    // table.
    EXPECT_NE(FindResultKey(Connection, "", {{"", "", ""}}).ReadOnlyReason.find("does not come from a table"),
              std::string::npos);
}

// Rows that are not rows of one table, and statements whose subqueries or
// words only look like such.
TEST_F(SqlResultKeyTest, OnlyARowOfOneTableIsARowToWrite)
{
    // Each view carries one shape: uv a compound, vg a grouping, vd DISTINCT, vw a window
    // function, and va a plain filtered select that still yields rows of t.
    Run("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, data BLOB);"
        "CREATE TABLE t2(id INTEGER PRIMARY KEY, name TEXT, data BLOB);"
        "CREATE INDEX t_name ON t(name);"
        "CREATE VIEW uv AS SELECT id, data FROM t UNION ALL SELECT id, data FROM t2;"
        "CREATE VIEW vg AS SELECT max(id) AS id, name, data FROM t GROUP BY name;"
        "CREATE VIEW vd AS SELECT DISTINCT name, data FROM t;"
        "CREATE VIEW vw AS SELECT id, data, row_number() OVER () AS n FROM t;"
        "CREATE VIEW va AS SELECT id, data FROM t WHERE id > 0;");
    // Statements whose subqueries, CTEs, operators, aliases or comments merely contain words such
    // as union, group or distinct must not be mistaken for that shape.
    const struct {
        const char* Sql;
        const char* Problem;  // empty: rows of one table
    } cases[] = {
        {"select id, data from t", ""},
        {"select * from va", ""},
        {"select id, data from t where id in (select id from t2 union select 5)", ""},
        {"select id, data from t where id = (select max(id) from t2)", ""},
        {"select id, data from t a where exists (select 1 from t2 where t2.name = a.name group by t2.name)", ""},
        {"select id, data from t where name is distinct from 'x' and name is not distinct from name", ""},
        {"select id, min(id, 5) as m, data from t", ""},
        {"with c as (select id, data from t) select * from c", ""},
        {"select 'union' as \"group\", id, data from t -- union\n", ""},
        {"select * from uv", "compound"},
        {"select id, data from t union all select id, data from t2", "compound"},
        {"select id, data from t except select id, data from t2", "compound"},
        {"select id, data from t union all select id, data from t2 order by 1", "compound"},
        {"with c as (select id, data from t union all select id, data from t2) select * from c", "compound"},
        {"select distinct id, data from t", "DISTINCT"},
        {"select * from vd", "view or subquery"},
        {"select id, data from t group by name", "grouped"},
        {"select id, data from t group by id", "grouped"},
        {"select * from vg", "view or subquery"},
        {"select max(id) as id, data from t", "aggregate"},
        {"select id, coalesce(max(data), x'') as data from t", "aggregate"},
        {"select id, data, count(*) filter (where id > 2) from t", "aggregate"},
        {"select id, data, row_number() over () from t", "window"},
        {"select * from vw", "view or subquery"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        // ResultShapeProblem returns an empty string for a result whose rows are rows of one
        // table, else text naming the problem.
        const std::string problem = ResultShapeProblem(Connection, c.Sql);
        // An empty C string has 0 as its first character, so this selects the cases expected to
        // pass.
        if (*c.Problem == 0)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.Problem), std::string::npos) << problem;
    }
}

}  // namespace
