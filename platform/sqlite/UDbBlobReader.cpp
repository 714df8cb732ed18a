/*
 * Opens one value of a row for reading by parts through SQLite's incremental BLOB handle, keeps
 * its size, and copies byte ranges out of it. The reader joins its connection's client list, so
 * the connection can close it before releasing statements or going away.
 */
#include "platform/sqlite/UDbBlobReader.h"

#include "platform/sqlite/UDbError.h"

#include <sqlite3.h>

#include <algorithm>

TDbBlobReader::TDbBlobReader(TDbConnection* connection) : Connection(connection)
{
    if (Connection)
        Connection->AddClient(this);
}

TDbBlobReader::~TDbBlobReader()
{
    Close();
    if (Connection)
        Connection->RemoveClient(this);
}

void TDbBlobReader::ConnectionDestroyed()
{
    Close();
    // Forgetting the connection stops the destructor from calling RemoveClient on a connection
    // that no longer exists.
    Connection = nullptr;
}

void TDbBlobReader::Open(const std::string& database, const std::string& table, const std::string& column,
                         std::int64_t rowid)
{
    Close();
    sqlite3* db = Connection ? Connection->GetHandle() : nullptr;
    if (!db)
        RaiseDataAccessError("not connected");
    // The flag 0 opens the value read-only; an empty database name becomes "main".
    const int rc = sqlite3_blob_open(db, database.empty() ? "main" : database.c_str(), table.c_str(),
                                     column.c_str(), static_cast<sqlite3_int64>(rowid), 0, &Blob);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle to close even when opening failed.
        sqlite3_blob_close(Blob);
        Blob = nullptr;
        RaiseSqliteError(db, rc, "reading the value of " + QuotedForMessage(column));
    }
    Bytes = sqlite3_blob_bytes(Blob);
}

void TDbBlobReader::Close()
{
    if (Blob)
        sqlite3_blob_close(Blob);
    Blob = nullptr;
    Bytes = 0;
}

std::int64_t TDbBlobReader::Size() const
{
    return Blob ? Bytes : 0;
}

std::int64_t TDbBlobReader::Read(std::int64_t offset, void* buffer, std::int64_t count) const
{
    if (!Blob)
        RaiseDataAccessError("no value is open for reading");
    // With Bytes 10, offset 8 and count 5, length is min(5, 2) = 2; offset 10 returns 0 without
    // touching SQLite.
    if (offset < 0 || count <= 0 || offset >= Bytes)
        return 0;
    const int length = static_cast<int>(std::min<std::int64_t>(count, Bytes - offset));
    // The read is refused while the connection is lent to another thread or inside its step
    // callback.
    if (Connection)
        Connection->RequireIdle();
    const int rc = sqlite3_blob_read(Blob, buffer, length, static_cast<int>(offset));
    if (rc != SQLITE_OK)
        RaiseSqliteError(Connection ? Connection->GetHandle() : nullptr, rc, "reading a value by parts");
    return length;
}
