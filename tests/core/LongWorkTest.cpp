#include "core/ULongWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

// KeepAlive turns the event loop at most once an interval and tells the
// work to go on until Stop, whose hook runs once.
TEST(LongWork, TurnsTheEventLoopWhenDueAndStopsOnce)
{
    int stops = 0;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    {
        TLongWork work([&] { ++stops; }, 50);
        EXPECT_EQ(TLongWork::Current(), &work);
        EXPECT_TRUE(work.KeepAlive());
        EXPECT_EQ(ticks, 0);  // the first interval has not passed
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_TRUE(work.KeepAlive());
        EXPECT_GT(ticks, 0);
        const int after = ticks;
        EXPECT_TRUE(work.KeepAlive());
        EXPECT_EQ(ticks, after);
        work.Stop();
        work.Stop();
        EXPECT_TRUE(work.IsStopped());
        EXPECT_FALSE(work.KeepAlive());
    }
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(TLongWork::Current(), nullptr);
}

// A request for the end of the work stops every work running and runs once
// from the event loop after the outermost has ended; a later request
// replaces an earlier one. Without work the caller acts itself.
TEST(LongWork, DeferredRequestRunsOnceAfterTheOutermostWork)
{
    std::string ran;
    EXPECT_FALSE(TLongWork::DeferUntilDone([&] { ran += "now"; }));
    bool outerStopped = false;
    bool innerStopped = false;
    {
        TLongWork outer([&] { outerStopped = true; });
        {
            TLongWork inner([&] { innerStopped = true; });
            EXPECT_EQ(TLongWork::Current(), &inner);
            EXPECT_TRUE(TLongWork::DeferUntilDone([&] { ran += "first"; }));
            EXPECT_TRUE(TLongWork::DeferUntilDone([&] { ran += "close"; }));
        }
        EXPECT_EQ(TLongWork::Current(), &outer);
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, "");  // the outer work still runs
    }
    EXPECT_TRUE(outerStopped);
    EXPECT_TRUE(innerStopped);
    EXPECT_EQ(ran, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, "close");
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, "close");
}

// Work held for a worker's time may end before work begun after it: the
// chain keeps the rest, and the request waits for the last to end.
TEST(LongWork, WorkMayEndOutOfOrder)
{
    std::string ran;
    auto first = std::make_unique<TLongWork>();
    auto second = std::make_unique<TLongWork>();
    EXPECT_TRUE(TLongWork::DeferUntilDone([&] { ran += "close"; }));
    first.reset();
    EXPECT_EQ(TLongWork::Current(), second.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, "");
    second.reset();
    EXPECT_EQ(TLongWork::Current(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, "close");
}
