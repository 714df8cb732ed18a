#include "core/UOrderedWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <vector>

namespace {
struct TPiece : TOrderedWorkers::TWork {
    int Id = 0;
    std::function<void()> Body;
    void Run() noexcept override { Body(); }
};

std::unique_ptr<TPiece> Piece(int id, std::function<void()> body)
{
    auto piece = std::make_unique<TPiece>();
    piece->Id = id;
    piece->Body = std::move(body);
    return piece;
}
}

TEST(OrderedWorkers, PiecesComeBackInTheOrderGivenWhateverOrderTheyFinishIn)
{
    TOrderedWorkers workers(3);
    EXPECT_EQ(workers.TakeDone(false), nullptr);
    EXPECT_EQ(workers.TakeDone(true), nullptr);

    // The first piece finishes only after both later ones have: it waits on
    // a latch that each of them opens by one when it has finished. The pool
    // promises nothing about the order in which pieces finish, so the test
    // makes the order it asserts.
    std::latch laterDone(2);
    std::mutex lock;
    std::vector<int> finished;
    const auto finish = [&](int id) {
        std::lock_guard<std::mutex> guard(lock);
        finished.push_back(id);
    };
    workers.Give(Piece(0, [&] {
        laterDone.wait();
        finish(0);
    }));
    for (const int id : {1, 2})
        workers.Give(Piece(id, [&, id] {
            finish(id);
            laterDone.count_down();
        }));
    EXPECT_EQ(workers.Outstanding(), 3u);

    std::vector<int> taken;
    while (auto piece = workers.TakeDone(true))
        taken.push_back(static_cast<TPiece&>(*piece).Id);
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished.back(), 0);
    EXPECT_EQ(workers.Outstanding(), 0u);
}

TEST(OrderedWorkers, EndingWaitsForEveryPieceGivenAndNotTaken)
{
    std::atomic<int> ran{0};
    {
        TOrderedWorkers workers(2);
        for (int i = 0; i < 100; ++i)
            workers.Give(Piece(i, [&] { ++ran; }));
    }
    EXPECT_EQ(ran, 100);
}

// Woken only in batches, the threads still run the pieces of a batch not yet
// full once the giver waits for one, and when the workers end.
TEST(OrderedWorkers, PiecesOfABatchNotYetFullRunWhenWaitedForOrAtTheEnd)
{
    std::atomic<int> ran{0};
    {
        TOrderedWorkers workers(2, 8);
        for (int i = 0; i < 3; ++i)
            workers.Give(Piece(i, [&] { ++ran; }));
        auto first = workers.TakeDone(true);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(static_cast<TPiece&>(*first).Id, 0);
        for (int i = 3; i < 13; ++i)
            workers.Give(Piece(i, [&] { ++ran; }));
    }
    EXPECT_EQ(ran, 13);
}
