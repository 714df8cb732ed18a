#pragma once
// A few threads that do pieces of work in the order they were given, and
// hand each piece back in that same order once it is done, so that the
// giving thread reports results as if it had done the work itself.
//
// The work must not touch what the giving thread changes meanwhile (it owns
// what it works on); the giving thread reports results and does the rest.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TOrderedWorkers {
public:
    struct TWork {
        virtual ~TWork() = default;
        // Runs on a worker thread; must not throw.
        virtual void Run() noexcept = 0;
    };

    // threads: at least 1. The threads start with the first piece given.
    // wakeBatch: a sleeping thread is woken once that many pieces wait (a
    // thread that is awake takes every piece waiting before it sleeps), or
    // when the giver waits for a piece: fewer wake-ups for short pieces, at
    // the cost of results coming back later.
    explicit TOrderedWorkers(int threads, std::size_t wakeBatch = 1);
    // Waits for the work given, then ends the threads.
    ~TOrderedWorkers();
    TOrderedWorkers(const TOrderedWorkers&) = delete;
    TOrderedWorkers& operator=(const TOrderedWorkers&) = delete;

    void Give(std::unique_ptr<TWork> work);
    // The oldest piece not taken back, once it is done: without wait, null
    // while it runs; with wait, after it has run. Null when none is out.
    std::unique_ptr<TWork> TakeDone(bool wait);
    // Pieces given and not yet taken back.
    std::size_t Outstanding() const { return Given.size(); }

private:
    struct TSlot {
        std::unique_ptr<TWork> Work;
        bool Done = false;
    };

    void Worker();

    int ThreadCount;
    std::size_t WakeBatch;
    std::vector<std::thread> Threads;
    std::mutex Lock;
    std::condition_variable WorkReady;
    std::condition_variable WorkDone;
    // Taken back in this order; only the giving thread changes it, and a
    // slot stays in place until it is taken back.
    std::deque<TSlot> Given;
    // Not yet started, oldest first (under Lock).
    std::deque<TSlot*> Waiting;
    bool Ending = false;
};
