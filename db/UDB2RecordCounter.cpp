/*
 * Reads a DB2 server's version through a replaceable query object, caches the text and answers
 * whether it is a version 6 server.
 */
#include "db/UDB2RecordCounter.h"

#include "platform/sqlite/UDbQuery.h"

namespace {
// Adapts the data-access query to the counter's query interface by forwarding each call unchanged.
class TDataAccessCounterQuery : public TRecordCounterQuery {
public:
    void SetConnection(TDbConnection* connection) override { Query.SetConnection(connection); }
    void SetSql(const std::string& sql) override { Query.SetSql(sql); }
    void Open() override { Query.Open(); }
    bool Eof() const override { return Query.Eof(); }
    std::string GetString(int index) const override { return Query.GetString(index); }
    void Close() override { Query.Close(); }

private:
    TDbQuery Query;
};
}

TDB2RecordCounter::TDB2RecordCounter() : Query(std::make_unique<TDataAccessCounterQuery>())
{
}

TDB2RecordCounter::TDB2RecordCounter(std::unique_ptr<TRecordCounterQuery> query) : Query(std::move(query))
{
}

TDB2RecordCounter::~TDB2RecordCounter() = default;

void TDB2RecordCounter::SetConnection(TDbConnection* connection)
{
    Query->SetConnection(connection);
}

void TDB2RecordCounter::LoadVersion()
{
    Version.clear();
    Query->SetSql("select VERSIONNUMBER from sysibm.sysversions");
    // The query is closed on both paths. On error it is closed before the exception is rethrown.
    try {
        Query->Open();
        if (!Query->Eof())
            Version = Query->GetString(0);
    } catch (...) {
        Query->Close();
        throw;
    }
    Query->Close();
}

bool TDB2RecordCounter::IsVersion6()
{
    // Only a non-empty version is cached. A server that returns no row, or an empty value, is
    // asked again on every call.
    if (Version.empty())
        LoadVersion();
    // A version text such as "06..." does not count, because only a leading '6' does.
    return !Version.empty() && Version[0] == '6';
}
