#include "DbTestSupport.h"

#include "ResultSetSpy.h"

#include "db/USqlResultSet.h"
#include "platform/sqlite/UDbWorker.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The result set driven as the SQL window drives it: its statement and the
// reading of its rows on a worker that has the connection.
class SqlResultSetWorkerTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        DataSet.SetObserver(&Spy);
        Run("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT); WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT "
            "i + 1 FROM k WHERE i < " +
            std::to_string(Rows) + ") INSERT INTO t SELECT i, 'row' || i FROM k;");
    }

    // Runs work on the worker within the lease that is open (one is opened
    // for it when none is) and waits for its end.
    void OnWorker(std::function<void()> work)
    {
        const bool own = !Worker.IsLeased();
        if (own)
            Worker.Begin();
        bool ended = false;
        Worker.Run(std::move(work), [&](std::exception_ptr failure) {
            EXPECT_EQ(failure, nullptr);
            ended = true;
        });
        ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }));
        if (own)
            Worker.End();
    }

    // Reads to the end on the worker as ">|" does, taking the rows read
    // every few milliseconds; stopWhen (asked at each take) stops it.
    // Returns the takes that added rows.
    int ReadToEnd(const std::function<bool()>& stopWhen = {})
    {
        Worker.Begin();
        TSqlResultSet::TReadAhead reading;
        bool ended = false;
        int takes = 0;
        Worker.Run([&] { DataSet.ReadAhead(reading, [this] { return Worker.IsStopAsked(); }); },
                   [&](std::exception_ptr failure) {
                       EXPECT_EQ(failure, nullptr);
                       ended = true;
                   });
        while (!ended) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            takes += DataSet.TakeReadAhead(reading, false) > 0;
            if (stopWhen && stopWhen())
                Worker.Stop();
        }
        takes += DataSet.TakeReadAhead(reading, true) > 0;
        if (Worker.IsStopAsked())
            DataSet.HoldReading();
        Worker.End();
        LastReading.Interrupted = reading.Interrupted;
        LastReading.Stopped = reading.Stopped;
        return takes;
    }
    struct {
        bool Stopped = false;
        bool Interrupted = false;
    } LastReading;

    // The id a row shows, and the ids the set holds, in order.
    int Id(int row) const { return std::atoi(Shown(DataSet, row, 0).c_str()); }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int row = 0; row < DataSet.RowCount(); ++row)
            ids.push_back(Id(row));
        return ids;
    }

    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> ids;
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
        return ids;
    }

    // Statements prepared on the handle (also while the connection is lent).
    static int StatementsOf(sqlite3* handle)
    {
        int count = 0;
        for (sqlite3_stmt* stmt = sqlite3_next_stmt(handle, nullptr); stmt; stmt = sqlite3_next_stmt(handle, stmt))
            ++count;
        return count;
    }

    static constexpr int Rows = 30000;
    TResultSetSpy Spy;
    TSqlResultSet DataSet{&Connection};
    TDbWorker Worker{&Connection};
};

// Run on the worker, the set tells its view nothing; a count that finishes
// meanwhile arrives after the run, and the row loader's timer works on the
// set's own thread.
TEST_F(SqlResultSetWorkerTest, ARunOnTheWorkerLeavesTheSetToItsThreadAfterwards)
{
    DataSet.SetCountBudget(0);
    DataSet.BeginWorkerRun();
    OnWorker([&] {
        DataSet.Open("select id, name from t where id > 0");
        // The count in the background has time to finish during the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    QCoreApplication::processEvents();
    EXPECT_FALSE(Spy.CountKnown);
    EXPECT_EQ(Spy.Inserts, 0);
    DataSet.EndWorkerRun();
    EXPECT_TRUE(Spy.CountKnown);
    EXPECT_EQ(DataSet.GetRecordCount(), Rows);

    // The jump reads the last rows; a row above them read by position keeps
    // its statement until the idle timer lets it go.
    DataSet.SetPositionalRows(1000);
    DataSet.SetIdleReleaseMs(0);
    ASSERT_TRUE(DataSet.ReadLastRows());
    sqlite3* handle = Connection.GetHandle();
    const int before = StatementsOf(handle);
    // Not while the connection serves a statement elsewhere.
    Worker.Begin();
    EXPECT_EQ(Shown(DataSet, Rows / 2, 0), "");  // read after the run
    Worker.End();
    EXPECT_EQ(Id(Rows / 2), Rows / 2 + 1);
    EXPECT_EQ(StatementsOf(handle), before + 1);
    Worker.Begin();
    OnWorker([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    EXPECT_EQ(StatementsOf(handle), before + 1);
    Worker.End();
    ASSERT_TRUE(ProcessEventsUntil([&] { return StatementsOf(handle) == before; }, 5000));
}

// The rows read on the worker, taken while it reads, add up to the result,
// each take told to the view with one insert; the jump reads its tail on
// the worker as well.
TEST_F(SqlResultSetWorkerTest, ReadingOnTheWorkerGivesTheWholeResult)
{
    DataSet.SetBlockSize(50);
    DataSet.Open("select id, name from t where id > 0");
    const int inserts = Spy.Inserts;
    const int takes = ReadToEnd();
    EXPECT_TRUE(DataSet.IsFetchedAll());
    EXPECT_EQ(Ids(), Range(1, Rows));
    EXPECT_EQ(Spy.Inserts - inserts, takes);
    EXPECT_FALSE(DataSet.CanFetchMore());

    DataSet.SetPositionalRows(1000);
    DataSet.Open("select id, name from t where id > 0");
    TSqlResultSet::TLastRows last;
    ASSERT_TRUE(DataSet.PlanLastRows(last));
    bool read = false;
    OnWorker([&] { read = DataSet.ReadTailRows(last); });
    ASSERT_TRUE(read);
    DataSet.TakeLastRows(last);
    EXPECT_TRUE(DataSet.IsFetchedAll());
    EXPECT_EQ(DataSet.RowCount(), Rows);
    EXPECT_EQ(Id(Rows - 1), Rows);
    EXPECT_EQ(Id(Rows / 3), Rows / 3 + 1);
}

// A stop between rows holds the reading where it stopped: nothing more is
// read on the set's own thread, and the next reading reads on from there,
// also when the grid waited before and after it: the statement is let go
// each time (also the one the reading started again), and started again.
TEST_F(SqlResultSetWorkerTest, AStopHoldsTheReadingUntilItGoesOn)
{
    for (const bool waited : {false, true}) {
        SCOPED_TRACE(waited ? "the grid waited" : "read on at once");
        DataSet.SetBlockSize(50);
        DataSet.SetIdleReleaseMs(waited ? 50 : 60000);
        // About 5 us a row; the stop is seen between rows.
        DataSet.Open("select id, name, length(hex(zeroblob(2000 + (id & 0)))) from t");
        if (waited) {
            ASSERT_TRUE(ProcessEventsUntil([this] { return !DataSet.HoldsRead(); }, 5000));
        }
        Worker.SetStopGraceMs(60000);
        ReadToEnd([this] { return DataSet.GetFetchedCount() >= 2000; });
        EXPECT_TRUE(LastReading.Stopped);
        EXPECT_FALSE(LastReading.Interrupted);
        const int held = DataSet.GetFetchedCount();
        EXPECT_GE(held, 2000);
        EXPECT_LT(held, Rows);
        EXPECT_TRUE(DataSet.IsReadingHeld());
        EXPECT_FALSE(DataSet.CanFetchMore());
        EXPECT_FALSE(DataSet.MoveTo(held));
        EXPECT_EQ(DataSet.GetFetchedCount(), held);
        if (waited) {
            EXPECT_TRUE(ProcessEventsUntil([this] { return !DataSet.HoldsRead(); }, 5000));
        }
        ReadToEnd();
        EXPECT_FALSE(DataSet.IsReadingHeld());
        EXPECT_EQ(Ids(), Range(1, Rows));
    }
}

// The grid's statement, let go after the idle time or by the stop, goes on
// in a reading on the worker after the rows read (read by rowid or by
// position), and never while the worker reads; when the file changed so
// that the rows after them cannot be found, the set says so.
TEST_F(SqlResultSetWorkerTest, TheReadingGoesOnAfterTheStatementWasLetGo)
{
    const struct {
        const char* Sql;
        bool Changed;  // the file, before the reading
        bool Outdated;
    } cases[] = {
        {"select id, name from t", false, false},
        {"select id, name from t", true, false},
        {"select id, name from t where id > 0", false, false},
        {"select id, name from t where id > 0", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Sql) + (c.Changed ? ", the file changed" : ""));
        Spy.Outdated.clear();
        DataSet.SetBlockSize(50);
        DataSet.SetIdleReleaseMs(20);
        DataSet.Open(c.Sql);
        ASSERT_TRUE(ProcessEventsUntil([this] { return !DataSet.HoldsRead(); }, 5000));
        if (c.Changed)
            Run("insert into t values(" + std::to_string(Rows + 1) + ", 'new')");
        // The idle time passes all along the reading.
        DataSet.SetIdleReleaseMs(0);
        ReadToEnd();
        EXPECT_TRUE(DataSet.IsFetchedAll());
        if (c.Outdated) {
            EXPECT_EQ(Ids(), Range(1, 50));
            EXPECT_TRUE(Spy.Outdated.contains("rows after the 50 read are not shown")) << Spy.Outdated.toStdString();
        } else {
            EXPECT_EQ(Ids(), Range(1, c.Changed ? Rows + 1 : Rows));
            EXPECT_TRUE(Spy.Outdated.isEmpty()) << Spy.Outdated.toStdString();
        }
        if (c.Changed)
            Run("delete from t where id > " + std::to_string(Rows));
    }
}

// A stop that ends the fetch statement inside a slow step: the rows read
// stay, and the statement starts again after them at the next reading (by
// rowid, or by position while the file is as it was); when the file changed
// so that the rows after them cannot be found, the set says so.
TEST_F(SqlResultSetWorkerTest, AStopInsideAStepStartsTheStatementAgainWhereItWas)
{
    // Rows 1 to 300 come at once, rows 6000 and 12000 after long steps.
    Run("CREATE TABLE slow(id INTEGER PRIMARY KEY, x); WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
        "k WHERE i < 12000) INSERT INTO slow SELECT i, i * 2 FROM k;");
    const std::string filter =
        " from slow where id <= 300 or (id % 6000) = length(hex(zeroblob(100000 + (id & 0)))) * 0";
    std::vector<int> all = Range(1, 300);
    all.push_back(6000);
    all.push_back(12000);
    // A row the statement gives, added while the reading is held.
    std::vector<int> added = all;
    added.push_back(18000);
    const struct {
        std::string Sql;
        bool Changed;
        std::vector<int> Ids;
        bool Outdated;
    } cases[] = {
        {"select id, x" + filter, false, all, false},
        {"select id, x" + filter, true, added, false},
        {"select id + 0 as id, x" + filter, false, all, false},
        {"select id + 0 as id, x" + filter, true, Range(1, 300), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql + (c.Changed ? ", the file changed" : ""));
        Spy.Outdated.clear();
        DataSet.SetBlockSize(50);
        DataSet.Open(c.Sql);
        Worker.SetStopGraceMs(10);
        // Stopped once the 300 rows have come and no row has followed for
        // 0.2 s: inside the long step.
        QElapsedTimer quiet;
        ReadToEnd([&] {
            if (DataSet.GetFetchedCount() < 300)
                return false;
            if (!quiet.isValid())
                quiet.start();
            return quiet.elapsed() >= 200;
        });
        EXPECT_TRUE(LastReading.Interrupted);
        EXPECT_TRUE(Worker.IsStopTaken());
        EXPECT_EQ(Ids(), Range(1, 300));
        EXPECT_TRUE(DataSet.IsReadingHeld());
        EXPECT_FALSE(DataSet.IsFetchedAll());
        EXPECT_FALSE(DataSet.CanFetchMore());

        if (c.Changed)
            Run("insert into slow values(18000, 0)");
        ReadToEnd();
        EXPECT_TRUE(DataSet.IsFetchedAll());
        EXPECT_EQ(Ids(), c.Ids);
        if (c.Outdated) {
            EXPECT_TRUE(Spy.Outdated.contains("rows after the 300 read are not shown")) << Spy.Outdated.toStdString();
        } else {
            EXPECT_TRUE(Spy.Outdated.isEmpty()) << Spy.Outdated.toStdString();
        }
        if (c.Changed)
            Run("delete from slow where id = 18000");
    }
}

}  // namespace
