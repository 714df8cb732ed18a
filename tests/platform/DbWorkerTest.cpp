#include "DbTestSupport.h"

#include "platform/sqlite/UDbWorker.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
// Counts to n in SQLite's virtual machine: long enough to be stopped.
std::string CountTo(int n)
{
    return "select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c where x < " +
           std::to_string(n) + ") select x from c)";
}

class DbWorkerTest : public TDbFileTest {
protected:
    // Runs work as one piece of a lease and waits for its end; returns the
    // message of its exception ("" when none).
    std::string RunPiece(TDbWorker& worker, std::function<void()> work)
    {
        bool ended = false;
        std::string error;
        worker.Begin();
        worker.Run(std::move(work), [&](std::exception_ptr failure) {
            ended = true;
            try {
                if (failure)
                    std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                error = e.what();
            }
        });
        EXPECT_TRUE(ProcessEventsUntil([&] { return ended; }));
        worker.End();
        return error;
    }
};
}

// The handle is serialized, so that a thread that reached it against the
// lending rule waits instead of running beside the borrower.
TEST_F(DbWorkerTest, TheConnectionIsOpenedSerialized)
{
    EXPECT_NE(sqlite3_db_mutex(Connection.GetHandle()), nullptr);
}

// While the connection is lent, the thread that lent it is refused and the
// worker uses it; the end comes on the lender's thread, through its event
// loop, and the connection is its own again after End.
TEST_F(DbWorkerTest, TheLentConnectionServesTheWorkerAlone)
{
    Run("create table t(x); insert into t values(1), (2);");
    TDbWorker worker(&Connection);
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::string workerValue;
    std::thread::id endThread;
    bool ended = false;
    worker.Begin();
    worker.Run(
        [&] {
            started = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            workerValue = Scalar("select count(*) from t");
        },
        [&](std::exception_ptr failure) {
            EXPECT_EQ(failure, nullptr);
            endThread = std::this_thread::get_id();
            ended = true;
        });
    ASSERT_TRUE(ProcessEventsUntil([&] { return started.load(); }));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_TRUE(Connection.IsBusy());
    EXPECT_NE(ErrorOf([&] { Scalar("select 1"); }).find("data-access: the database is busy with a running statement"),
              std::string::npos);
    release = true;
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }));
    EXPECT_EQ(endThread, std::this_thread::get_id());
    EXPECT_EQ(workerValue, "2");
    // Between pieces the connection stays lent.
    EXPECT_TRUE(Connection.IsBusy());
    worker.End();
    EXPECT_FALSE(Connection.IsBusy());
    EXPECT_EQ(Scalar("select count(*) from t"), "2");
}

// Stop ends the statement that steps, which SQLite undoes, and no other
// statement open on the connection; a later lease starts without the stop.
TEST_F(DbWorkerTest, StopEndsTheRunningStatementOnly)
{
    Run("create table t(x); insert into t values(1), (2), (3);");
    TDbQuery open(&Connection);
    open.SetSql("select x from t");
    open.Open();
    TDbWorker worker(&Connection);
    QTimer::singleShot(200, [&] { worker.Stop(); });
    const std::string stopped = RunPiece(worker, [&] { Run("insert into t " + CountTo(100000000)); });
    EXPECT_NE(stopped.find("interrupted"), std::string::npos) << stopped;
    EXPECT_TRUE(worker.IsStopTaken());
    EXPECT_EQ(Scalar("select count(*) from t"), "3");
    open.Next();
    EXPECT_EQ(open.GetInt64(0), 2);

    EXPECT_EQ(RunPiece(worker, [&] { Run("insert into t values(4)"); }), "");
    EXPECT_FALSE(worker.IsStopAsked());
    EXPECT_EQ(Scalar("select count(*) from t"), "4");
}

// With a grace, work that looks at the stop between rows ends by itself
// and its statement goes on being usable; a step longer than the grace is
// ended by SQLite's progress handler.
TEST_F(DbWorkerTest, AGraceLetsWorkEndBetweenRows)
{
    TDbWorker worker(&Connection);
    worker.SetStopGraceMs(60000);
    TDbQuery rows(&Connection);
    rows.SetSql("with recursive c(x) as (select 1 union all select x + 1 from c) select x from c");
    std::int64_t last = 0;
    QTimer::singleShot(100, [&] { worker.Stop(); });
    EXPECT_EQ(RunPiece(worker,
                       [&] {
                           for (rows.Open(); !worker.IsStopAsked(); rows.Next())
                               last = rows.GetInt64(0);
                       }),
              "");
    EXPECT_FALSE(worker.IsStopTaken());
    ASSERT_GT(last, 0);
    rows.Next();
    EXPECT_EQ(rows.GetInt64(0), last + 2);
    rows.Close();

    worker.SetStopGraceMs(50);
    QTimer::singleShot(100, [&] { worker.Stop(); });
    const std::string stopped = RunPiece(worker, [&] { Scalar(CountTo(100000000)); });
    EXPECT_NE(stopped.find("interrupted"), std::string::npos) << stopped;
    EXPECT_TRUE(worker.IsStopTaken());
}

// A step in which SQLite calls no progress handler cannot be stopped: it
// runs to its end, and MsSinceProgress tells how long no call has come.
TEST_F(DbWorkerTest, AStepWithoutProgressRunsToItsEnd)
{
    AddPauseFunction(Connection);
    TDbWorker worker(&Connection);
    std::int64_t quiet = -1;
    QTimer::singleShot(300, [&] {
        quiet = worker.MsSinceProgress();
        worker.Stop();
    });
    std::string value;
    EXPECT_EQ(RunPiece(worker, [&] { value = Scalar("select pause_ms(600)"); }), "");
    EXPECT_EQ(value, "1");
    EXPECT_GE(quiet, 200);
    EXPECT_TRUE(worker.IsStopAsked());
    EXPECT_FALSE(worker.IsStopTaken());
}

// The busy signals hear of a lease that lasts, not of a short one.
TEST_F(DbWorkerTest, ALastingLeaseIsTold)
{
    std::vector<bool> told;
    QObject::connect(Connection.BusySignals(), &TDbBusySignals::BusyChanged,
                     [&](bool busy) { told.push_back(busy); });
    TDbWorker worker(&Connection);
    EXPECT_EQ(RunPiece(worker, [] {}), "");
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(RunPiece(worker, [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }), "");
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

// A worker that goes while its piece runs stops it, waits for it and gives
// the connection back.
TEST_F(DbWorkerTest, AWorkerGoneMidPieceGivesTheConnectionBack)
{
    bool ended = false;
    std::atomic<bool> started{false};
    {
        TDbWorker worker(&Connection);
        worker.Begin();
        worker.Run(
            [&] {
                started = true;
                Scalar(CountTo(100000000));
            },
            [&](std::exception_ptr) { ended = true; });
        ASSERT_TRUE(ProcessEventsUntil([&] { return started.load(); }));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    EXPECT_FALSE(Connection.IsBusy());
    EXPECT_EQ(Scalar("select 1"), "1");
}
