/*
 * Installs a one-shot handler for SIGINT and SIGTERM that only stores the signal number in a
 * sig_atomic_t flag, which the job loop polls through JobInterruptSignal. The guard's destructor
 * restores the previous handlers.
 */
#include "transfer/UJobInterrupt.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t InterruptSignal = 0;

extern "C" void RecordInterrupt(int signal)
{
    InterruptSignal = signal;
}
}

struct TJobInterruptGuard::TSaved {
    struct sigaction Int {};
    struct sigaction Term {};
};

TJobInterruptGuard::TJobInterruptGuard() : Saved(new TSaved)
{
    // The flag is cleared so that a signal recorded during an earlier job does not stop this one.
    InterruptSignal = 0;
    struct sigaction action {};
    action.sa_handler = RecordInterrupt;
    sigemptyset(&action.sa_mask);
    // Once: a second signal ends the process the ordinary way.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, &Saved->Int);
    sigaction(SIGTERM, &action, &Saved->Term);
}

TJobInterruptGuard::~TJobInterruptGuard()
{
    sigaction(SIGINT, &Saved->Int, nullptr);
    sigaction(SIGTERM, &Saved->Term, nullptr);
    delete Saved;
}

int JobInterruptSignal()
{
    return InterruptSignal;
}

std::string JobSignalName(int signal)
{
    if (signal == SIGINT)
        return "SIGINT";
    if (signal == SIGTERM)
        return "SIGTERM";
    return "signal " + std::to_string(signal);
}
