#pragma once
// Work under way that a close must wait for: long work on the window's
// thread (a job's converter, the logon's wait for an SSH server), which
// keeps the window answering by turning its event loop between its own
// steps, or work the window's thread handed to a worker (a SQL statement),
// for whose time the window holds one of these objects and never turns the
// loop. One object for the time of the work offers a Stop and handles what
// a user asks meanwhile, once.
//
// - Turning the event loop: KeepAlive processes pending events when the last
//   turn is at least the interval old (0: at every call) and tells whether
//   the work may go on; Turn processes them now. Without an application
//   object there is nothing to process.
// - Stop: from an event handler during the work (a Stop button, Esc, a
//   close). Sets the flag that KeepAlive returns and calls the work's stop
//   hook once (a statement's hook lets SQLite end it); the work ends at its
//   next check.
// - Re-entry: Current is the innermost work running on this thread, so a
//   command that must not start now (Run, Connect) can refuse. A request
//   that must wait for the end (closing the page or the program) stops the
//   work and is kept with AfterWork: one request, the latest, runs once from
//   the event loop after the outermost work has ended.
//
// Objects nest (a logon's work inside a job's is not expected, but does no
// harm); one held for a worker's time may end before a later one.
#include <QElapsedTimer>

#include <functional>

class TLongWork {
public:
    using TStopHook = std::function<void()>;

    // intervalMs: least time between two turns of KeepAlive.
    explicit TLongWork(TStopHook onStop = {}, int intervalMs = 0);
    ~TLongWork();
    TLongWork(const TLongWork&) = delete;
    TLongWork& operator=(const TLongWork&) = delete;

    // Processes pending events when due; false once Stop was called.
    bool KeepAlive();
    // Processes pending events now.
    void Turn();
    void Stop();
    bool IsStopped() const { return Stopped; }
    // Milliseconds since the work began.
    qint64 ElapsedMs() const { return Started.elapsed(); }

    // The innermost work running on this thread; null when none runs.
    static TLongWork* Current();
    // Stops the running work and runs the action from the event loop once
    // it has ended (a later request replaces an earlier one). Returns false
    // and does nothing when no work runs: the caller acts now.
    static bool DeferUntilDone(std::function<void()> action);

private:
    TStopHook OnStop;
    int IntervalMs;
    bool Stopped = false;
    QElapsedTimer Started;
    QElapsedTimer SinceTurn;
    TLongWork* Outer;
};
