/*
 * Tests the metadata reader, which lists tables, columns, indexes and index columns as rows
 * filtered by restrictions such as table name and type. The fixture builds an autoincrement table,
 * a rowid-less table with a compound key, two indexes, a view, and a table whose name and column
 * need quoting. Rows opens one kind, reads the named fields of each row and joins them with '|'
 * for comparison. Bad kinds, missing tables and a missing table name must raise and leave the
 * reader inactive.
 */
#include "DbTestSupport.h"

#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbMetaData.h"
#include "platform/sqlite/UDbScript.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {
class DbMetaDataTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        // The autoincrement key makes SQLite add sqlite_sequence, which the table listing
        // includes. The last table's name holds a quote, a semicolon and brackets, and its column
        // a doubled quote.
        Run(
            "create table items(id integer primary key autoincrement, name varchar(50) not null default 'x',"
            " price decimal(10,2), data blob);"
            "insert into items(name) values ('a');"
            "create table pairs(a text, b int, note, primary key (a, b)) without rowid;"
            "create unique index ix_name on items(name);"
            "create index ix_two on items(price, name);"
            "create view v_items as select id, name from items;"
            "create table \"it's; [odd]\"(\"co\"\"l\" text);");
    }

    // Rows of one kind as "field=value|field=value" texts over the given fields.
    std::vector<std::string> Rows(const std::string& kind, const std::vector<std::string>& fields,
                                  const std::string& table = "", const std::string& type = "")
    {
        TDbMetaData meta(&Connection);
        meta.SetMetaDataKind(kind);
        meta.SetRestriction("TABLE_SCHEMA", "");
        meta.SetRestriction("TABLE_NAME", table);
        // TABLE_TYPE is set only when asked, so without it both tables and views come back.
        if (!type.empty())
            meta.SetRestriction("TABLE_TYPE", type);
        meta.Open();
        std::vector<std::string> rows;
        for (; !meta.Eof(); meta.Next()) {
            std::string row;
            for (const std::string& field : fields) {
                // Compares addresses, not texts, so a field named twice still gets its separator.
                if (&field != &fields.front())
                    row += '|';
                row += meta.GetFieldValue(field);
            }
            rows.push_back(row);
        }
        meta.Close();
        return rows;
    }
};

using TRows = std::vector<std::string>;
}

TEST_F(DbMetaDataTest, TablesAndViews)
{
    // Only tables come back, in name order; the view is left out by the TABLE type.
    EXPECT_EQ(Rows("Tables", {"TABLE_NAME", "TABLE_TYPE"}, "", "TABLE"),
              (TRows{"it's; [odd]|TABLE", "items|TABLE", "pairs|TABLE", "sqlite_sequence|TABLE"}));
    EXPECT_EQ(Rows("Tables", {"TABLE_NAME"}, "", "VIEW"), (TRows{"v_items"}));
    // Without a type restriction: four tables and the one view.
    EXPECT_EQ(Rows("Tables", {"TABLE_NAME"}).size(), 5u);
    // The table name matches without regard to case, and its schema is main.
    EXPECT_EQ(Rows("Tables", {"TABLE_NAME", "TABLE_SCHEMA"}, "ITEMS"), (TRows{"items|main"}));
    // The catalog is the database file's path.
    EXPECT_EQ(Rows("Tables", {"TABLE_CATALOG"}, "items"), (TRows{DatabaseFile()}));
    EXPECT_TRUE(Rows("Tables", {"TABLE_NAME"}, "", "SYSTEM TABLE").empty());
}

TEST_F(DbMetaDataTest, Columns)
{
    const std::vector<std::string> fields = {"COLUMN_NAME", "POSITION", "DATA_TYPE", "DATA_LENGTH",
                                             "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"};
    // A declared size fills both length and precision, and a column without a declared type has an
    // empty DATA_TYPE. NULLABLE is 0 for NOT NULL and for the rowid-less key columns, and the
    // default keeps its quotes.
    EXPECT_EQ(Rows("Columns", fields, "items"),
              (TRows{"id|1|INTEGER||||1|", "name|2|varchar|50|50||0|'x'", "price|3|decimal|10|10|2|1|",
                     "data|4|BLOB||||1|"}));
    EXPECT_EQ(Rows("Columns", fields, "pairs"),
              (TRows{"a|1|TEXT||||0|", "b|2|INT||||0|", "note|3|||||1|"}));
    EXPECT_EQ(Rows("Columns", {"COLUMN_NAME"}, "v_items"), (TRows{"id", "name"}));
    // The doubled quote in the column's declaration comes back as a single one.
    EXPECT_EQ(Rows("Columns", {"COLUMN_NAME", "DATA_TYPE"}, "it's; [odd]"), (TRows{"co\"l|TEXT"}));
}

TEST_F(DbMetaDataTest, IndexesAndTheirColumns)
{
    EXPECT_EQ(Rows("Indexes", {"INDEX_NAME", "UNIQUE"}, "items"), (TRows{"ix_name|1", "ix_two|0"}));
    // The rowid-less table's key shows as SQLite's automatic unique index.
    EXPECT_EQ(Rows("Indexes", {"INDEX_NAME", "UNIQUE"}, "pairs"), (TRows{"sqlite_autoindex_pairs_1|1"}));
    EXPECT_EQ(Rows("IndexColumns", {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION"}, "items"),
              (TRows{"ix_name|name|1", "ix_two|price|1", "ix_two|name|2"}));
    EXPECT_EQ(Rows("IndexColumns", {"INDEX_NAME", "COLUMN_NAME"}, "pairs"),
              (TRows{"sqlite_autoindex_pairs_1|a", "sqlite_autoindex_pairs_1|b"}));
    // A table without indexes gives no rows, not an error.
    EXPECT_TRUE(Rows("Indexes", {"INDEX_NAME"}, "it's; [odd]").empty());
}

TEST_F(DbMetaDataTest, MissingTablesAndBadRequestsAreErrors)
{
    const struct {
        const char* Kind;
        const char* Table;
        const char* Expected;
    } cases[] = {
        {"Columns", "nosuch", "data-access: no such table: nosuch"},
        {"Indexes", "x'); drop table items; --", "data-access: no such table: x'); drop table items; --"},
        {"IndexColumns", "nosuch", "data-access: no such table: nosuch"},
        {"Columns", "", "data-access: the metadata kind \"Columns\" needs a table name"},
        {"Procedures", "items", "data-access: unknown metadata kind \"Procedures\""},
    };
    for (const auto& c : cases) {
        TDbMetaData meta(&Connection);
        meta.SetMetaDataKind(c.Kind);
        meta.SetRestriction("TABLE_NAME", c.Table);
        std::string message;
        try {
            meta.Open();
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.Expected);
        // After a failed Open the reader is not active.
        EXPECT_FALSE(meta.IsActive());
    }
    EXPECT_EQ(Rows("Columns", {"COLUMN_NAME"}, "items").size(), 4u);
}
