/*
 * Wraps an SQLite incremental blob handle for reading and writing one stored value by byte ranges.
 * The object registers with its connection so that ConnectionDestroyed can close the handle and
 * drop the pointer before the connection goes away. Open, Read and Write ask the connection to be
 * idle first. Close ignores the close result; Finish raises on it.
 */
#include "platform/sqlite/UDbBlob.h"

#include "platform/sqlite/UDbError.h"

#include <sqlite3.h>

#include <algorithm>

TDbBlob::TDbBlob(TDbConnection* connection) : Connection(connection)
{
    if (Connection)
        Connection->AddClient(this);
}

TDbBlob::~TDbBlob()
{
    Close();
    if (Connection)
        Connection->RemoveClient(this);
}

void TDbBlob::ConnectionDestroyed()
{
    Close();
    Connection = nullptr;
}

sqlite3* TDbBlob::Handle() const
{
    return Connection && Connection->IsConnected() ? Connection->GetHandle() : nullptr;
}

void TDbBlob::Open(const std::string& database, const std::string& table, const std::string& column,
                   std::int64_t rowid, bool forWriting)
{
    Close();
    sqlite3* db = Handle();
    if (!db)
        RaiseDataAccessError("not connected");
    if (Connection)
        Connection->RequireIdle();
    // An empty database name means "main".
    const int rc = sqlite3_blob_open(db, database.empty() ? "main" : database.c_str(), table.c_str(),
                                     column.c_str(), static_cast<sqlite3_int64>(rowid), forWriting ? 1 : 0, &Blob);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle to close even when opening failed.
        sqlite3_blob_close(Blob);
        Blob = nullptr;
        RaiseSqliteError(db, rc, (forWriting ? "writing the value of " : "reading the value of ") +
                                     QuotedForMessage(column));
    }
    // The size is fixed at open; Read and Write keep within it.
    Bytes = sqlite3_blob_bytes(Blob);
    Writable = forWriting;
}

void TDbBlob::Close()
{
    if (Blob)
        sqlite3_blob_close(Blob);
    Blob = nullptr;
    Bytes = 0;
    Writable = false;
}

void TDbBlob::Finish()
{
    if (!Blob)
        return;
    // The state is cleared before closing, so a failing close leaves no handle that a later Close
    // would close again.
    sqlite3_blob* blob = Blob;
    Blob = nullptr;
    Bytes = 0;
    Writable = false;
    const int rc = sqlite3_blob_close(blob);
    if (rc != SQLITE_OK)
        RaiseSqliteError(Handle(), rc, "closing a value written by parts");
}

std::int64_t TDbBlob::Size() const
{
    return Blob ? Bytes : 0;
}

std::int64_t TDbBlob::Read(std::int64_t offset, void* buffer, std::int64_t count) const
{
    if (!Blob)
        RaiseDataAccessError("no value is open for reading");
    // Out-of-range or empty requests return 0 instead of raising.
    if (offset < 0 || count <= 0 || offset >= Bytes)
        return 0;
    // Example: with Bytes 10, offset 8 and count 5, the call reads 2 bytes.
    const int length = static_cast<int>(std::min<std::int64_t>(count, Bytes - offset));
    if (Connection)
        Connection->RequireIdle();
    const int rc = sqlite3_blob_read(Blob, buffer, length, static_cast<int>(offset));
    if (rc != SQLITE_OK)
        RaiseSqliteError(Handle(), rc, "reading a value by parts");
    return length;
}

void TDbBlob::Write(std::int64_t offset, const void* data, std::int64_t count)
{
    if (!Blob || !Writable)
        RaiseDataAccessError("no value is open for writing");
    if (count <= 0)
        return;
    // Writes cannot grow the value. The test uses Bytes minus offset, so it never adds offset and
    // count. Example: with Bytes 10, offset 8 and count 3, the call raises.
    if (offset < 0 || offset > Bytes || count > Bytes - offset)
        RaiseDataAccessError("a write by parts would pass the end of the value (" + std::to_string(Bytes) +
                             " bytes)");
    if (Connection)
        Connection->RequireIdle();
    const int rc = sqlite3_blob_write(Blob, data, static_cast<int>(count), static_cast<int>(offset));
    if (rc != SQLITE_OK)
        RaiseSqliteError(Handle(), rc, "writing a value by parts");
}
