#pragma once
// One large value of a table row, read or written by parts without holding
// it whole: SQLite's incremental BLOB access by rowid. Works for TEXT and
// BLOB values of rowid tables; a NULL or a number, a view, a table WITHOUT
// ROWID or a row that is gone make Open raise the data-access error (a
// reader then reads the value whole).
//
// Writing changes bytes in place and never the value's size: a value to be
// written by parts is first stored as a zero-filled BLOB of its final size
// (zeroblob(n)). A value of an indexed column cannot be opened for writing.
//
// The object holds a read of the database (like an unfinished statement)
// while it is open: close it when the value is no longer needed. A change of
// the row through any statement ends it; a read or write then raises. It is
// a client of its connection, closed when the connection closes.
#include "platform/sqlite/UDbConnection.h"

#include <cstdint>
#include <string>

struct sqlite3_blob;

class TDbBlob : public TDbConnectionClient {
public:
    explicit TDbBlob(TDbConnection* connection);
    ~TDbBlob() override;
    TDbBlob(const TDbBlob&) = delete;
    TDbBlob& operator=(const TDbBlob&) = delete;

    // Opens the value of column in the row rowid of database.table (database
    // "main", "temp" or an attached name; empty is "main"), for reading
    // only or also for writing. Closes what was open.
    void Open(const std::string& database, const std::string& table, const std::string& column,
              std::int64_t rowid, bool forWriting = false);
    // Closes without raising (what was written stays written).
    void Close();
    // Closes and raises the error SQLite reports for the close (a write
    // that could not be completed); nothing happens when not open.
    void Finish();
    bool IsOpen() const { return Blob != nullptr; }
    // The value's size in bytes.
    std::int64_t Size() const;
    // Copies up to count bytes from offset into buffer; returns how many
    // (fewer at the end of the value, 0 past it).
    std::int64_t Read(std::int64_t offset, void* buffer, std::int64_t count) const;
    // Writes count bytes at offset; a write that would pass the end of the
    // value raises, as does a value opened only for reading.
    void Write(std::int64_t offset, const void* data, std::int64_t count);

private:
    void ReleaseStatements() override { Close(); }
    void ConnectionDestroyed() override;
    sqlite3* Handle() const;

    TDbConnection* Connection;
    sqlite3_blob* Blob = nullptr;
    int Bytes = 0;
    bool Writable = false;
};
