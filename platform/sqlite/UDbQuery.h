#pragma once
// One SQL statement on a connection: prepared once, parameters bound by name
// or position, executed many times, rows read through a forward-only cursor.
//
// Parameters: "?" is the next positional parameter, "?NNN" the parameter
// number NNN; a named parameter is ":name" (also "@name" or "$name"), where
// name is made of letters, digits, "_", "$" and non-ASCII characters, with
// SQLite's "::" pairs and a "(...)" without blanks at its end, or a quoted
// name that may hold any character: ":[any name]" (ends at the first "]") or
// ':"any name"' (a '"' inside written twice). So ":" + the quoted column name
// of the dialect always works, whatever the column is called. Names are
// compared without regard to ASCII letter case; a name used twice is one
// parameter. Parameters are numbered from 1 by first appearance (SQLite's
// own rule). Text inside string literals, quoted identifiers and comments is
// never taken for a parameter, nor is a "$" inside a name ("price$usd").
//
// The text must hold one statement (blanks, comments and ";" may follow it).
//
// Buffers bound with the "Static" binders are not copied: they must stay
// valid and unchanged until the statement has run (Execute or the last
// Next), or the parameter is bound again. Values read from the current row
// (GetText, GetBlob) stay valid until the cursor moves or the query closes.
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UFieldType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

struct TDbBlobView {
    const void* Data = nullptr;
    size_t Size = 0;
};

class TDbQuery : public TDbConnectionClient {
public:
    explicit TDbQuery(TDbConnection* connection = nullptr);
    ~TDbQuery() override;
    TDbQuery(const TDbQuery&) = delete;
    TDbQuery& operator=(const TDbQuery&) = delete;

    void SetConnection(TDbConnection* connection);
    TDbConnection* GetConnection() const { return Connection; }

    // A new text closes the query and drops the prepared statement and the
    // file buffers.
    void SetSql(const std::string& sql);
    const std::string& GetSql() const { return Sql; }

    // Prepares the text once (the binders and Open/Execute do it on demand).
    void Prepare();
    bool IsPrepared() const { return Stmt != nullptr; }
    // Finishes the prepared statement (kept text; prepared again on demand).
    void Unprepare();
    // True when the statement does not write to the database.
    bool IsReadOnly();

    // Parameters (positions from 1).
    int GetParamCount();
    // The name of a parameter; empty for a positional one.
    std::string GetParamName(int index);
    // The position of the named parameter; 0 when there is none.
    int FindParam(std::string_view name);
    // As FindParam, raising a data-access error naming the parameter.
    int ParamIndex(std::string_view name);

    void BindNull(int index);
    void BindInt64(int index, std::int64_t value);
    void BindDouble(int index, double value);
    // Copied. A size of 0 binds an empty value, never NULL.
    void BindText(int index, std::string_view text) { BindTextAs(index, text, true); }
    void BindBlob(int index, const void* data, size_t size) { BindBlobAs(index, data, size, true); }
    // Not copied (see above).
    void BindTextStatic(int index, std::string_view text) { BindTextAs(index, text, false); }
    void BindBlobStatic(int index, const void* data, size_t size) { BindBlobAs(index, data, size, false); }
    // The whole file, read into a buffer that the query keeps for this
    // parameter and reuses for the next file. asText stores the bytes as text
    // (for text column kinds), otherwise as a blob. Only a regular file is
    // read (checked on the file opened without blocking, so a fifo or device
    // cannot hold the caller); it is read to its end, whatever size it
    // reports; a file beyond SQLite's length limit fails ("string or blob too
    // big") before any memory is taken for it. After any failure the
    // parameter is NULL and the buffer ready for the next file.
    void BindFile(int index, const std::string& fileName, bool asText = false);
    // As BindFile, but a regular file longer than streamAbove bytes is not
    // read: the parameter becomes a zero-filled blob of the file's size (set
    // in size), and the file, opened for reading, is returned for the caller
    // to write into the stored value and close. -1 when the file was bound
    // as BindFile binds it.
    int BindFileOrZeroBlob(int index, const std::string& fileName, std::uint64_t streamAbove, std::uint64_t& size);
    // The same, by parameter name.
    void BindNull(std::string_view name) { BindNull(ParamIndex(name)); }
    void BindInt64(std::string_view name, std::int64_t value) { BindInt64(ParamIndex(name), value); }
    void BindDouble(std::string_view name, double value) { BindDouble(ParamIndex(name), value); }
    void BindText(std::string_view name, std::string_view text) { BindText(ParamIndex(name), text); }
    void BindBlob(std::string_view name, const void* data, size_t size) { BindBlob(ParamIndex(name), data, size); }
    void BindFile(std::string_view name, const std::string& fileName, bool asText = false)
    {
        BindFile(ParamIndex(name), fileName, asText);
    }
    // Every parameter back to NULL.
    void ClearParams();

    // Runs a statement to its end and returns the number of rows it changed
    // (for insert, update and delete; rows it returns are passed over). The
    // parameters stay bound for the next run.
    std::int64_t Execute();

    // Runs the statement and moves to its first row (Eof when there is none).
    void Open();
    bool IsActive() const { return Active; }
    bool Eof() const { return !Active || AtEnd; }
    // The next row; Eof afterwards when there was none.
    void Next();
    // Ends the run; the statement stays prepared and its parameters bound.
    void Close();

    // Result columns (positions from 0); known once prepared.
    int GetFieldCount();
    std::string GetFieldName(int index);
    // The declared type of a table column ("VARCHAR(50)"); empty for an expression.
    std::string GetDeclaredType(int index);
    // Where a column comes from (empty for an expression): the database
    // ("main", an attached name), the table and the table's column; a rowid
    // selected by that name gives "rowid", the alias of an integer primary
    // key gives that column's name.
    std::string GetOriginDatabase(int index);
    std::string GetOriginTable(int index);
    std::string GetOriginColumn(int index);
    // The field kind (see UFieldType.h); fixed from Open until Close.
    TFieldType GetFieldType(int index);
    // Position of the field with this name (letter case ignored); -1 when none.
    int FindField(std::string_view name);
    // As FindField, raising a data-access error naming the field.
    int FieldIndex(std::string_view name);

    // Values of the current row.
    bool IsNull(int index) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int GetStorageClass(int index) const;
    std::int64_t GetInt64(int index) const;
    double GetDouble(int index) const;
    // The value as text (numbers converted by SQLite, bytes unchanged).
    std::string GetString(int index) const;
    std::string_view GetText(int index) const;
    TDbBlobView GetBlob(int index) const;

    void ReleaseStatements() override;
    void ConnectionDestroyed() override;

private:
    sqlite3_stmt* Statement();
    void ResetIfRun();
    // The prepared statement, ready for binding (a run in progress ended).
    sqlite3_stmt* BindTarget();
    void CheckBind(int rc, int index);
    void BindTextAs(int index, std::string_view text, bool copy);
    void BindBlobAs(int index, const void* data, size_t size, bool copy);
    int BindFileAs(int index, const std::string& fileName, bool asText, std::uint64_t streamAbove,
                   std::uint64_t* streamSize);
    void CheckRow(int index) const;
    void Step();
    void LoadFieldTypes();

    TDbConnection* Connection = nullptr;
    std::string Sql;
    sqlite3_stmt* Stmt = nullptr;
    std::vector<std::string> ParamNames;
    std::vector<TFieldType> FieldTypes;
    bool Run = false;  // stepped since the last reset
    bool Active = false;
    bool AtEnd = true;
    struct TFileBuffer {
        std::unique_ptr<char[]> Data;
        size_t Capacity = 0;
    };
    std::vector<TFileBuffer> FileBuffers;
};
