/*
 * Give appends a slot to Given and its address to Waiting; workers take slots from Waiting under
 * Lock, run them unlocked and mark them Done, and TakeDone hands back only the front of Given, so
 * results leave in giving order even when later pieces finish first. Given is a deque because
 * adding and removing at its ends keeps the other slots' addresses valid for the workers.
 */
#include "core/UOrderedWorkers.h"

TOrderedWorkers::TOrderedWorkers(int threads, std::size_t wakeBatch)
    : ThreadCount(threads < 1 ? 1 : threads), WakeBatch(wakeBatch < 1 ? 1 : wakeBatch)
{
}

TOrderedWorkers::~TOrderedWorkers()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Set under the lock so that no worker misses it between its test and its wait.
        Ending = true;
    }
    WorkReady.notify_all();
    for (std::thread& thread : Threads)
        thread.join();
}

void TOrderedWorkers::Give(std::unique_ptr<TWork> work)
{
    if (Threads.empty())
        for (int i = 0; i < ThreadCount; ++i)
            Threads.emplace_back([this] { Worker(); });
    TSlot& slot = Given.emplace_back();
    slot.Work = std::move(work);
    std::size_t waiting = 0;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Waiting.push_back(&slot);
        waiting = Waiting.size();
    }
    // With WakeBatch 4 a sleeping thread is woken at the 4th, 8th, 12th waiting piece.
    if (waiting % WakeBatch == 0)
        WorkReady.notify_one();
}

std::unique_ptr<TOrderedWorkers::TWork> TOrderedWorkers::TakeDone(bool wait)
{
    if (Given.empty())
        return nullptr;
    TSlot& oldest = Given.front();
    {
        std::unique_lock<std::mutex> guard(Lock);
        if (wait && !oldest.Done) {
            // Pieces left waiting for a batch are run now.
            if (!Waiting.empty())
                WorkReady.notify_all();
            WorkDone.wait(guard, [&] { return oldest.Done; });
        } else if (!oldest.Done) {
            return nullptr;
        }
    }
    std::unique_ptr<TWork> work = std::move(oldest.Work);
    Given.pop_front();
    return work;
}

void TOrderedWorkers::Worker()
{
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        WorkReady.wait(guard, [&] { return Ending || !Waiting.empty(); });
        // Ending only once every piece has been run.
        if (Waiting.empty())
            return;
        TSlot* slot = Waiting.front();
        Waiting.pop_front();
        guard.unlock();
        slot->Work->Run();
        guard.lock();
        slot->Done = true;
        WorkDone.notify_all();
    }
}
