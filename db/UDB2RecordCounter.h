#pragma once
// Reads the version of a DB2 server ("select VERSIONNUMBER from
// sysibm.sysversions") once and tells whether it is a version 6 server.
#include <memory>
#include <string>

class TDbConnection;

// What the counter needs of a query. The program runs it on the data-access
// query; tests put a fake in its place.
class TRecordCounterQuery {
public:
    virtual ~TRecordCounterQuery() = default;
    virtual void SetConnection(TDbConnection* connection) = 0;
    virtual void SetSql(const std::string& sql) = 0;
    virtual void Open() = 0;
    virtual bool Eof() const = 0;
    // The field of the current row as text.
    virtual std::string GetString(int index) const = 0;
    virtual void Close() = 0;
};

class TDB2RecordCounter {
public:
    // On a query of the data-access layer.
    TDB2RecordCounter();
    explicit TDB2RecordCounter(std::unique_ptr<TRecordCounterQuery> query);
    ~TDB2RecordCounter();
    TDB2RecordCounter(const TDB2RecordCounter&) = delete;
    TDB2RecordCounter& operator=(const TDB2RecordCounter&) = delete;

    void SetConnection(TDbConnection* connection);
    // Version := the first field of the first row (empty without a row). The
    // query is closed in every case; its errors pass to the caller.
    void LoadVersion();
    // Loads the version when it is still empty; true when it begins with "6".
    bool IsVersion6();
    const std::string& GetVersion() const { return Version; }

private:
    std::unique_ptr<TRecordCounterQuery> Query;
    std::string Version;
};
