// Which row of its table a grid row is: a large object is read from, and an
// edit written to, exactly the row the grid shows, or refused with the row
// and the cause. Another program (a second connection) and another SQL
// window (the same connection) change the file at chosen moments.
#include "DbTestSupport.h"

#include "ResultSetSpy.h"

#include "db/USqlRecordCounter.h"
#include "db/USqlResultSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class SqlResultSetRowGuardTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Other.SetProviderName("SQLite");
        Other.SetDatabase(DatabaseFile());
        Other.Connect();
        // Another program that does not wait for a lock.
        Other.SetBusyTimeout(0);
        DataSet.SetObserver(&Spy);
    }

    void RunOther(const std::string& sql)
    {
        TDbScript script(&Other);
        script.SetSql(sql);
        script.Execute();
    }
    // Lets the event loop run for a while (the idle time passes).
    static void Idle(int milliseconds)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < milliseconds)
            QCoreApplication::processEvents();
    }
    std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }
    // The rows of the file, as "id|name", sorted.
    std::vector<std::string> FileRows(const std::string& sql)
    {
        std::vector<std::string> rows;
        TDbQuery query(&Connection);
        query.SetSql(sql);
        for (query.Open(); !query.Eof(); query.Next())
            rows.push_back(query.GetString(0) + "|" + query.GetString(1));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void FillT(int rows)
    {
        Run("CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20), data BLOB);"
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
            std::to_string(rows) + ") INSERT INTO t SELECT i, 'row' || i, 'blob' || i FROM k;");
    }

    TDbConnection Other;
    TResultSetSpy Spy;
    TSqlResultSet DataSet{&Connection};
};

// A primary key that may hold NULL, and one whose column compares without
// regard to case while its index does not: the key finds a row only under
// binary comparison; a row it cannot find is read by its place, never
// written.
TEST_F(SqlResultSetRowGuardTest, AKeyFindsOneRowUnderBinaryComparisonOrTheRowIsReadByItsPlace)
{
    Run("CREATE TABLE nk(id VARCHAR(20) PRIMARY KEY, name VARCHAR(20), data BLOB);"
        "INSERT INTO nk VALUES(NULL, 'first', x'01'), (NULL, 'second', x'02'), ('k', 'third', x'03');"
        "CREATE TABLE nc(id TEXT COLLATE NOCASE, name VARCHAR(20), data BLOB, PRIMARY KEY(id COLLATE BINARY));"
        "INSERT INTO nc VALUES('Abc', 'first', x'01'), ('abc', 'second', x'02');");
    const struct {
        const char* Sql;
        bool Written;  // an edit of the second row is written
        const char* Refusal;
    } cases[] = {
        {"select * from nk", false, "Cannot post row 2 (id = NULL): its key is NULL, which finds no row of \"nk\""},
        {"select * from nc", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        DataSet.Open(c.Sql);
        ASSERT_TRUE(DataSet.CanModify());
        ASSERT_TRUE(DataSet.MoveTo(1));
        // The second row's own large object, whole and by parts.
        EXPECT_EQ(DataSet.GetValue(2), QByteArray::fromHex("02"));
        const qint64 size = DataSet.OpenValueParts(2);
        if (size >= 0) {
            EXPECT_EQ(DataSet.ReadValuePart(2, 0, size), QByteArray::fromHex("02"));
        }
        DataSet.ReleaseValues();
        const std::string table = std::string(c.Sql).substr(14);
        DataSet.SetValue(1, "edited");
        DataSet.SetValue(2, QByteArray::fromHex("FF"));
        const std::string error = ErrorOf([this] { DataSet.Post(); });
        if (c.Written) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(Scalar("select group_concat(name || hex(data), ',') from (select * from " + table + " order by rowid)"),
                      "first01,editedFF");
        } else {
            EXPECT_NE(error.find(c.Refusal), std::string::npos) << error;
            EXPECT_EQ(Scalar("select group_concat(name || hex(data), ',') from (select * from " + table + " order by rowid)"),
                      "first01,second02,third03");
            DataSet.Cancel();
            // Once another program changed the file, the place may hold
            // another row: the value is refused.
            RunOther("UPDATE nk SET name = name || '!' WHERE id = 'k'");
            const std::string readError = ErrorOf([this] { DataSet.GetValue(2); });
            EXPECT_NE(readError.find("\"data\" in row 2 (id = NULL) cannot be read: its key is NULL"),
                      std::string::npos)
                << readError;
        }
    }
}

// A compound result names one branch's table for its columns: it is
// read-only and says why, and a large object of a row of another branch is
// that row's own.
TEST_F(SqlResultSetRowGuardTest, ACompoundResultIsReadOnlyAndReadsEachRowsOwnValue)
{
    Run("CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB); CREATE TABLE t2(id INTEGER PRIMARY KEY, data BLOB);"
        "INSERT INTO t VALUES(3, x'0a'), (300005, x'0b'); INSERT INTO t2 VALUES(3, x'2a'), (300005, x'2b');"
        "CREATE VIEW uv AS SELECT id, data FROM t UNION ALL SELECT id, data FROM t2;");
    for (const char* sql : {"select * from uv",
                            "select id, data from t where id = 3 union all select id, data from t2 where id = 3"}) {
        SCOPED_TRACE(sql);
        DataSet.Open(sql);
        EXPECT_FALSE(DataSet.CanModify());
        EXPECT_NE(DataSet.GetReadOnlyReason().find("compound of selects"), std::string::npos)
            << DataSet.GetReadOnlyReason();
        EXPECT_THROW(DataSet.SetValue(1, "x"), std::runtime_error);
        for (int row = 0; row < DataSet.RowCount(); ++row) {
            ASSERT_TRUE(DataSet.MoveTo(row));
            const std::string id = Shown(DataSet, row, 0);
            const std::string table = row < DataSet.RowCount() / 2 ? "t" : "t2";
            EXPECT_EQ(DataSet.GetValue(1).toHex().toUpper().toStdString(),
                      Scalar("select hex(data) from " + table + " where id = " + id))
                << row;
        }
    }
}

// The check before a write compares every value the grid read exactly: a
// change of letter case in a column that compares without regard to it, a
// text declared TEXT (a large object in the grid) of the same length, a
// large blob the grid read whole changed in one byte.
TEST_F(SqlResultSetRowGuardTest, AnotherProgramsChangeIsNeverOverwritten)
{
    Run("CREATE TABLE s(id INTEGER PRIMARY KEY, name VARCHAR(20) COLLATE NOCASE, note TEXT, data BLOB, other VARCHAR(9));"
        "INSERT INTO s VALUES(1, 'abc', 'hello', zeroblob(5000), 'x');");
    const struct {
        const char* Change;
        bool ReadData;  // the grid read the blob whole first
        const char* Differs;
    } cases[] = {
        {"UPDATE s SET name = 'ABC'", false, "\"name\" differs"},
        {"UPDATE s SET note = 'HELLO'", false, "\"note\" differs"},
        {"UPDATE s SET data = x'01' || substr(data, 2)", true, "\"data\" differs"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        Run("UPDATE s SET name = 'abc', note = 'hello', data = zeroblob(5000), other = 'x'");
        DataSet.Open("select * from s");
        ASSERT_TRUE(DataSet.MoveTo(0));
        if (c.ReadData) {
            EXPECT_EQ(DataSet.GetValue(3).size(), 5000);
        }
        if (*c.Change)
            RunOther(c.Change);
        const std::string before = Scalar("select name || note || hex(data) from s");
        DataSet.SetValue(4, "mine");
        const std::string error = ErrorOf([this] { DataSet.Post(); });
        if (!*c.Differs) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(Scalar("select other from s"), "mine");
            continue;
        }
        EXPECT_NE(error.find("Cannot post row 1 (id = 1): the row of \"s\" with its key holds other values than were "
                             "read ("),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.Differs), std::string::npos) << error;
        EXPECT_EQ(Scalar("select other from s"), "x");
        EXPECT_EQ(Scalar("select name || note || hex(data) from s"), before);
        DataSet.Cancel();
    }
}

// VACUUM in another SQL window on the same connection gives the rows of a
// table without INTEGER PRIMARY KEY other rowids; neither the data version
// nor the count of changed rows moves for it.
TEST_F(SqlResultSetRowGuardTest, AVacuumInAnotherWindowIsNoticed)
{
    Run("CREATE TABLE v(name VARCHAR(20));"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 20000) "
        "INSERT INTO v(rowid, name) SELECT i, 'row' || i FROM k; DELETE FROM v WHERE rowid BETWEEN 100 AND 199;");
    std::vector<std::string> names;
    {
        TDbQuery all(&Connection);
        all.SetSql("select name from v");
        for (all.Open(); !all.Eof(); all.Next())
            names.push_back(all.GetString(0));
    }
    DataSet.SetBlockSize(10);
    DataSet.SetPositionalRows(1000);
    DataSet.Open("select rowid, name from v");
    ASSERT_TRUE(DataSet.IsKeyOrdered());
    ASSERT_TRUE(DataSet.ReadLastRows());
    Run("VACUUM");
    // Every row shows the row at its place in the result, or nothing.
    int empty = 0;
    for (int row = DataSet.RowCount() - 1; row >= 0; --row) {
        const std::string name = Shown(DataSet, row, 1);
        if (name.empty())
            ++empty;
        else
            ASSERT_EQ(name, names[static_cast<size_t>(row)]) << row;
    }
    EXPECT_GT(empty, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(DataSet.IsOutdated());
    EXPECT_NE(Spy.Outdated.toStdString().find("Refresh"), std::string::npos);
    // Nor is a row of the last block read by its old rowid.
    ASSERT_TRUE(DataSet.MoveTo(DataSet.RowCount() - 1));
    DataSet.SetValue(1, "mine");
    const std::string error = ErrorOf([this] { DataSet.Post(); });
    EXPECT_NE(error.find("was rebuilt (VACUUM)"), std::string::npos) << error;
    EXPECT_EQ(Scalar("select count(*) from v where name = 'mine'"), "0");
}

// While the grid waits for the user it holds no read lock: another program
// writes at once. Reading on then goes on after the last rowid read, or,
// by position, stops when the file changed.
TEST_F(SqlResultSetRowGuardTest, AnIdleGridLetsAnotherProgramWrite)
{
    FillT(1000);
    DataSet.SetIdleReleaseMs(50);
    const struct {
        const char* Sql;
        bool ReadsOn;
    } cases[] = {{"select * from t", true}, {"select * from t where id > 0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        Spy = TResultSetSpy();
        DataSet.Open(c.Sql);
        ASSERT_FALSE(DataSet.IsFetchedAll());
        Idle(200);
        EXPECT_FALSE(DataSet.HoldsRead());
        EXPECT_EQ(ErrorOf([this] { RunOther("INSERT INTO t(name) VALUES('new')"); }), "");
        DataSet.FetchAll();
        QCoreApplication::processEvents();
        if (c.ReadsOn) {
            EXPECT_EQ(GridRows(DataSet), FileRows("select id, name from t"));
            EXPECT_FALSE(DataSet.IsOutdated());
        } else {
            // The rows read are the grid's; it says the rest are not shown.
            EXPECT_LT(DataSet.RowCount(), 1000);
            for (int row = 0; row < DataSet.RowCount(); ++row)
                ASSERT_EQ(Shown(DataSet, row, 1), "row" + Shown(DataSet, row, 0));
            EXPECT_NE(Spy.Outdated.toStdString().find("are not shown"), std::string::npos)
                << Spy.Outdated.toStdString();
        }
    }
}

// The same while the field editor shows a large object by parts.
TEST_F(SqlResultSetRowGuardTest, AnOpenFieldEditorLetsAnotherProgramWrite)
{
    FillT(10);
    Run("UPDATE t SET data = zeroblob(100000) WHERE id = 2");
    DataSet.SetIdleReleaseMs(50);
    DataSet.Open("select * from t");
    ASSERT_TRUE(DataSet.MoveTo(1));
    ASSERT_EQ(DataSet.OpenValueParts(2), 100000);
    EXPECT_EQ(DataSet.ReadValuePart(2, 0, 4), QByteArray(4, '\0'));
    EXPECT_TRUE(DataSet.HoldsRead());
    Idle(200);
    EXPECT_FALSE(DataSet.HoldsRead());
    EXPECT_EQ(ErrorOf([this] { RunOther("UPDATE t SET name = 'other' WHERE id = 5"); }), "");
    // The view reads on from the same value.
    EXPECT_EQ(DataSet.ReadValuePart(2, 99996, 10), QByteArray(4, '\0'));
    // A value changed meanwhile is not read on as if it were the same.
    Idle(200);
    RunOther("UPDATE t SET data = zeroblob(100000) || x'01' WHERE id = 2");
    const std::string error = ErrorOf([this] { DataSet.ReadValuePart(2, 0, 4); });
    EXPECT_NE(error.find("row 2 (id = 2) cannot be read: it changed while it was shown"), std::string::npos) << error;
}

// The statement that reads by position starts again after the grid's own
// edits, deletes and inserts: every row of the file once, none missing.
TEST_F(SqlResultSetRowGuardTest, ReadingOnAfterOwnWritesShowsEachRowOnce)
{
    FillT(2000);
    DataSet.SetIdleReleaseMs(50);
    DataSet.SetBlockSize(10);
    DataSet.Open("select id, name from t where id > 0");
    ASSERT_TRUE(DataSet.MoveTo(2));
    DataSet.SetValue(1, "edited");
    DataSet.Post();
    ASSERT_TRUE(DataSet.MoveTo(4));
    DataSet.Delete();
    DataSet.Insert();
    DataSet.SetValue(1, "inserted");
    DataSet.Post();
    ASSERT_TRUE(DataSet.MoveTo(8));
    DataSet.SetValue(0, "5000");  // a key that comes later in the statement
    DataSet.Post();
    Idle(200);
    ASSERT_FALSE(DataSet.HoldsRead());
    DataSet.FetchAll();
    EXPECT_EQ(GridRows(DataSet), FileRows("select id, name from t"));
    EXPECT_FALSE(DataSet.IsOutdated());
}

// A table whose rowid, oid and _rowid_ are all columns: the new row is
// found again by the column that aliases the rowid.
TEST_F(SqlResultSetRowGuardTest, ANewRowShowsItsStoredKeyWhenNoNameReachesTheRowid)
{
    Run("CREATE TABLE a(rowid, oid, _rowid_, k INTEGER PRIMARY KEY, data BLOB);"
        "INSERT INTO a(k, rowid) VALUES(600000, 'r')");
    DataSet.Open("select k, rowid, data from a");
    ASSERT_TRUE(DataSet.CanModify());
    DataSet.Insert();
    DataSet.SetValue(1, "new");
    DataSet.Post();
    EXPECT_EQ(Shown(DataSet, 0, 0), "600001");
    EXPECT_EQ(Scalar("select rowid from a where k = 600001"), "new");
    DataSet.SetValue(2, "bytes");
    EXPECT_EQ(ErrorOf([this] { DataSet.Post(); }), "");
    EXPECT_EQ(Scalar("select data from a where k = 600001"), "bytes");
    EXPECT_EQ(Text(DataSet.GetValue(2)), "bytes");
}

// The background count opens the file with the cipher the logon found.
TEST_F(SqlResultSetRowGuardTest, TheCounterOpensWithTheCipherTheLogonFound)
{
    const std::string file = Dir.File("rc4.db");
    CreateDatabase(file, "CREATE TABLE t(id INTEGER PRIMARY KEY)", "secret", "rc4");
    TDbConnection source("SQLite");
    source.SetDatabase(file);
    source.SetPassword("secret");
    source.Connect();
    ASSERT_EQ(source.GetOpenedCipher(), "rc4");
    TDbConnection worker("SQLite");
    TSqlRecordCounter::ConfigureLike(source, worker);
    EXPECT_EQ(worker.GetSpecificOption("EncryptionAlgorithm"), "rc4");
    EXPECT_EQ(worker.GetSpecificOption("ForceCreateDatabase"), "False");
    worker.Connect();
    EXPECT_EQ(worker.GetOpenedCipher(), "rc4");
}

// Letting a counter go does not wait for its worker, even one that waits
// for a lock while it opens its connection.
TEST_F(SqlResultSetRowGuardTest, ACounterLetGoDoesNotWaitForItsWorker)
{
    FillT(10);
    RunOther("BEGIN EXCLUSIVE; UPDATE t SET name = name");
    QObject context;
    QElapsedTimer taken;
    taken.start();
    {
        TSqlRecordCounter counter(Connection, "SELECT count(*) FROM t", &context, [](std::int64_t) {});
    }
    EXPECT_LT(taken.elapsed(), 2000);
    EXPECT_GE(TSqlRecordCounter::UnfinishedWorkers(), 1);
    RunOther("COMMIT");
    for (int i = 0; i < 1000 && TSqlRecordCounter::UnfinishedWorkers() > 0; ++i)
        Idle(10);
    EXPECT_EQ(TSqlRecordCounter::UnfinishedWorkers(), 0);
}

}  // namespace
