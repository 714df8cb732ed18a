#include "db/USqlRecordCounter.h"

#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

// What the worker and the counter share: the worker's handle (to interrupt
// it), whether the counter is gone, and whether the worker has ended.
struct TSqlRecordCounter::TShared {
    std::mutex Mutex;
    struct sqlite3* Handle = nullptr;
    bool Stopped = false;
    std::atomic<bool> Ended{false};
};

namespace {

// The workers of counters that are gone. Each is joined once it has ended;
// those still running when the program ends are waited for then (this
// object is made after the first connection's registry, so it goes before
// it).
class TWorkerReaper {
public:
    ~TWorkerReaper()
    {
        for (TEntry& entry : Workers)
            entry.Thread.join();
    }
    void Adopt(std::thread thread, std::function<bool()> ended)
    {
        std::lock_guard<std::mutex> lock(Mutex);
        JoinEnded();
        Workers.push_back({std::move(thread), std::move(ended)});
    }
    int Unfinished()
    {
        std::lock_guard<std::mutex> lock(Mutex);
        JoinEnded();
        return static_cast<int>(Workers.size());
    }

private:
    struct TEntry {
        std::thread Thread;
        std::function<bool()> Ended;
    };
    void JoinEnded()
    {
        for (auto it = Workers.begin(); it != Workers.end();) {
            if (it->Ended()) {
                it->Thread.join();
                it = Workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex Mutex;
    std::vector<TEntry> Workers;
};

TWorkerReaper& Reaper()
{
    static TWorkerReaper reaper;
    return reaper;
}

}  // namespace

TSqlRecordCounter::TSqlRecordCounter(const TDbConnection& source, const std::string& sql, QObject* context,
                                      std::function<void(std::int64_t)> done)
    : Shared(std::make_shared<TShared>())
{
    auto connection = std::make_shared<TDbConnection>();
    ConfigureLike(source, *connection);
    Reaper();  // made before any worker can need it
    Worker = std::thread([shared = Shared, connection, sql, context, done] {
        std::int64_t count = -1;
        try {
            connection->Connect();
            std::unique_lock<std::mutex> lock(shared->Mutex);
            shared->Handle = connection->GetHandle();
            const bool stopped = shared->Stopped;
            lock.unlock();
            if (!stopped) {
                TDbQuery query(connection.get());
                query.SetSql(sql);
                query.Open();
                count = query.GetInt64(0);
            }
        } catch (const std::exception&) {
            count = -1;
        }
        {
            std::lock_guard<std::mutex> lock(shared->Mutex);
            shared->Handle = nullptr;
            // Under the lock: the counter, and its context, are not gone
            // before the notice is queued (Qt drops it when the context goes).
            if (!shared->Stopped && count >= 0)
                QMetaObject::invokeMethod(
                    context, [done, count] { done(count); }, Qt::QueuedConnection);
        }
        connection->Disconnect();
        shared->Ended = true;
    });
}

TSqlRecordCounter::~TSqlRecordCounter()
{
    {
        std::lock_guard<std::mutex> lock(Shared->Mutex);
        Shared->Stopped = true;
        if (Shared->Handle)
            TDbConnection::Interrupt(Shared->Handle);
    }
    Reaper().Adopt(std::move(Worker), [shared = Shared] { return shared->Ended.load(); });
}

void TSqlRecordCounter::ConfigureLike(const TDbConnection& source, TDbConnection& target)
{
    target.SetProviderName(source.GetProviderName());
    target.SetDatabase(source.GetDatabase());
    target.SetPassword(source.GetPassword());
    target.SpecificOptions() = source.SpecificOptions();
    target.SetSpecificOption("ForceCreateDatabase", "False");
    // The scheme the logon found: no trial of each scheme in turn.
    if (!source.GetOpenedCipher().empty())
        target.SetSpecificOption("EncryptionAlgorithm", source.GetOpenedCipher());
}

int TSqlRecordCounter::UnfinishedWorkers()
{
    return Reaper().Unfinished();
}
