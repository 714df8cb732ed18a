// The key of a result, by SQLite's own rules for its tables.
#include "DbTestSupport.h"

#include "db/USqlResultKey.h"

#include <gtest/gtest.h>

namespace {

class SqlResultKeyTest : public TDbFileTest {};

TEST_F(SqlResultKeyTest, TheRowidOrThePrimaryKeyAsSqliteKnowsThem)
{
    struct TCase {
        const char* Table;
        std::vector<const char*> Columns;  // of the result, all from table k
        int RowidField;
        std::vector<int> KeyFields;
        bool HasRowid;
        const char* TableRowid;
        const char* Reason;
        const char* Options = "";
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
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        Run(std::string("DROP TABLE IF EXISTS k; CREATE TABLE k(") + c.Table + ")" + c.Options + ";");
        std::vector<TSqlResultOrigin> origins;
        for (const char* column : c.Columns)
            origins.push_back({"main", "k", column});
        const TSqlResultKey key = FindResultKey(Connection, origins);
        EXPECT_EQ(key.RowidField, c.RowidField);
        EXPECT_EQ(key.KeyFields, c.KeyFields);
        EXPECT_EQ(key.HasRowid, c.HasRowid);
        EXPECT_EQ(key.TableRowid, c.TableRowid);
        EXPECT_NE(key.ReadOnlyReason.find(c.Reason), std::string::npos) << key.ReadOnlyReason;
        EXPECT_EQ(key.ReadOnlyReason.empty(), std::string(c.Reason).empty());
    }
    // Columns of two tables, or of none.
    EXPECT_NE(FindResultKey(Connection, {{"main", "k", "v"}, {"main", "j", "v"}}).ReadOnlyReason.find("more than one"),
              std::string::npos);
    EXPECT_NE(FindResultKey(Connection, {{"", "", ""}}).ReadOnlyReason.find("does not come from a table"),
              std::string::npos);
}

}  // namespace
