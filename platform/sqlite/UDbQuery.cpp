/*
 * Wraps one sqlite3_stmt that Statement() prepares on first use and Unprepare finalizes whenever
 * the text or connection changes. Three flags track the cursor: Run means stepped since the last
 * reset, Active means Open began a cursor, and AtEnd means there is no current row. BindTarget
 * resets a stepped statement before any binding, since SQLite binds only to a reset statement. The
 * query registers as a client of its connection, which can tell it to drop its statement or that
 * the connection is going away. File parameters are read into per-parameter buffers and bound
 * without copying, so those buffers must outlive the binding.
 */
#include "platform/sqlite/UDbQuery.h"

#include "core/UNameValueList.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbMemory.h"
#include "platform/sqlite/USqlText.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

TDbQuery::TDbQuery(TDbConnection* connection)
{
    // Going through SetConnection registers the query as a client of the connection.
    SetConnection(connection);
}

TDbQuery::~TDbQuery()
{
    // The statement is finalized while the connection is still known, and only then does the query
    // deregister.
    Unprepare();
    if (Connection)
        Connection->RemoveClient(this);
}

void TDbQuery::SetConnection(TDbConnection* connection)
{
    // Setting the same connection again keeps the prepared statement and its bindings.
    if (connection == Connection)
        return;
    // The statement belongs to the old connection's handle, so it is finalized before the switch.
    Unprepare();
    if (Connection)
        Connection->RemoveClient(this);
    Connection = connection;
    if (Connection)
        Connection->AddClient(this);
}

void TDbQuery::SetSql(const std::string& sql)
{
    Unprepare();
    // Parameter positions change with the text, so the file buffers indexed by them are dropped.
    FileBuffers.clear();
    Sql = sql;
}

void TDbQuery::Prepare()
{
    if (Stmt)
        return;
    if (!Connection)
        RaiseDataAccessError("the query has no connection");
    sqlite3* db = Connection->GetHandle();
    std::vector<std::string> names;
    // TranslateParameters produces the text SQLite sees and fills names, one entry per position. A
    // limit argument of -1 reads the connection's current limit without changing it.
    const std::string text = TranslateParameters(Sql, names, sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept and run many times.
    const int rc = sqlite3_prepare_v3(db, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, &tail);
    if (rc != SQLITE_OK)
        RaiseSqliteError(db, rc);
    // SQLite returns no statement and SQLITE_OK for text made only of blanks and comments.
    if (!stmt)
        RaiseDataAccessError("the SQL text holds no statement");
    // tail points just past the first statement in the translated text; anything after it other
    // than blanks and comments is a second statement.
    if (!OnlyBlanksAndComments(std::string_view(tail, static_cast<size_t>(text.data() + text.size() - tail)))) {
        sqlite3_finalize(stmt);
        RaiseDataAccessError("the SQL text holds more than one statement (run it as a script)");
    }
    Stmt = stmt;
    ParamNames = std::move(names);
    // Sized to SQLite's count so that positions 1..count are always valid; added entries are
    // empty, which marks them as positional.
    ParamNames.resize(static_cast<size_t>(sqlite3_bind_parameter_count(Stmt)));
}

void TDbQuery::Unprepare()
{
    // Eof is true after this, and a later Open prepares afresh.
    Active = false;
    AtEnd = true;
    Run = false;
    FieldTypes.clear();
    if (Stmt) {
        sqlite3_finalize(Stmt);
        Stmt = nullptr;
    }
}

void TDbQuery::ReleaseStatements()
{
    Unprepare();
}

void TDbQuery::ConnectionDestroyed()
{
    Stmt = nullptr;  // finished by the connection before it went
    // With Stmt already null, Unprepare only resets the flags and field types.
    Unprepare();
    // The connection pointer is cleared without RemoveClient, as the connection itself is ending.
    Connection = nullptr;
}

sqlite3_stmt* TDbQuery::Statement()
{
    if (!Stmt)
        Prepare();
    return Stmt;
}

bool TDbQuery::IsReadOnly()
{
    return sqlite3_stmt_readonly(Statement()) != 0;
}

int TDbQuery::GetParamCount()
{
    // Called only so that ParamNames is filled by the preparation.
    Statement();
    return static_cast<int>(ParamNames.size());
}

std::string TDbQuery::GetParamName(int index)
{
    Statement();
    if (index < 1 || index > static_cast<int>(ParamNames.size()))
        RaiseDataAccessError("no parameter number " + std::to_string(index) + " in the statement");
    return ParamNames[static_cast<size_t>(index - 1)];
}

int TDbQuery::FindParam(std::string_view name)
{
    Statement();
    for (size_t i = 0; i < ParamNames.size(); ++i)
        if (!ParamNames[i].empty() && SameText(ParamNames[i], name))
            return static_cast<int>(i) + 1;
    return 0;
}

int TDbQuery::ParamIndex(std::string_view name)
{
    const int index = FindParam(name);
    if (index == 0)
        RaiseDataAccessError("no parameter " + QuotedForMessage(std::string(name)) + " in the statement");
    return index;
}

void TDbQuery::ResetIfRun()
{
    // Only a stepped statement is reset; a reset keeps the current bindings.
    if (Run) {
        sqlite3_reset(Stmt);
        Run = false;
        Active = false;
        AtEnd = true;
    }
}

sqlite3_stmt* TDbQuery::BindTarget()
{
    sqlite3_stmt* stmt = Statement();
    ResetIfRun();
    return stmt;
}

void TDbQuery::CheckBind(int rc, int index)
{
    if (rc == SQLITE_OK)
        return;
    if (rc == SQLITE_RANGE)
        RaiseDataAccessError("no parameter number " + std::to_string(index) + " in the statement");
    // Other failures carry SQLite's message for the connection.
    RaiseSqliteError(sqlite3_db_handle(Stmt), rc, "cannot set parameter " + std::to_string(index));
}

void TDbQuery::BindNull(int index)
{
    CheckBind(sqlite3_bind_null(BindTarget(), index), index);
}

void TDbQuery::BindInt64(int index, std::int64_t value)
{
    CheckBind(sqlite3_bind_int64(BindTarget(), index, value), index);
}

void TDbQuery::BindDouble(int index, double value)
{
    CheckBind(sqlite3_bind_double(BindTarget(), index, value), index);
}

void TDbQuery::BindTextAs(int index, std::string_view text, bool copy)
{
    // An empty view may have a null data pointer; "" keeps the value an empty text instead of
    // NULL. SQLITE_STATIC keeps the caller's pointer without a copy.
    CheckBind(sqlite3_bind_text64(BindTarget(), index, text.empty() ? "" : text.data(), text.size(),
                                  copy ? SQLITE_TRANSIENT : SQLITE_STATIC, SQLITE_UTF8),
              index);
}

void TDbQuery::BindBlobAs(int index, const void* data, size_t size, bool copy)
{
    sqlite3_stmt* stmt = BindTarget();
    // A blob of no bytes stays a blob: a null pointer would bind NULL.
    CheckBind(size == 0 ? sqlite3_bind_zeroblob(stmt, index, 0)
                        : sqlite3_bind_blob64(stmt, index, data, size, copy ? SQLITE_TRANSIENT : SQLITE_STATIC),
              index);
}

namespace {
// Closes a file descriptor when it leaves scope.
struct TFdCloser {
    // A negative Fd means the descriptor was handed on and must not be closed.
    int Fd;
    ~TFdCloser()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// First size of the buffer for a file whose size is not known in advance
// (files under /proc report 0).
constexpr size_t UnknownSizeStep = 64 * 1024;
}

void TDbQuery::BindFile(int index, const std::string& fileName, bool asText)
{
    BindFileAs(index, fileName, asText, 0, nullptr);
}

int TDbQuery::BindFileOrZeroBlob(int index, const std::string& fileName, std::uint64_t streamAbove,
                                 std::uint64_t& size)
{
    size = 0;
    return BindFileAs(index, fileName, false, streamAbove, &size);
}

int TDbQuery::BindFileAs(int index, const std::string& fileName, bool asText, std::uint64_t streamAbove,
                         std::uint64_t* streamSize)
{
    sqlite3_stmt* stmt = BindTarget();
    // Checked here, before sqlite3_bind reports it, because the position also indexes FileBuffers.
    if (index < 1 || index > static_cast<int>(ParamNames.size()))
        RaiseDataAccessError("no parameter number " + std::to_string(index) + " in the statement");
    // Grows to one buffer per parameter only when a file is first bound.
    if (FileBuffers.size() < ParamNames.size())
        FileBuffers.resize(ParamNames.size());
    TFileBuffer& buffer = FileBuffers[static_cast<size_t>(index - 1)];
    // Until the new file is read whole the parameter holds no old value.
    sqlite3_bind_null(stmt, index);
    const std::string quoted = QuotedForMessage(fileName);

    // Not blocking, so that a fifo or a device put in place of the file
    // cannot hold the job; the kind is checked on the opened file.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        RaiseDataAccessError("cannot read the file " + quoted + ": " + std::strerror(errno));
    TFdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        RaiseDataAccessError("cannot read the file " + quoted + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        RaiseDataAccessError("cannot read the file " + quoted + ": not a regular file");

    // No memory is taken for a file beyond SQLite's length limit.
    sqlite3* db = sqlite3_db_handle(stmt);
    // A limit argument of -1 reads the connection's current maximum length of a string or blob.
    const auto limit = static_cast<size_t>(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1));
    const auto tooBig = [&](const std::string& size) {
        RaiseDataAccessError("the file " + quoted + " (" + size + " bytes) is longer than the database's limit of " +
                             std::to_string(limit) + " bytes: string or blob too big");
    };
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > limit)
        tooBig(std::to_string(info.st_size));
    // Only BindFileOrZeroBlob passes streamSize. Example: with streamAbove 0, an empty file is
    // still read and bound here, and any longer file is streamed.
    if (streamSize && static_cast<std::uint64_t>(info.st_size) > streamAbove) {
        // Not read here: the caller writes the file into the zero-filled value.
        const auto size = static_cast<std::uint64_t>(info.st_size);
        // Binds size bytes of zeros, which SQLite allocates in the stored row, not in this
        // process.
        CheckBind(sqlite3_bind_zeroblob64(stmt, index, size), index);
        *streamSize = size;
        // Ownership of the descriptor passes to the caller, who must close it.
        closer.Fd = -1;
        return fd;
    }

    // Room for one byte more than the reported size, so the end of the file
    // is seen without a second buffer; a file that grew is read on.
    const auto reserve = [&](size_t wanted, size_t keep) {
        // Does nothing when the buffer is already big enough; otherwise it copies the first keep
        // bytes into a new array.
        if (buffer.Capacity >= wanted)
            return;
        try {
            std::unique_ptr<char[]> data(new char[wanted]);
            if (keep)
                std::memcpy(data.get(), buffer.Data.get(), keep);
            buffer.Data = std::move(data);
            buffer.Capacity = wanted;
        } catch (const std::bad_alloc&) {
            // Nothing half-made stays behind: the next file starts afresh.
            buffer.Data.reset();
            buffer.Capacity = 0;
            RaiseDataAccessError("not enough memory to read the file " + quoted + " (" + std::to_string(wanted) +
                                 " bytes)");
        }
    };
    const size_t reported = static_cast<size_t>(info.st_size);
    // A buffer already at least one byte longer than the file is reused as it is.
    if (buffer.Capacity < reported + 1) {
        // Dropping the old buffer first keeps one large object in memory at a time.
        buffer.Data.reset();
        buffer.Capacity = 0;
        // Example: a file of 1000 bytes gets 1001 bytes. The read returns 1000, the buffer is not
        // full, and the next read returns 0, so it takes no growth and no second pass.
        reserve(reported == 0 ? UnknownSizeStep : reported + 1, 0);
    }
    size_t done = 0;
    for (;;) {
        // A full buffer means the file may hold more than its reported size.
        if (done == buffer.Capacity) {
            if (done > limit)
                tooBig("more than " + std::to_string(limit));
            // Doubles the buffer, but never past limit+1, which is enough to show that the file
            // exceeds the limit. Example: a limit of 1000 and a capacity of 800 grow to 1001, not
            // 1600.
            reserve(std::min(buffer.Capacity * 2, limit + 1), done);
        }
        const ssize_t got = ::read(fd, buffer.Data.get() + done, buffer.Capacity - done);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RaiseDataAccessError("cannot read the file " + quoted + ": " + std::strerror(errno));
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    // A file that grew past the limit while it was read is refused before binding.
    if (done > limit)
        tooBig("more than " + std::to_string(limit));
    // Bound without copying: the buffer stays with the query until the next file for this
    // parameter or the next SetSql.
    if (asText)
        BindTextStatic(index, std::string_view(buffer.Data.get(), done));
    else
        BindBlobStatic(index, buffer.Data.get(), done);
    // -1 tells BindFileOrZeroBlob's caller that no descriptor is to be written or closed.
    return -1;
}

void TDbQuery::ClearParams()
{
    // Every parameter becomes NULL; the statement is reset first if it was stepped.
    sqlite3_clear_bindings(BindTarget());
}

std::int64_t TDbQuery::Execute()
{
    if (Connection)
        Connection->RequireIdle();
    sqlite3_stmt* stmt = Statement();
    ResetIfRun();
    int rc;
    // Rows the statement returns are stepped over and dropped.
    do
        rc = sqlite3_step(stmt);
    while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
        sqlite3* db = sqlite3_db_handle(stmt);
        // The message is copied before the reset, which can change the connection's error state.
        const std::string message = sqlite3_errmsg(db);
        sqlite3_reset(stmt);
        RaiseDataAccessError(message);
    }
    // sqlite3_changes64 reports the last write on the connection, so a read-only statement returns
    // 0 rather than an earlier write's count.
    const std::int64_t changes = sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes64(sqlite3_db_handle(stmt));
    // The reset ends the run but keeps the bindings for the next Execute.
    sqlite3_reset(stmt);
    return changes;
}

void TDbQuery::Step()
{
    // Used only after Open has prepared and reset the statement, so Stmt is set.
    const int rc = sqlite3_step(Stmt);
    if (rc == SQLITE_ROW) {
        AtEnd = false;
        return;
    }
    AtEnd = true;
    // At the end Run stays true, so the next binding or Open resets the statement.
    if (rc == SQLITE_DONE)
        return;
    // The message is copied before the reset, which may change it.
    const std::string message = sqlite3_errmsg(sqlite3_db_handle(Stmt));
    sqlite3_reset(Stmt);
    Run = false;
    Active = false;
    RaiseDataAccessError(message);
}

void TDbQuery::Open()
{
    if (Connection)
        Connection->RequireIdle();
    Statement();
    ResetIfRun();
    // Field types are computed again from the new run's first row.
    FieldTypes.clear();
    Run = true;
    Active = true;
    // Loads the first row, so Eof is correct right after Open.
    Step();
}

void TDbQuery::Next()
{
    if (Connection)
        Connection->RequireIdle();
    // Once at the end, or when not open, Next does nothing.
    if (Active && !AtEnd)
        Step();
}

void TDbQuery::Close()
{
    // Only a stepped statement needs a reset.
    if (Stmt && Run)
        sqlite3_reset(Stmt);
    // The allocator's kept large buffer, which may hold a value of the last row, is freed with the
    // cursor.
    ReleaseDbMemoryCache();
    Run = false;
    Active = false;
    AtEnd = true;
    FieldTypes.clear();
}

int TDbQuery::GetFieldCount()
{
    // Prepares on demand, so the columns are known before Open.
    return sqlite3_column_count(Statement());
}

std::string TDbQuery::GetFieldName(int index)
{
    if (index < 0 || index >= GetFieldCount())
        RaiseDataAccessError("no field number " + std::to_string(index) + " in the result");
    // GetFieldCount has prepared the statement, so Stmt is set.
    const char* name = sqlite3_column_name(Stmt, index);
    return name ? name : "";
}

std::string TDbQuery::GetDeclaredType(int index)
{
    if (index < 0 || index >= GetFieldCount())
        RaiseDataAccessError("no field number " + std::to_string(index) + " in the result");
    const char* type = sqlite3_column_decltype(Stmt, index);
    return type ? type : "";
}

namespace {
std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}
}

std::string TDbQuery::GetOriginDatabase(int index)
{
    if (index < 0 || index >= GetFieldCount())
        RaiseDataAccessError("no field number " + std::to_string(index) + " in the result");
    return TextOrEmpty(sqlite3_column_database_name(Stmt, index));
}

std::string TDbQuery::GetOriginTable(int index)
{
    if (index < 0 || index >= GetFieldCount())
        RaiseDataAccessError("no field number " + std::to_string(index) + " in the result");
    return TextOrEmpty(sqlite3_column_table_name(Stmt, index));
}

std::string TDbQuery::GetOriginColumn(int index)
{
    if (index < 0 || index >= GetFieldCount())
        RaiseDataAccessError("no field number " + std::to_string(index) + " in the result");
    return TextOrEmpty(sqlite3_column_origin_name(Stmt, index));
}

void TDbQuery::LoadFieldTypes()
{
    const bool useUnicode = Connection && Connection->GetUseUnicode();
    const int count = GetFieldCount();
    // The storage class of a column is only valid while there is a current row.
    const bool haveRow = Active && !AtEnd;
    FieldTypes.assign(static_cast<size_t>(count), ftUnknown);
    for (int i = 0; i < count; ++i) {
        const char* declared = sqlite3_column_decltype(Stmt, i);
        // Kind is chosen in order: declared type, then the current row's storage class, then a
        // column from a table becomes a blob and an expression becomes text. Example: "SELECT 1+x"
        // on an empty result gives ftString or ftWideString.
        TFieldType type = FieldTypeOfDeclared(declared ? declared : "", useUnicode);
        if (type == ftUnknown && haveRow)
            type = FieldTypeOfStorageClass(sqlite3_column_type(Stmt, i), useUnicode);
        if (type == ftUnknown)
            type = sqlite3_column_table_name(Stmt, i) ? ftBlob : (useUnicode ? ftWideString : ftString);
        FieldTypes[static_cast<size_t>(i)] = type;
    }
}

TFieldType TDbQuery::GetFieldType(int index)
{
    if (index < 0 || index >= GetFieldCount())
        RaiseDataAccessError("no field number " + std::to_string(index) + " in the result");
    // Computed on the first request and kept until Open, Close or Unprepare clear it.
    if (FieldTypes.empty())
        LoadFieldTypes();
    return FieldTypes[static_cast<size_t>(index)];
}

int TDbQuery::FindField(std::string_view name)
{
    const int count = GetFieldCount();
    for (int i = 0; i < count; ++i) {
        // Stmt is set, since GetFieldCount prepared it.
        const char* fieldName = sqlite3_column_name(Stmt, i);
        if (fieldName && SameText(fieldName, name))
            return i;
    }
    return -1;
}

int TDbQuery::FieldIndex(std::string_view name)
{
    const int index = FindField(name);
    if (index < 0)
        RaiseDataAccessError("field " + QuotedForMessage(std::string(name)) + " not found");
    return index;
}

void TDbQuery::CheckRow(int index) const
{
    // Every value reader goes through this check, so none reads a column without a current row.
    if (!Active || AtEnd)
        RaiseDataAccessError("the query has no current row");
    if (index < 0 || index >= sqlite3_column_count(Stmt))
        RaiseDataAccessError("no field number " + std::to_string(index) + " in the result");
}

bool TDbQuery::IsNull(int index) const
{
    return GetStorageClass(index) == SQLITE_NULL;
}

int TDbQuery::GetStorageClass(int index) const
{
    CheckRow(index);
    return sqlite3_column_type(Stmt, index);
}

std::int64_t TDbQuery::GetInt64(int index) const
{
    CheckRow(index);
    return sqlite3_column_int64(Stmt, index);
}

double TDbQuery::GetDouble(int index) const
{
    CheckRow(index);
    return sqlite3_column_double(Stmt, index);
}

std::string TDbQuery::GetString(int index) const
{
    return std::string(GetText(index));
}

std::string_view TDbQuery::GetText(int index) const
{
    CheckRow(index);
    // The text is fetched before its length, so the length is that of the text form. NULL gives a
    // null pointer and an empty view.
    const unsigned char* text = sqlite3_column_text(Stmt, index);
    const int size = sqlite3_column_bytes(Stmt, index);
    return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string_view();
}

TDbBlobView TDbQuery::GetBlob(int index) const
{
    CheckRow(index);
    TDbBlobView view;
    // The bytes are counted after the blob is fetched; an empty blob may give a null Data with
    // Size 0.
    view.Data = sqlite3_column_blob(Stmt, index);
    view.Size = static_cast<size_t>(sqlite3_column_bytes(Stmt, index));
    return view;
}
