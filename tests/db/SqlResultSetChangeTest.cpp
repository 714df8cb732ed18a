// The grid's rows when the database changes under them: by another window
// on the same connection, or by another program (a second connection) at
// chosen moments. A row shows its own values or nothing; a write whose row
// changed is refused.
#include "DbTestSupport.h"

#include "ResultSetSpy.h"

#include "db/USqlResultSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class SqlResultSetChangeTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Run("CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20), data BLOB);"
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
            std::to_string(Rows) + ") INSERT INTO t SELECT i, 'row' || i, 'blob' || i FROM k;");
        Other.SetProviderName("SQLite");
        Other.SetDatabase(DatabaseFile());
        Other.Connect();
        DataSet.SetObserver(&Spy);
        DataSet.SetBlockSize(10);
        DataSet.SetPositionalRows(1000);
    }

    // Another program's statements.
    void RunOther(const std::string& sql)
    {
        TDbScript script(&Other);
        script.SetSql(sql);
        script.Execute();
    }
    std::string Text(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<size_t>(bytes.size())); }
    std::string Name(int row) { return Shown(DataSet, row, 1); }
    // Every row of the grid shows the row of its key in the file, or nothing.
    void ExpectOwnValuesOrEmpty()
    {
        for (int row = 0; row < DataSet.RowCount(); ++row) {
            const std::string id = Shown(DataSet, row, 0);
            const std::string name = Name(row);
            if (id.empty() && name.empty())
                continue;
            ASSERT_EQ(name, "row" + id) << "row " << row;
        }
    }

    static constexpr int Rows = 20000;
    TDbConnection Other;
    TResultSetSpy Spy;
    TSqlResultSet DataSet{&Connection};
};

// The rowid path and the position path, after rows were removed or added
// while places were held for rows not read yet.
struct TChangeCase {
    const char* Name;
    const char* Sql;
    const char* Change;
};

class SqlResultSetUnreadChangeTest : public SqlResultSetChangeTest, public ::testing::WithParamInterface<TChangeCase> {};

INSTANTIATE_TEST_SUITE_P(
    Changes, SqlResultSetUnreadChangeTest,
    ::testing::Values(TChangeCase{"RowidDelete", "select * from t", "DELETE FROM t WHERE id BETWEEN 5000 AND 5100"},
                      TChangeCase{"RowidInsert", "select * from t", "INSERT INTO t SELECT id + 100000, 'row' || (id + 100000), NULL FROM t WHERE id < 300"},
                      TChangeCase{"PositionDelete", "select * from t where id > 0",
                                  "DELETE FROM t WHERE id BETWEEN 5000 AND 5100"},
                      TChangeCase{"PositionInsert", "select * from t where id > 0",
                                  "INSERT INTO t SELECT id + 100000, 'row' || (id + 100000), NULL FROM t WHERE id < 300"}),
    [](const ::testing::TestParamInfo<TChangeCase>& info) { return std::string(info.param.Name); });

TEST_P(SqlResultSetUnreadChangeTest, AnotherProgramsChangeLeavesTheUnreadRowsEmptyAndIsTold)
{
    DataSet.Open(GetParam().Sql);
    ASSERT_TRUE(DataSet.ReadLastRows());
    RunOther(GetParam().Change);
    ExpectOwnValuesOrEmpty();
    QCoreApplication::processEvents();
    EXPECT_TRUE(DataSet.IsOutdated());
    EXPECT_NE(Spy.Outdated.toStdString().find("Refresh"), std::string::npos) << Spy.Outdated.toStdString();
}

TEST_P(SqlResultSetUnreadChangeTest, AnotherWindowsChangeBeforeTheJumpIsNoticed)
{
    // Another SQL window on the same connection changes rows between the
    // run and the jump: the count is stale, the jump reads on instead.
    DataSet.Open(GetParam().Sql);
    Run(GetParam().Change);
    if (!DataSet.ReadLastRows())
        DataSet.FetchAll();
    EXPECT_EQ(DataSet.RowCount(), std::stoi(Scalar("select count(*) from (" + std::string(GetParam().Sql) + ")")));
    ExpectOwnValuesOrEmpty();
}

TEST_F(SqlResultSetChangeTest, UnchangedFileReadsEveryPlace)
{
    DataSet.Open("select * from t where id > 0");
    ASSERT_TRUE(DataSet.ReadLastRows());
    // Reads by another program change nothing.
    EXPECT_EQ(ErrorOf([this] { RunOther("SELECT count(*) FROM t"); }), "");
    ExpectOwnValuesOrEmpty();
    EXPECT_FALSE(DataSet.IsOutdated());
    EXPECT_EQ(DataSet.GetUnreadCount(), 0);
    EXPECT_EQ(Name(Rows / 2), "row" + std::to_string(Rows / 2 + 1));
}

TEST_F(SqlResultSetChangeTest, IdleGridHoldsNoReadLock)
{
    DataSet.SetIdleReleaseMs(50);
    DataSet.Open("select * from t where id > 0");
    ASSERT_TRUE(DataSet.ReadLastRows());
    EXPECT_EQ(Name(Rows / 2), "row" + std::to_string(Rows / 2 + 1));
    // While the user looks at the middle, another program writes.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents();
    EXPECT_EQ(ErrorOf([this] { RunOther("UPDATE t SET name = name WHERE id = 1"); }), "");
}

// A bare rowid may pass to another row: by VACUUM (a table without INTEGER
// PRIMARY KEY), or to a new row after a delete. Texts declared TEXT are
// large objects in the grid: they are compared by their bytes all the same.
TEST_F(SqlResultSetChangeTest, AnEditIsRefusedWhenTheRowidWentToAnotherRow)
{
    const struct {
        const char* Type;
        const char* Change;
        const char* Cause;
    } cases[] = {
        {"VARCHAR(10)", "DELETE FROM n WHERE name = 'a'; VACUUM;", "was rebuilt (VACUUM)"},
        {"TEXT", "DELETE FROM n WHERE name = 'a'; VACUUM;", "was rebuilt (VACUUM)"},
        {"VARCHAR(10)", "DELETE FROM n WHERE name = 'b'; INSERT INTO n(rowid, name, note, data) VALUES(2, 'x', 'second', x'0b')",
         "other values than were read (\"name\" differs"},
        {"TEXT", "DELETE FROM n WHERE name = 'b'; INSERT INTO n(rowid, name, note, data) VALUES(2, 'x', 'second', x'0b')",
         "other values than were read (\"name\" differs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Type) + ": " + c.Change);
        DataSet.Close();
        Run(std::string("DROP TABLE IF EXISTS n; CREATE TABLE n(name ") + c.Type + ", note " + c.Type +
            ", data BLOB); INSERT INTO n VALUES('a', 'first', x'0a'), ('b', 'second', x'0b'), ('c', 'third', x'0c')");
        DataSet.Open("select rowid, name, note, data from n");
        ASSERT_TRUE(DataSet.CanModify());
        ASSERT_TRUE(DataSet.MoveTo(1));  // 'b', rowid 2
        RunOther(c.Change);
        // The large object of the row with that rowid now is not handed out.
        EXPECT_EQ(DataSet.OpenValueParts(3), -1);
        const std::string readError = ErrorOf([this] { DataSet.GetValue(3); });
        EXPECT_NE(readError.find("row 2 (rowid = 2) cannot be read: "), std::string::npos) << readError;
        EXPECT_NE(readError.find(c.Cause), std::string::npos) << readError;
        // Nor is the edit written to it.
        const std::string before = Scalar("select group_concat(name || note) from n");
        DataSet.SetValue(2, "mine");
        const std::string error = ErrorOf([this] { DataSet.Post(); });
        EXPECT_NE(error.find("Cannot post row 2 (rowid = 2): "), std::string::npos) << error;
        EXPECT_NE(error.find(c.Cause), std::string::npos) << error;
        EXPECT_EQ(Scalar("select group_concat(name || note) from n"), before);
        EXPECT_EQ(DataSet.GetState(), TRecordState::Edit);
        DataSet.Cancel();
        // A delete likewise.
        const std::string deleteError = ErrorOf([this] { DataSet.Delete(); });
        EXPECT_NE(deleteError.find(c.Cause), std::string::npos) << deleteError;
        EXPECT_EQ(Scalar("select group_concat(name || note) from n"), before);
    }
}

TEST_F(SqlResultSetChangeTest, AKeylessLargeObjectIsNeverAnotherRows)
{
    DataSet.Open("select name, data from t where id > 0");
    DataSet.FetchAll();
    ASSERT_FALSE(DataSet.CanModify());
    ASSERT_TRUE(DataSet.MoveTo(5));
    EXPECT_EQ(Text(DataSet.GetValue(1)), "blob6");
    RunOther("DELETE FROM t WHERE id = 2");
    std::string value;
    const std::string error = ErrorOf([&] { value = Text(DataSet.GetValue(1)); });
    if (error.empty())
        EXPECT_EQ(value, "blob6");
    else
        EXPECT_NE(error.find("row 6"), std::string::npos) << error;
}

TEST_F(SqlResultSetChangeTest, ARowInsertedBeforeTheEndIsShownOnce)
{
    DataSet.Open("select * from t");
    ASSERT_FALSE(DataSet.IsFetchedAll());
    ASSERT_TRUE(DataSet.MoveTo(3));
    DataSet.Insert();
    DataSet.SetValue(1, "inserted");
    DataSet.Post();
    DataSet.FetchAll();
    int shown = 0;
    for (int row = 0; row < DataSet.RowCount(); ++row)
        shown += Name(row) == "inserted";
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(DataSet.RowCount(), Rows + 1);
}

TEST_F(SqlResultSetChangeTest, ARowWhoseKeyIsEditedBeforeTheEndIsShownOnce)
{
    DataSet.Open("select * from t");
    ASSERT_FALSE(DataSet.IsFetchedAll());
    ASSERT_TRUE(DataSet.MoveTo(2));
    DataSet.SetValue(0, "900000");
    DataSet.Post();
    DataSet.FetchAll();
    int shown = 0;
    for (int row = 0; row < DataSet.RowCount(); ++row)
        shown += Shown(DataSet, row, 0) == "900000";
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(DataSet.RowCount(), Rows);
}

TEST_F(SqlResultSetChangeTest, AnEditKeepsTheStorageClass)
{
    Run("CREATE TABLE s(id INTEGER PRIMARY KEY, data BLOB, name TEXT);"
        "INSERT INTO s VALUES(1, 'text in a blob column', x'6869'), (2, x'00ff', 'plain')");
    struct TCase {
        int Row;
        int Field;
        const char* Column;
        const char* Type;
    };
    const TCase cases[] = {{0, 1, "data", "text"}, {0, 2, "name", "blob"}, {1, 1, "data", "blob"}, {1, 2, "name", "text"}};
    DataSet.Open("select * from s");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column + std::to_string(c.Row));
        ASSERT_TRUE(DataSet.MoveTo(c.Row));
        DataSet.SetValue(c.Field, "edited");
        DataSet.Post();
        EXPECT_EQ(Scalar("select typeof(" + std::string(c.Column) + ") || ':' || " + c.Column +
                         " from s where id = " + std::to_string(c.Row + 1)),
                  std::string(c.Type) + ":edited");
    }
}

// SQLite makes only "INTEGER PRIMARY KEY" (not DESC, in a rowid table) the
// rowid; in the other tables below the row with rowid 1 has id 99.
TEST_F(SqlResultSetChangeTest, OnlySqlitesRowidAliasIsTakenForTheRowid)
{
    struct TCase {
        const char* Declaration;
        bool Alias;
    };
    const TCase cases[] = {
        {"id INTEGER PRIMARY KEY DESC, name VARCHAR(20), data BLOB", false},
        {"id integer primary key, name VARCHAR(20), data BLOB", true},
        {"id INT PRIMARY KEY, name VARCHAR(20), data BLOB", false},
        {"id INTEGER, name VARCHAR(20), data BLOB, PRIMARY KEY(id DESC)", true},
        {"id INTEGER PRIMARY KEY ASC, name VARCHAR(20), data BLOB", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Declaration);
        DataSet.Close();
        Run(std::string("DROP TABLE IF EXISTS d; CREATE TABLE d(") + c.Declaration + ");");
        if (c.Alias)
            Run("INSERT INTO d SELECT id, 'd' || id, 'dblob-' || id FROM t WHERE id < 100");
        else
            Run("INSERT INTO d(rowid, id, name, data) SELECT 100 - id, id, 'd' || id, 'dblob-' || id FROM t WHERE id < 100;"
                "INSERT INTO d(rowid, id, name, data) VALUES(200, 201, 'd201', 'dblob-201')");
        DataSet.Open("select * from d where id in (1, 3, 50) order by id");
        ASSERT_TRUE(DataSet.CanModify());
        ASSERT_TRUE(DataSet.MoveTo(0));
        EXPECT_EQ(Text(DataSet.GetValue(2)), "dblob-1");
        EXPECT_EQ(DataSet.OpenValueParts(2), 7);
        EXPECT_EQ(Text(DataSet.ReadValuePart(2, 0, 7)), "dblob-1");
        DataSet.ReleaseValues();
        DataSet.SetValue(1, "edited");
        DataSet.Post();
        EXPECT_EQ(Scalar("select count(*) from d where name = 'edited'"), "1");
        EXPECT_EQ(Scalar("select name from d where id = 99"), "d99");
        EXPECT_EQ(Scalar("select name from d where id = 1"), "edited");
        // A new row shows what the file holds for it (its rowid is 201 where
        // the rowid is not the id).
        DataSet.Insert();
        DataSet.SetValue(0, "300");
        DataSet.SetValue(1, "new");
        DataSet.Post();
        EXPECT_EQ(Shown(DataSet, 0, 0), "300");
        EXPECT_EQ(Shown(DataSet, 0, 1), "new");
        // The jump on a long plain select of such a table.
        DataSet.Open("select * from d");
        EXPECT_EQ(DataSet.IsKeyOrdered(), c.Alias);
    }
}

}  // namespace
