#pragma once
// Work on a connection off the thread that owns it (a statement of the SQL
// window, the reading of its rows to the end): the owner's thread keeps its
// event loop, and a Stop reaches the work through SQLite's progress handler.
//
// A lease: Begin lends the connection (TDbConnection::Lend) and End takes it
// back. In between, Run runs pieces of work one after another, each on a
// thread of its own that claims the connection, and hands the end of each
// (its exception, if any) to done on the owner's thread, through that
// thread's event loop. Between two pieces the owner's thread may look at
// what a piece left, but not at the connection, which stays lent. The
// object belongs to the owner's thread: every member but IsStopAsked is
// called there.
//
// Stop sets a flag for the lease. The step callback of the connection
// (TDbConnection::SetStepCallback), which SQLite calls every
// TDbConnection::StepCallbackSteps steps of the running statement, ends that statement once the flag has
// been set for the grace given (0: at once; a grace lets work that checks
// IsStopAsked between rows end first), as sqlite3_interrupt would but
// without touching the connection's other statements; SQLite then undoes
// what the statement did. A step in which SQLite calls no progress handler
// (the copy of the file back at the end of VACUUM, a large sort) cannot be
// stopped and ends when it ends; MsSinceProgress tells how long no call has
// come.
//
// The connection's busy signals hear of the lease once it has lasted
// BusyAfterMs, and of its end then, so that a short statement does not
// switch the window's commands off and on.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

class TDbConnection;

class TDbWorker {
public:
    // The connection may be null: the work then runs without a lease.
    explicit TDbWorker(TDbConnection* connection);
    // A piece still running is stopped and waited for; the lease ends.
    ~TDbWorker();
    TDbWorker(const TDbWorker&) = delete;
    TDbWorker& operator=(const TDbWorker&) = delete;

    TDbConnection* GetConnection() const { return Connection; }

    // Lends the connection; clears the stop of the lease before.
    void Begin();
    // Runs work on a thread of its own (within a lease; one piece at a
    // time); done follows on this thread with the work's exception or null.
    void Run(std::function<void()> work, std::function<void(std::exception_ptr)> done);
    // Takes the connection back (not while a piece runs).
    void End();
    bool IsLeased() const { return Leased; }
    bool IsRunning() const { return Running; }

    void Stop();
    // Milliseconds a stop waits before it ends the statement that steps
    // (from the next Run on).
    void SetStopGraceMs(int milliseconds) { GraceMs = milliseconds; }
    // Any thread.
    bool IsStopAsked() const { return StopAsked.load(); }
    // True once SQLite ended a statement of the lease for the stop.
    bool IsStopTaken() const { return StopTaken.load(); }
    // Milliseconds since SQLite last called the progress handler during the
    // running piece (or since it began), as far as the calls of this
    // function have seen: asked every few tens of milliseconds, it tells
    // within that much.
    std::int64_t MsSinceProgress();

    static constexpr int BusyAfterMs = 100;

private:
    bool OnProgress();
    void Finished();
    static std::int64_t NowMs();

    TDbConnection* Connection;
    bool Leased = false;
    bool Running = false;
    bool ToldBusy = false;
    std::thread Thread;
    std::function<void(std::exception_ptr)> Done;
    std::exception_ptr Error;
    std::atomic<bool> StopAsked{false};
    std::atomic<bool> StopTaken{false};
    std::atomic<std::int64_t> StopAskedAt{0};
    // The progress handler's calls (the worker counts them; the owner looks
    // at them now and then: no clock is read at every call).
    std::atomic<std::uint64_t> ProgressCalls{0};
    std::uint64_t SeenCalls = 0;
    std::int64_t SeenAt = 0;
    std::atomic<int> Grace{0};
    int GraceMs = 0;
    // Receives the ends of the pieces and the busy timer; gone with the
    // worker, so that nothing queued reaches a worker that is gone.
    QObject Context;
    QTimer* BusyTimer = nullptr;
};
