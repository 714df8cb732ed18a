#pragma once
// Reading one large value of a table row by parts, without reading the whole
// value first: SQLite's incremental BLOB reading by rowid. Works for TEXT and
// BLOB values of rowid tables; a NULL or a number, a view, a table WITHOUT
// ROWID or a row that is gone make Open raise the data-access error (the
// caller then reads the value whole).
//
// The reader holds a read of the database (like an unfinished statement)
// while it is open: close it when the value is no longer shown. A change of
// the row through any statement ends it; a read then raises. It is a client
// of its connection, closed when the connection closes.
#include "platform/sqlite/UDbConnection.h"

#include <cstdint>
#include <string>

struct sqlite3_blob;

class TDbBlobReader : public TDbConnectionClient {
public:
    explicit TDbBlobReader(TDbConnection* connection);
    ~TDbBlobReader() override;
    TDbBlobReader(const TDbBlobReader&) = delete;
    TDbBlobReader& operator=(const TDbBlobReader&) = delete;

    // Opens the value of column in the row rowid of database.table (database
    // "main", "temp" or an attached name), read-only. Closes what was open.
    void Open(const std::string& database, const std::string& table, const std::string& column,
              std::int64_t rowid);
    void Close();
    bool IsOpen() const { return Blob != nullptr; }
    // The value's size in bytes.
    std::int64_t Size() const;
    // Copies up to count bytes from offset into buffer; returns how many
    // (fewer at the end of the value, 0 past it).
    std::int64_t Read(std::int64_t offset, void* buffer, std::int64_t count) const;

private:
    void ReleaseStatements() override { Close(); }
    void ConnectionDestroyed() override;

    TDbConnection* Connection;
    sqlite3_blob* Blob = nullptr;
    int Bytes = 0;
};
