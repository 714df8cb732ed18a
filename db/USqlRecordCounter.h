#pragma once
// Counts the rows of a statement in a worker thread, on a connection of its
// own to the same file (a large table not in the cache takes seconds),
// opened with the cipher that opened the source connection (no trial of
// every scheme). The count is handed to done on the thread of context,
// through its event loop, and dropped when the counter is gone by then.
// Destroying the counter interrupts the count and does not wait for the
// worker: a worker still opening its connection ends on its own, and the
// last of them are waited for when the program ends.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class TDbConnection;

class TSqlRecordCounter {
public:
    // sql gives the count as its one value.
    TSqlRecordCounter(const TDbConnection& source, const std::string& sql, QObject* context,
                      std::function<void(std::int64_t)> done);
    ~TSqlRecordCounter();
    TSqlRecordCounter(const TSqlRecordCounter&) = delete;
    TSqlRecordCounter& operator=(const TSqlRecordCounter&) = delete;

    // Sets target up to open the file of source as source has it open: its
    // password, options and the cipher that opened it, never creating it.
    static void ConfigureLike(const TDbConnection& source, TDbConnection& target);
    // Workers of counters already gone that have not ended yet (tests).
    static int UnfinishedWorkers();

private:
    struct TShared;
    std::shared_ptr<TShared> Shared;
    std::thread Worker;
};
