#pragma once
// Counts the rows of a statement in a worker thread, on a connection of its
// own to the same file (a large table not in the cache takes seconds). The
// count is handed to done on the thread of context, through its event
// loop, and dropped when context is gone by then. Destroying the counter
// interrupts the count and waits for the worker.
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TDbConnection;
struct sqlite3;

class TSqlRecordCounter {
public:
    // sql gives the count as its one value.
    TSqlRecordCounter(const TDbConnection& source, const std::string& sql, QObject* context,
                      std::function<void(std::int64_t)> done);
    ~TSqlRecordCounter();
    TSqlRecordCounter(const TSqlRecordCounter&) = delete;
    TSqlRecordCounter& operator=(const TSqlRecordCounter&) = delete;

private:
    std::thread Worker;
    std::mutex Mutex;
    sqlite3* Handle = nullptr;
    std::atomic<bool> Stopped{false};
};
