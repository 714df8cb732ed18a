/*
 * Tracks nested long works per thread in a chain that runs from the innermost outward. KeepAlive
 * pumps the Qt event loop at most once per interval and tells whether the work should go on.
 * DeferUntilDone stops every work in the chain and keeps the action until the outermost work is
 * destroyed. That destructor then posts the action to the application's event queue.
 */
#include "core/ULongWork.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace {
thread_local TLongWork* Innermost = nullptr;
// The request kept for the end of the outermost work.
thread_local std::function<void()> Pending;
}

TLongWork::TLongWork(TStopHook onStop, int intervalMs)
    : OnStop(std::move(onStop)), IntervalMs(intervalMs), Outer(Innermost)
{
    Started.start();
    SinceTurn.start();
    Innermost = this;
}

TLongWork::~TLongWork()
{
    // Taken out of the chain where it stands.
    for (TLongWork** link = &Innermost; *link; link = &(*link)->Outer)
        if (*link == this) {
            *link = Outer;
            break;
        }
    // Only the destructor that leaves the chain empty runs the pending action.
    if (Innermost || !Pending)
        return;
    std::function<void()> action = std::move(Pending);
    Pending = nullptr;
    // Queued rather than called, so the action runs after the current call stack unwinds; without
    // an application instance it is dropped.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(action), Qt::QueuedConnection);
}

bool TLongWork::KeepAlive()
{
    if (!Stopped && SinceTurn.elapsed() >= IntervalMs)
        Turn();
    return !Stopped;
}

void TLongWork::Turn()
{
    SinceTurn.start();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TLongWork::Stop()
{
    // OnStop runs at most once per work, even when Stop is called again.
    if (Stopped)
        return;
    Stopped = true;
    if (OnStop)
        OnStop();
}

TLongWork* TLongWork::Current()
{
    return Innermost;
}

bool TLongWork::DeferUntilDone(std::function<void()> action)
{
    if (!Innermost)
        return false;
    // A newer request replaces an older one that is still pending, so only the last one runs.
    Pending = std::move(action);
    for (TLongWork* work = Innermost; work; work = work->Outer)
        work->Stop();
    return true;
}
