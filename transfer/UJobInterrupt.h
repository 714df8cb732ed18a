#pragma once
// Ends a command-line job cleanly on SIGINT or SIGTERM. While a
// TJobInterruptGuard lives, the first of those signals only records itself;
// the record loop of every converter looks at it before each record and
// stops as after Stop, so the job commits (or rolls back) and finishes as
// usual, and the caller can log how it ended. A second signal has its
// default effect (the process ends at once; SQLite's journal keeps the
// database whole).
#include <string>

class TJobInterruptGuard {
public:
    // Clears a recorded signal and installs the handlers.
    TJobInterruptGuard();
    // Restores the handlers that were there before.
    ~TJobInterruptGuard();
    TJobInterruptGuard(const TJobInterruptGuard&) = delete;
    TJobInterruptGuard& operator=(const TJobInterruptGuard&) = delete;

private:
    struct TSaved;
    TSaved* Saved;
};

// The signal that asked the running job to end; 0 when none did.
int JobInterruptSignal();
// "SIGINT", "SIGTERM", or "signal N".
std::string JobSignalName(int signal);
