#pragma once
// A bench driver waits for the window as a user would: the application's
// event loop runs (and sleeps while nothing is due), and a precise 1 ms
// timer asks whether the awaited state has come.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until done() holds or limitMs have passed.
inline void RunEventLoopUntil(const std::function<bool()>& done, int limitMs = 600000)
{
    if (done())
        return;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= limitMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
}
