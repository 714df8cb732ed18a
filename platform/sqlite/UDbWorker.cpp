/*
 * Runs pieces of work on a std::thread while the owner's thread holds a lease on the connection.
 * Begin installs OnProgress as the step callback and lends the connection. Run starts a thread
 * that claims the connection, keeps the work's exception, and queues Finished on Context; Finished
 * joins the thread and calls done. End takes the connection back and removes the callback, and
 * refuses while a piece runs. The stop flag, its time and the progress count are atomics shared by
 * both threads.
 */
#include "platform/sqlite/UDbWorker.h"

#include "platform/sqlite/UDbConnection.h"

#include <chrono>
#include <stdexcept>
#include <utility>

TDbWorker::TDbWorker(TDbConnection* connection) : Connection(connection)
{
    // Parented to Context, so it is deleted with it. Single-shot, so busy is told at most once per
    // lease.
    BusyTimer = new QTimer(&Context);
    BusyTimer->setSingleShot(true);
    BusyTimer->setInterval(BusyAfterMs);
    QObject::connect(BusyTimer, &QTimer::timeout, &Context, [this] {
        // Guards against a timeout that arrives after End has cleared the lease.
        if (Leased && Connection) {
            ToldBusy = true;
            Connection->BusySignals()->Tell(true);
        }
    });
}

TDbWorker::~TDbWorker()
{
    if (Running) {
        // Stop first, so the step callback can end the running statement and the join does not
        // wait for it to finish on its own.
        Stop();
        Thread.join();
        Running = false;
    }
    if (Leased)
        End();
}

std::int64_t TDbWorker::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TDbWorker::Begin()
{
    if (Leased)
        throw std::logic_error("the connection is lent already");
    // Cleared for each lease, so a stop from an earlier lease does not end the new work.
    StopAsked = false;
    StopTaken = false;
    Leased = true;
    if (!Connection)
        return;
    Connection->SetStepCallback([this] { return OnProgress(); });
    Connection->Lend();
    BusyTimer->start();
}

void TDbWorker::Run(std::function<void()> work, std::function<void(std::exception_ptr)> done)
{
    if (!Leased || Running)
        throw std::logic_error("a piece of work runs outside a lease or beside another");
    Running = true;
    Done = std::move(done);
    Error = nullptr;
    // Copied into the atomic here, so SetStopGraceMs takes effect only from the next Run.
    Grace = GraceMs;
    SeenCalls = ProgressCalls.load();
    SeenAt = NowMs();
    Thread = std::thread([this, work = std::move(work)] {
        if (Connection)
            Connection->Claim();
        try {
            work();
        } catch (...) {
            Error = std::current_exception();
        }
        // Queued onto Context's thread, so Finished and done run on the owner's thread, never on
        // the worker thread.
        QMetaObject::invokeMethod(&Context, [this] { Finished(); }, Qt::QueuedConnection);
    });
}

void TDbWorker::Finished()
{
    if (!Running)
        return;
    Thread.join();
    Running = false;
    // Moved out before the call, so done may start the next Run, which sets Done again.
    std::function<void(std::exception_ptr)> done = std::move(Done);
    Done = nullptr;
    if (done)
        done(std::exchange(Error, nullptr));
}

void TDbWorker::End()
{
    if (Running)
        throw std::logic_error("the connection is taken back while a piece of work runs");
    if (!Leased)
        return;
    Leased = false;
    if (!Connection)
        return;
    BusyTimer->stop();
    Connection->TakeBack();
    Connection->SetStepCallback(nullptr);
    // Busy false is told only when busy true was told before.
    if (std::exchange(ToldBusy, false))
        Connection->BusySignals()->Tell(false);
}

void TDbWorker::Stop()
{
    // Only the first Stop of a lease records the time, so repeating Stop does not move the grace
    // deadline.
    if (!Leased || StopAsked)
        return;
    StopAskedAt = NowMs();
    StopAsked = true;
}

std::int64_t TDbWorker::MsSinceProgress()
{
    if (!Running)
        return 0;
    const std::int64_t now = NowMs();
    const std::uint64_t calls = ProgressCalls.load();
    // SeenAt moves only when the count changed since the last look, so the result is as fine as
    // the calls of this function.
    if (calls != SeenCalls) {
        SeenCalls = calls;
        SeenAt = now;
    }
    return now - SeenAt;
}

bool TDbWorker::OnProgress()
{
    ProgressCalls.fetch_add(1, std::memory_order_relaxed);
    if (!StopAsked.load(std::memory_order_relaxed))
        return true;
    // Example: grace 500 ms and a stop at 1000 ms: a call at 1200 lets the statement go on; a call
    // at 1500 ends it.
    if (Grace.load() > 0 && NowMs() - StopAskedAt.load() < Grace.load())
        return true;
    StopTaken = true;
    return false;
}
