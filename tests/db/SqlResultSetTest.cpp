#include "DbTestSupport.h"

#include "ResultSetSpy.h"

#include "db/USqlResultSet.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

class SqlResultSetTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        DataSet.SetObserver(&Spy);
        Run("BEGIN; CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20), data BLOB, price REAL, amount DECIMAL(10,2));"
            "CREATE TABLE n(name VARCHAR(20), data BLOB);"
            "CREATE TABLE p(a INTEGER, b VARCHAR(10), x VARCHAR(10), PRIMARY KEY(a, b));"
            "CREATE TABLE w(k VARCHAR(10) PRIMARY KEY, v VARCHAR(10)) WITHOUT ROWID;"
            "CREATE TABLE u(id INTEGER PRIMARY KEY, t_id INTEGER);"
            "INSERT INTO n VALUES('first', x'01'), ('second', NULL);"
            "INSERT INTO p VALUES(1, 'x', 'one'), (1, 'y', 'two');"
            "INSERT INTO w VALUES('k1', 'v1');");
        Run("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 25) "
            "INSERT INTO t(id, name, data, price, amount) SELECT i, 'row' || i, randomblob(100), 1.5, 3.14159 FROM k; COMMIT;");
    }

    std::string Text(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<size_t>(bytes.size())); }

    TResultSetSpy Spy;
    TSqlResultSet DataSet{&Connection};
};

TEST_F(SqlResultSetTest, FetchesRowsInBlocksAndCountsWithACountQuery)
{
    DataSet.SetBlockSize(10);
    DataSet.Open("select * from t;");
    EXPECT_EQ(DataSet.RowCount(), 10);
    EXPECT_EQ(DataSet.GetRecordCount(), 25);
    EXPECT_TRUE(DataSet.CanFetchMore());
    DataSet.FetchMore();
    EXPECT_EQ(DataSet.RowCount(), 20);
    // Moving past the rows read so far reads on.
    ASSERT_TRUE(DataSet.MoveTo(24));
    EXPECT_TRUE(DataSet.IsFetchedAll());
    EXPECT_EQ(Text(DataSet.GetValue(1)), "row25");
    EXPECT_FALSE(DataSet.MoveTo(25));
    EXPECT_EQ(Shown(DataSet, 0, 2), "<blob>");
}

TEST_F(SqlResultSetTest, ALongCountGoesOnInTheBackground)
{
    Run("WITH RECURSIVE k(i) AS (SELECT 26 UNION ALL SELECT i + 1 FROM k WHERE i < 20000) "
        "INSERT INTO t(id, name) SELECT i, 'row' || i FROM k");
    DataSet.SetCountBudget(0);
    DataSet.SetBlockSize(10);
    DataSet.Open("select * from t where id % 2 = 0");
    EXPECT_EQ(DataSet.RowCount(), 10);
    EXPECT_EQ(DataSet.GetRecordCount(), -1);
    ASSERT_TRUE(DataSet.MoveTo(0));
    DataSet.Delete();  // while the worker counts
    for (int i = 0; i < 500 && !Spy.CountKnown; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Spy.CountKnown);
    EXPECT_EQ(DataSet.GetRecordCount(), 9999);
    // Closing while a count runs stops it.
    DataSet.Open("select * from t where id % 3 = 0");
    DataSet.Close();
}

TEST_F(SqlResultSetTest, LargeObjectsAreReadWhenAskedFor)
{
    DataSet.Open("select id, data from t");
    // Changed behind the grid's back: the value read is the one stored now,
    // so the grid kept no copy of it.
    Run("UPDATE t SET data = x'CAFE' WHERE id = 1");
    ASSERT_TRUE(DataSet.MoveTo(0));
    EXPECT_EQ(DataSet.GetValue(1), QByteArray::fromHex("CAFE"));
    // A result without a key reads it by position.
    TSqlResultSet keyless(&Connection);
    keyless.Open("select name, data from n");
    ASSERT_TRUE(keyless.MoveTo(0));
    EXPECT_EQ(keyless.GetValue(1), QByteArray::fromHex("01"));
    ASSERT_TRUE(keyless.MoveTo(1));
    EXPECT_TRUE(keyless.IsNull(1));
    EXPECT_EQ(Shown(keyless, 1, 1), "");
}

TEST_F(SqlResultSetTest, WritableOnlyWithOneTableAndItsKey)
{
    struct TCase {
        const char* Sql;
        bool Writable;
        const char* Reason;
    };
    const TCase cases[] = {
        {"select * from t", true, ""},
        {"select name from t", false, "neither the rowid nor the primary key"},
        {"select rowid, name from n", true, ""},
        {"select * from n", false, "neither the rowid nor the primary key"},
        {"select * from p", true, ""},
        {"select a, x from p", false, "neither the rowid nor the primary key"},
        {"select * from w", true, ""},
        {"select t.id, u.id from t join u on u.t_id = t.id", false, "more than one table"},
        {"select 1 as x", false, "does not come from a table"},
        {"select * from n where 0 union all select * from n", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        DataSet.Open(c.Sql);
        EXPECT_EQ(DataSet.CanModify(), c.Writable);
        EXPECT_NE(DataSet.GetReadOnlyReason().find(c.Reason), std::string::npos) << DataSet.GetReadOnlyReason();
    }
    // An expression beside the key: writable, the expression itself not.
    DataSet.Open("select id, upper(name) as big, name from t");
    EXPECT_TRUE(DataSet.CanModify());
    EXPECT_TRUE(DataSet.IsFieldReadOnly(1));
    EXPECT_FALSE(DataSet.IsFieldReadOnly(2));
    EXPECT_THROW(DataSet.SetValue(1, "X"), std::runtime_error);
}

TEST_F(SqlResultSetTest, PostsTextAndBlobByKey)
{
    DataSet.Open("select * from t");
    ASSERT_TRUE(DataSet.MoveTo(2));
    DataSet.SetValue(1, "changed");
    EXPECT_EQ(DataSet.GetState(), TRecordState::Edit);
    DataSet.SetValue(2, QByteArray::fromHex("00FF00"));
    EXPECT_EQ(DataSet.GetValue(2), QByteArray::fromHex("00FF00"));
    DataSet.Post();
    EXPECT_EQ(DataSet.GetState(), TRecordState::Browse);
    EXPECT_EQ(Scalar("select name from t where id = 3"), "changed");
    EXPECT_EQ(Scalar("select hex(data) from t where id = 3"), "00FF00");
    EXPECT_EQ(Scalar("select count(*) from t where name = 'changed'"), "1");
    EXPECT_EQ(Shown(DataSet, 2, 1), "changed");

    // A number typed goes in as a number.
    DataSet.SetValue(3, "2.25");
    DataSet.Post();
    EXPECT_EQ(Scalar("select typeof(price) || price from t where id = 3"), "real2.25");
    DataSet.SetNull(3);
    DataSet.Post();
    EXPECT_EQ(Scalar("select price from t where id = 3"), "NULL");

    // A composite primary key and the rowid of a table without a key.
    DataSet.Open("select * from p");
    ASSERT_TRUE(DataSet.MoveTo(1));
    DataSet.SetValue(2, "TWO");
    DataSet.Post();
    EXPECT_EQ(Scalar("select group_concat(x) from (select x from p order by b)"), "one,TWO");
    DataSet.Open("select rowid, * from n");
    ASSERT_TRUE(DataSet.MoveTo(1));
    DataSet.SetValue(2, "blob");
    DataSet.Post();
    EXPECT_EQ(Scalar("select hex(data) from n where name = 'second'"), "626C6F62");
}

TEST_F(SqlResultSetTest, RefusesAPostThatChangesNoRowOrSeveralAndKeepsTheEdits)
{
    DataSet.Open("select * from t");
    ASSERT_TRUE(DataSet.MoveTo(0));
    DataSet.SetValue(1, "mine");
    Run("DELETE FROM t WHERE id = 1");
    const std::string error = ErrorOf([this] { DataSet.Post(); });
    EXPECT_NE(error.find("no row of \"t\""), std::string::npos) << error;
    EXPECT_EQ(DataSet.GetState(), TRecordState::Edit);
    EXPECT_EQ(Text(DataSet.GetValue(1)), "mine");

    // Legacy tables allow NULL in a text primary key: such a key finds no
    // row, and nothing is written.
    Run("CREATE TABLE d(k TEXT PRIMARY KEY, v TEXT); INSERT INTO d VALUES(NULL, 'a'), (NULL, 'b');");
    TSqlResultSet both(&Connection);
    both.Open("select * from d");
    ASSERT_TRUE(both.CanModify());
    ASSERT_TRUE(both.MoveTo(0));
    both.SetValue(1, "z");
    const std::string several = ErrorOf([&both] { both.Post(); });
    EXPECT_NE(several.find("row 1 (k = NULL): its key is NULL"), std::string::npos) << several;
    EXPECT_EQ(Scalar("select group_concat(v) from (select v from d order by v)"), "a,b");
    EXPECT_EQ(both.GetState(), TRecordState::Edit);
    const std::string deleteError = ErrorOf([&both] { both.Delete(); });
    EXPECT_NE(deleteError.find("its key is NULL"), std::string::npos) << deleteError;
    EXPECT_EQ(Scalar("select count(*) from d"), "2");
}

TEST_F(SqlResultSetTest, InsertsAndDeletesRows)
{
    DataSet.Open("select * from t where id <= 3");
    EXPECT_EQ(DataSet.GetRecordCount(), 3);
    ASSERT_TRUE(DataSet.MoveTo(1));
    DataSet.Insert();
    EXPECT_EQ(DataSet.RowCount(), 4);
    EXPECT_EQ(DataSet.GetCurrentRow(), 1);
    DataSet.SetValue(1, "new");
    DataSet.SetValue(2, "bytes");
    DataSet.Post();
    EXPECT_EQ(Scalar("select name || hex(data) from t where id = 26"), "new6279746573");
    // The new row shows its rowid and reads its large object by it.
    EXPECT_EQ(Shown(DataSet, 1, 0), "26");
    EXPECT_EQ(Text(DataSet.GetValue(2)), "bytes");
    EXPECT_EQ(DataSet.GetRecordCount(), 4);

    DataSet.Insert();
    DataSet.Cancel();
    EXPECT_EQ(DataSet.RowCount(), 4);

    ASSERT_TRUE(DataSet.MoveTo(0));
    DataSet.Delete();
    EXPECT_EQ(Scalar("select count(*) from t where id = 1"), "0");
    EXPECT_EQ(DataSet.RowCount(), 3);
    EXPECT_EQ(DataSet.GetRecordCount(), 3);
    EXPECT_EQ(Shown(DataSet, 0, 0), "26");
}

TEST_F(SqlResultSetTest, ReadOnlyResultRefusesEdits)
{
    DataSet.Open("select name from t");
    ASSERT_TRUE(DataSet.MoveTo(0));
    EXPECT_TRUE(DataSet.IsFieldReadOnly(0));
    EXPECT_THROW(DataSet.Edit(), std::runtime_error);
    EXPECT_THROW(DataSet.SetValue(0, "x"), std::runtime_error);
    EXPECT_THROW(DataSet.Insert(), std::runtime_error);
    EXPECT_EQ(DataSet.GetState(), TRecordState::Browse);
}

TEST_F(SqlResultSetTest, WritingStatementRunsOnceAndIsReadToItsEnd)
{
    DataSet.Open("insert into n(name) values('r1'), ('r2') returning name");
    EXPECT_FALSE(DataSet.CanModify());
    EXPECT_TRUE(DataSet.IsFetchedAll());
    EXPECT_EQ(DataSet.GetRecordCount(), 2);
    EXPECT_EQ(Scalar("select count(*) from n"), "4");
}

TEST_F(SqlResultSetTest, LogOffFinishesTheStatementAndKeepsTheRowsRead)
{
    DataSet.SetBlockSize(5);
    DataSet.Open("select * from t");
    ASSERT_FALSE(DataSet.IsFetchedAll());
    Connection.Disconnect();
    EXPECT_FALSE(DataSet.CanFetchMore());
    EXPECT_EQ(Shown(DataSet, 4, 1), "row5");
    Connection.Connect();
    DataSet.Open("select * from t");
    EXPECT_EQ(DataSet.GetRecordCount(), 25);
}

TEST_F(SqlResultSetTest, FinishedStatementsLetATableBeDropped)
{
    DataSet.SetBlockSize(5);
    DataSet.Open("select * from t");
    ASSERT_FALSE(DataSet.IsFetchedAll());
    EXPECT_NE(ErrorOf([this] { Run("DROP TABLE t"); }).find("locked"), std::string::npos);
    Connection.FinishStatements();
    EXPECT_EQ(ErrorOf([this] { Run("DROP TABLE t"); }), "");
    EXPECT_EQ(DataSet.RowCount(), 5);
}

TEST_F(SqlResultSetTest, ConnectionGoneBeforeTheDataSet)
{
    auto connection = std::make_unique<TDbConnection>("SQLite");
    connection->SetDatabase(DatabaseFile());
    connection->Connect();
    TSqlResultSet dataSet(connection.get());
    dataSet.SetBlockSize(5);
    dataSet.Open("select * from t");
    connection.reset();
    EXPECT_EQ(dataSet.GetConnection(), nullptr);
    EXPECT_EQ(Shown(dataSet, 0, 1), "row1");
    dataSet.Close();
}

// A long result whose count is known: the jump to its end reads the last
// rows, the rows above when they are used. A plain forward scan of a table
// is read by rowid from a neighbour; any other statement by position. Each
// result is compared row by row with the same statement run whole.
struct TPositionCase {
    const char* Name;
    const char* Setup;
    const char* Sql;
    bool ByKey;
};

class SqlResultSetByPositionTest : public SqlResultSetTest, public ::testing::WithParamInterface<TPositionCase> {
protected:
    void SetUp() override
    {
        SqlResultSetTest::SetUp();
        Run("WITH RECURSIVE k(i) AS (SELECT 26 UNION ALL SELECT i + 1 FROM k WHERE i < " + std::to_string(Rows) +
            ") INSERT INTO t(id, name, data) SELECT i, 'row' || i, x'00' FROM k");
        if (*GetParam().Setup)
            Run(GetParam().Setup);
        // The names in the statement's own order, read once whole.
        Names = Column(1);
        Count = static_cast<int>(Names.size());
        DataSet.SetBlockSize(10);
        DataSet.SetPositionalRows(1000);
        DataSet.Open(GetParam().Sql);
        ASSERT_EQ(DataSet.GetRecordCount(), Count);
        ASSERT_EQ(DataSet.IsKeyOrdered(), GetParam().ByKey);
    }
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> values;
        TDbQuery all(&Connection);
        all.SetSql(GetParam().Sql);
        for (all.Open(); !all.Eof(); all.Next())
            values.push_back(all.GetString(column));
        return values;
    }
    // The rows of the statement run now, as key and name, sorted.
    std::vector<std::string> FileRows()
    {
        std::vector<std::string> rows;
        const std::vector<std::string> keys = Column(0);
        for (size_t i = 0; i < keys.size(); ++i)
            rows.push_back(keys[i] + "|" + Names[i]);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::string Name(int row) { return Shown(DataSet, row, 1); }
    std::string Expected(int row) { return Names[static_cast<size_t>(row)]; }
    static constexpr int Rows = 20000;
    int Count = 0;
    std::vector<std::string> Names;
};

INSTANTIATE_TEST_SUITE_P(
    Statements, SqlResultSetByPositionTest,
    ::testing::Values(TPositionCase{"PlainScan", "", "select * from t", true},
                      TPositionCase{"Filtered", "", "select * from t where id > 0", false},
                      // Rows in the order of an index, not of the rowid.
                      TPositionCase{"CoveringIndex", "CREATE INDEX t_name ON t(name)", "select id, name from t", false},
                      TPositionCase{"Reversed", "PRAGMA reverse_unordered_selects = 1", "select * from t", false},
                      TPositionCase{"PlainWithGaps", "DELETE FROM t WHERE id % 7 = 3", "select * from t", true},
                      // A backward scan of the rowid is one SCAN step as well.
                      TPositionCase{"OrderByIdDesc", "", "select * from t order by id desc", false},
                      TPositionCase{"ViewDesc", "CREATE VIEW vd AS SELECT * FROM t ORDER BY id DESC", "select * from vd",
                                    false},
                      TPositionCase{"SubqueryDesc", "", "select * from (select * from t order by id desc)", false},
                      // Not the rowid: the row with rowid 1 has the largest id.
                      TPositionCase{"IntegerKeyDesc",
                                    "CREATE TABLE d(id INTEGER PRIMARY KEY DESC, name VARCHAR(20), data BLOB);"
                                    "INSERT INTO d(rowid, id, name, data) SELECT 30000 - id, id, name, data FROM t",
                                    "select * from d", false},
                      TPositionCase{"WithoutRowid",
                                    "CREATE TABLE wr(k INTEGER PRIMARY KEY, name VARCHAR(20), data BLOB) WITHOUT ROWID;"
                                    "INSERT INTO wr SELECT id, name, data FROM t",
                                    "select * from wr", false},
                      TPositionCase{"TextKey",
                                    "CREATE TABLE tk(k VARCHAR(10) PRIMARY KEY, name VARCHAR(20), data BLOB);"
                                    "INSERT INTO tk SELECT printf('k%06d', 30000 - id), name, data FROM t",
                                    "select * from tk", false},
                      TPositionCase{"Keyless", "", "select id + 0 as n, name, data from t where id > 0", false},
                      TPositionCase{"Join",
                                    "CREATE TABLE j(id INTEGER PRIMARY KEY, tag TEXT);"
                                    "INSERT INTO j SELECT id, 'tag' || id FROM t",
                                    "select t.id, t.name, j.tag from t join j on j.id = t.id", false}),
    [](const ::testing::TestParamInfo<TPositionCase>& info) { return std::string(info.param.Name); });

TEST_P(SqlResultSetByPositionTest, ReadsTheLastRowsAndTheRestWhenUsed)
{
    const int Rows = Count;
    const int inserts = Spy.Inserts;
    ASSERT_TRUE(DataSet.ReadLastRows());
    EXPECT_EQ(Spy.Inserts - inserts, 1);
    EXPECT_EQ(DataSet.RowCount(), Rows);
    EXPECT_TRUE(DataSet.IsFetchedAll());
    EXPECT_EQ(DataSet.GetRecordCount(), Rows);
    EXPECT_LT(DataSet.GetFetchedCount(), Rows / 2);
    EXPECT_EQ(DataSet.GetFetchedCount() + DataSet.GetUnreadCount(), Rows);
    ASSERT_TRUE(DataSet.MoveTo(Rows - 1));
    EXPECT_EQ(Text(DataSet.GetValue(1)), Expected(Rows - 1));
    EXPECT_FALSE(DataSet.ReadLastRows());  // nothing left to read on

    // Rows above the end, the first one not read, one in the middle: each
    // the row at its position.
    for (int row : {Rows - 5000, 10, 9000, 9, 11})
        EXPECT_EQ(Name(row), Expected(row)) << row;
    // Up from the end, as after the jump: a statement per block, not per row
    // (none counting from the start where neighbours' rowids find them).
    const int opens = DataSet.PositionOpenCount();
    for (int row = Rows - 1; row >= 0; --row)
        ASSERT_EQ(Name(row), Expected(row)) << row;
    EXPECT_LE(DataSet.PositionOpenCount() - opens, GetParam().ByKey ? 0 : 8);
    EXPECT_EQ(DataSet.GetUnreadCount(), 0);
    EXPECT_EQ(DataSet.GetFetchedCount(), Rows);
}

TEST_P(SqlResultSetByPositionTest, DownFromAPositionGoesOnWithOneStatement)
{
    const int Rows = Count;
    ASSERT_TRUE(DataSet.ReadLastRows());
    const int opens = DataSet.PositionOpenCount();
    for (int row = 5000; row < Rows; ++row)
        ASSERT_EQ(Name(row), Expected(row)) << row;
    EXPECT_EQ(DataSet.PositionOpenCount() - opens, 1);
}

TEST_P(SqlResultSetByPositionTest, AChangeReadsTheRestFirstAndPositionsHold)
{
    const int Rows = Count;
    ASSERT_TRUE(DataSet.ReadLastRows());
    // Moved to the middle: the row there, its large object that row's.
    ASSERT_TRUE(DataSet.MoveTo(Rows / 2));
    EXPECT_EQ(Text(DataSet.GetValue(1)), Expected(Rows / 2));
    if (DataSet.GetFieldKind(2) == ftBlob) {
        EXPECT_EQ(DataSet.GetValue(2), QByteArray(1, '\0'));
    }
    if (!DataSet.CanModify())
        return;
    // Editing a row not read yet.
    ASSERT_TRUE(DataSet.MoveTo(5000));
    const std::string edited = Expected(5000);
    DataSet.SetValue(1, "changed");
    EXPECT_EQ(DataSet.GetUnreadCount(), 0);
    DataSet.Post();
    const std::string result = std::string("(") + GetParam().Sql + ")";
    EXPECT_EQ(Scalar("select count(*) from " + result + " where name = 'changed'"), "1");
    EXPECT_EQ(Scalar("select count(*) from " + result + " where name = '" + edited + "'"), "0");
    // Deleting and inserting: the rows after stay where they were read.
    ASSERT_TRUE(DataSet.MoveTo(100));
    DataSet.Delete();
    EXPECT_EQ(Name(100), Expected(101));
    EXPECT_EQ(Name(4998), Expected(4999));
    EXPECT_EQ(Name(4999), "changed");
    DataSet.Insert();
    DataSet.SetValue(0, "90001");
    DataSet.SetValue(1, "new");
    DataSet.Post();
    EXPECT_EQ(Name(100), "new");
    EXPECT_EQ(Name(Rows - 1), Expected(Rows - 1));
    EXPECT_EQ(DataSet.GetRecordCount(), Rows);
    // The grid's rows are the file's, each with its own values.
    Names = Column(1);
    EXPECT_EQ(GridRows(DataSet), FileRows());
}

TEST_P(SqlResultSetByPositionTest, RowsLeftUnreadAtLogOffShowEmpty)
{
    const int Rows = Count;
    ASSERT_TRUE(DataSet.ReadLastRows());
    Connection.Disconnect();
    EXPECT_EQ(Name(Rows - 1), Expected(Rows - 1));
    EXPECT_EQ(Name(5000), "");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Spy.Failed.isEmpty()) << Spy.Failed.toStdString();
    // Back on: a new connection cannot tell whether the file changed
    // meanwhile, so the places stay empty and the result is out of date.
    Connection.Connect();
    EXPECT_EQ(Name(5000), "");
    EXPECT_TRUE(DataSet.IsOutdated());
}

TEST_F(SqlResultSetTest, ReadingTheLastRowsOnlyWhereItApplies)
{
    Run("WITH RECURSIVE k(i) AS (SELECT 26 UNION ALL SELECT i + 1 FROM k WHERE i < 20000) "
        "INSERT INTO t(id, name) SELECT i, 'row' || i FROM k");
    DataSet.SetBlockSize(10);
    // Few rows left to read; a count not known yet; a row written since the
    // statement ran (the rows after it may have moved); a result read to
    // its end.
    DataSet.Open("select * from t");
    EXPECT_FALSE(DataSet.ReadLastRows());
    DataSet.SetPositionalRows(1000);
    DataSet.SetCountBudget(0);
    DataSet.Open("select * from t where id % 2 = 0");
    EXPECT_EQ(DataSet.GetRecordCount(), -1);
    EXPECT_FALSE(DataSet.ReadLastRows());
    DataSet.SetCountBudget(250);
    DataSet.Open("select * from t");
    ASSERT_TRUE(DataSet.MoveTo(0));
    DataSet.Delete();
    EXPECT_FALSE(DataSet.ReadLastRows());
    DataSet.Open("select * from t");
    DataSet.FetchAll();
    EXPECT_FALSE(DataSet.ReadLastRows());
    EXPECT_EQ(DataSet.RowCount(), 19999);
}

}  // namespace
