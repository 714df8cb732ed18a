#include "db/USqlRecordCounter.h"

#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"

#include <memory>
#include <stdexcept>

TSqlRecordCounter::TSqlRecordCounter(const TDbConnection& source, const std::string& sql, QObject* context,
                                      std::function<void(std::int64_t)> done)
{
    auto connection = std::make_shared<TDbConnection>(source.GetProviderName());
    connection->SetDatabase(source.GetDatabase());
    connection->SetPassword(source.GetPassword());
    connection->SpecificOptions() = source.SpecificOptions();
    connection->SetSpecificOption("ForceCreateDatabase", "False");
    Worker = std::thread([this, connection, sql, context, done] {
        std::int64_t count = -1;
        try {
            connection->Connect();
            {
                std::lock_guard<std::mutex> lock(Mutex);
                Handle = connection->GetHandle();
            }
            if (!Stopped) {
                TDbQuery query(connection.get());
                query.SetSql(sql);
                query.Open();
                count = query.GetInt64(0);
            }
        } catch (const std::exception&) {
            count = -1;
        }
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Handle = nullptr;
        }
        connection->Disconnect();
        if (Stopped || count < 0)
            return;
        // Dropped by Qt when the set (and its context) is gone before it
        // arrives.
        QMetaObject::invokeMethod(
            context, [done, count] { done(count); }, Qt::QueuedConnection);
    });
}

TSqlRecordCounter::~TSqlRecordCounter()
{
    Stopped = true;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (Handle)
            TDbConnection::Interrupt(Handle);
    }
    Worker.join();
}
