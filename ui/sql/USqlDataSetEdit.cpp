// The edit buffer of the data set and writing the edited row back to its
// table by the row's key (update, insert, delete inside a savepoint).
#include "ui/sql/USqlDataSet.h"
#include "ui/sql/USqlDataSetParts.h"

#include "core/UStringUtils.h"
#include "db/UDBUtils.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbQuery.h"

#include <stdexcept>

using namespace SqlDataSetParts;

namespace {

const char* const SavepointName = "quillary_grid_post";

// Runs one statement that takes no parameters and returns no rows; the savepoint commands below
// use it. An error from Execute goes on to the caller.
void RunSimple(TDbConnection* connection, const std::string& sql)
{
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Execute();
}

}  // namespace

// Only a real change stores the state and emits StateChanged, so calling it twice with the same
// state sends one signal.
void TSqlDataSet::SetState(TRecordState state)
{
    if (State == state)
        return;
    State = state;
    Q_EMIT StateChanged();
}

// A call in Edit or Insert state does nothing. A read-only result or no current row throws before
// anything changes. The buffer starts as a copy of the cached row with no field marked changed.
// The row's header repaints so its marker shows the edit.
void TSqlDataSet::Edit()
{
    if (State != TRecordState::Browse)
        return;
    if (!CanModify())
        throw std::runtime_error("The result cannot be modified: " + ReadOnlyReason + ".");
    if (CurrentRow < 0)
        throw std::runtime_error("There is no row to edit.");
    // A change may move rows in the result: the rows left to read by
    // position are read first, while their positions hold.
    ReadAllUnread();
    // Buffer.Cells and Buffer.Changed get one entry per field here or in Insert; SetValue and
    // SetNull index them by field.
    Buffer.Cells = CachedRow(CurrentRow);
    Buffer.Changed.assign(Fields.size(), false);
    SetState(TRecordState::Edit);
    Q_EMIT headerDataChanged(Qt::Vertical, CurrentRow, CurrentRow);
}

// SetValue and SetNull start the edit themselves; in Edit or Insert state the buffer already open
// is kept as it is.
void TSqlDataSet::EnsureEdit()
{
    if (State == TRecordState::Browse)
        Edit();
}

// Read-only fields throw before any edit starts. Text kinds start as TEXT, and byte and
// large-object kinds as BLOB, with the bytes as given.
void TSqlDataSet::SetValue(int field, const QByteArray& value)
{
    if (IsFieldReadOnly(field))
        throw std::runtime_error("The field " + QuotedForMessage(GetFieldName(field)) + " cannot be modified.");
    EnsureEdit();
    const TFieldType kind = Fields[static_cast<size_t>(field)].Kind;
    TCell cell;
    cell.Class = IsTextFieldType(kind) ? SQLITE_TEXT : SQLITE_BLOB;
    cell.Bytes = value;
    if (IsIntegerKind(kind) || IsRealKind(kind) || (!IsTextFieldType(kind) && !IsLobFieldType(kind) &&
                                                    !IsBytesFieldType(kind))) {
        // Numbers and other short values go in as typed; SQLite's column
        // affinity turns a number text into a number.
        bool ok = false;
        const qlonglong number = value.trimmed().toLongLong(&ok);
        if (ok && IsIntegerKind(kind)) {
            cell.Class = SQLITE_INTEGER;
            cell.Int = number;
        } else {
            const double real = value.trimmed().toDouble(&ok);
            if (ok && IsRealKind(kind)) {
                cell.Class = SQLITE_FLOAT;
                cell.Real = real;
            } else {
                cell.Class = SQLITE_TEXT;
            }
        }
    }
    // The field must be in range: the buffer holds exactly Fields.size() entries. The cell
    // repaints and the listeners hear of the change after the buffer is updated.
    Buffer.Cells[static_cast<size_t>(field)] = cell;
    Buffer.Changed[static_cast<size_t>(field)] = true;
    const QModelIndex at = index(CurrentRow, field);
    Q_EMIT dataChanged(at, at);
    Notify();
}

// NULL is a default-constructed cell; like SetValue, it marks the field changed so Post writes it.
void TSqlDataSet::SetNull(int field)
{
    if (IsFieldReadOnly(field))
        throw std::runtime_error("The field " + QuotedForMessage(GetFieldName(field)) + " cannot be modified.");
    EnsureEdit();
    Buffer.Cells[static_cast<size_t>(field)] = TCell();
    Buffer.Changed[static_cast<size_t>(field)] = true;
    const QModelIndex at = index(CurrentRow, field);
    Q_EMIT dataChanged(at, at);
    Notify();
}

// Every write runs inside a savepoint and is kept only when it changed exactly one row. An
// exception or any other count rolls back to the savepoint and releases it, so nothing of the
// write remains, and then throws. On return the count is always 1.
std::int64_t TSqlDataSet::RunChecked(TDbQuery& query, const char* what)
{
    RunSimple(Connection, std::string("SAVEPOINT ") + SavepointName);
    std::int64_t changes = 0;
    try {
        changes = query.Execute();
    } catch (...) {
        RunSimple(Connection, std::string("ROLLBACK TO ") + SavepointName);
        RunSimple(Connection, std::string("RELEASE ") + SavepointName);
        throw;
    }
    // Zero means the key no longer finds the row. More than one means the key is not unique in the
    // table: with 3 matching rows, the message reads "its key matches 3 rows".
    if (changes != 1) {
        RunSimple(Connection, std::string("ROLLBACK TO ") + SavepointName);
        RunSimple(Connection, std::string("RELEASE ") + SavepointName);
        if (changes == 0)
            throw std::runtime_error(std::string("Cannot ") + what + " the row: no row of " +
                                     QuotedForMessage(UpdateTable) +
                                     " has its key any more (changed or deleted meanwhile); nothing was written.");
        throw std::runtime_error(std::string("Cannot ") + what + " the row: its key matches " +
                                 std::to_string(changes) + " rows of " + QuotedForMessage(UpdateTable) +
                                 "; nothing was written.");
    }
    RunSimple(Connection, std::string("RELEASE ") + SavepointName);
    // The row may have moved in the result, or left it: the rows not read
    // yet are no longer where a position would find them.
    RowsChanged = true;
    return changes;
}

// The row is read back from the table, so the cache holds what the table stored rather than what
// was typed. Columns that are not writable or have no origin column read as NULL. Large-object
// columns read only typeof(...), not the value. It returns false when no row matches.
bool TSqlDataSet::ReReadRow(const TRow& keyRow, std::int64_t rowid, TRow& result) const
{
    std::string columns;
    for (size_t i = 0; i < Fields.size(); ++i) {
        const TField& field = Fields[i];
        std::string column = field.Writable && !field.OriginColumn.empty()
                                 ? (SameText(field.OriginColumn, "rowid") ? std::string("rowid") : Quote(field.OriginColumn))
                                 : std::string("NULL");
        if (field.Lob)
            column = "typeof(" + column + ")";
        columns += (i ? ", " : "") + column;
    }
    TDbQuery query(Connection);
    // After an insert, the new row's key may exist only in the table, so the last insert rowid
    // finds it. Updates pass 0 and find the row by the key in keyRow.
    if (rowid != 0 && RowidField >= 0) {
        query.SetSql("SELECT " + columns + " FROM " + QualifiedTable() + " WHERE " + RowidName + " = ?1");
        query.BindInt64(1, rowid);
    } else {
        query.SetSql("SELECT " + columns + " FROM " + QualifiedTable() + " WHERE " + KeyWhere(1));
        BindKey(query, keyRow, 1);
    }
    query.Open();
    if (query.Eof())
        return false;
    result = ReadRow(query, true);
    return true;
}

// A call in Browse state does nothing. In Edit state only the changed columns are updated, found
// by the old row's key; in Insert state the changed columns are inserted. A failure throws out of
// RunChecked with the buffer and the state kept, so the row can be corrected and posted again.
void TSqlDataSet::Post()
{
    if (State == TRecordState::Browse)
        return;
    if (!Connection)
        RaiseDataAccessError("not connected");
    std::vector<int> changed;
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Buffer.Changed[i])
            changed.push_back(static_cast<int>(i));
    // These flags tell EncodeRow which cells are large-object columns.
    std::vector<bool> lob(Fields.size());
    for (size_t i = 0; i < Fields.size(); ++i)
        lob[i] = Fields[i].Lob;

    if (State == TRecordState::Edit) {
        if (!changed.empty()) {
            const TRow old = CachedRow(CurrentRow);
            std::string set;
            // Parameters ?1 to ?n are the changed values in field order, and the key's parameters
            // start at n+1. Two changed fields give "SET a = ?1, b = ?2" with the key bound from
            // ?3.
            for (size_t i = 0; i < changed.size(); ++i)
                set += (i ? ", " : "") + Quote(Fields[static_cast<size_t>(changed[i])].OriginColumn) + " = ?" +
                       std::to_string(i + 1);
            TDbQuery query(Connection);
            query.SetSql("UPDATE " + QualifiedTable() + " SET " + set + " WHERE " +
                         KeyWhere(static_cast<int>(changed.size()) + 1));
            for (size_t i = 0; i < changed.size(); ++i)
                BindCell(query, static_cast<int>(i) + 1, Buffer.Cells[static_cast<size_t>(changed[i])], ftUnknown);
            // The key comes from the cached row before the edit, so a changed key column still
            // finds the stored row.
            BindKey(query, old, static_cast<int>(changed.size()) + 1);
            RunChecked(query, "post");
            TRow fresh;
            // If the row can no longer be found by the buffer's values, the buffer itself goes
            // into the cache.
            if (!ReReadRow(Buffer.Cells, 0, fresh))
                fresh = Buffer.Cells;
            for (size_t i = 0; i < Fields.size(); ++i)
                if (!Fields[i].Writable)
                    fresh[i] = old[i];  // expressions keep their value until the next run
            Rows->Replace(CurrentRow, EncodeRow(lob, fresh));
        }
        Buffer = TEditBuffer();
        SetState(TRecordState::Browse);
    } else {
        // With no changed field, the insert uses DEFAULT VALUES and no parameters.
        std::string columns, values;
        for (size_t i = 0; i < changed.size(); ++i) {
            columns += (i ? ", " : "") + Quote(Fields[static_cast<size_t>(changed[i])].OriginColumn);
            values += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        TDbQuery query(Connection);
        query.SetSql("INSERT INTO " + QualifiedTable() +
                     (changed.empty() ? std::string(" DEFAULT VALUES") : " (" + columns + ") VALUES (" + values + ")"));
        for (size_t i = 0; i < changed.size(); ++i)
            BindCell(query, static_cast<int>(i) + 1, Buffer.Cells[static_cast<size_t>(changed[i])], ftUnknown);
        RunChecked(query, "insert");
        TRow fresh;
        if (!ReReadRow(Buffer.Cells, Connection->GetLastInsertRowId(), fresh))
            fresh = Buffer.Cells;
        // The new row goes in at InsertRow, the model position that Insert reserved.
        Rows->Insert(InsertRow, EncodeRow(lob, fresh));
        // A negative CountedRecords means the count is not known yet; only a known count is
        // adjusted.
        if (CountedRecords >= 0)
            ++CountedRecords;
        RestartCounter();
        InsertRow = -1;
        Buffer = TEditBuffer();
        SetState(TRecordState::Browse);
    }
    // The whole row repaints, since re-reading may have changed any cell, not only the edited
    // ones.
    Q_EMIT dataChanged(index(CurrentRow, 0), index(CurrentRow, std::max(0, GetFieldCount() - 1)));
    Q_EMIT headerDataChanged(Qt::Vertical, CurrentRow, CurrentRow);
    Notify();
}

// In Edit state the buffer is dropped and the row repaints. In Insert state the reserved model row
// is removed, and the current row stays at the same position or moves to the new last row. In
// Browse state nothing happens and no notice is sent.
void TSqlDataSet::Cancel()
{
    if (State == TRecordState::Edit) {
        Buffer = TEditBuffer();
        SetState(TRecordState::Browse);
        Q_EMIT dataChanged(index(CurrentRow, 0), index(CurrentRow, std::max(0, GetFieldCount() - 1)));
        Q_EMIT headerDataChanged(Qt::Vertical, CurrentRow, CurrentRow);
    } else if (State == TRecordState::Insert) {
        const int row = InsertRow;
        beginRemoveRows(QModelIndex(), row, row);
        // The state is switched inside the removal, before endRemoveRows; StateChanged goes out
        // only after the views have dropped the row.
        State = TRecordState::Browse;
        InsertRow = -1;
        Buffer = TEditBuffer();
        endRemoveRows();
        Q_EMIT StateChanged();
        // When no rows remain, this gives -1, which means no current row.
        CurrentRow = std::min(row, rowCount() - 1);
    } else {
        return;
    }
    Notify();
}

// This is true only while editing or inserting with at least one field changed, so a new row
// nothing was typed into counts as unmodified.
bool TSqlDataSet::IsModified() const
{
    return State != TRecordState::Browse && std::find(Buffer.Changed.begin(), Buffer.Changed.end(), true) != Buffer.Changed.end();
}

// An empty model row opens at the current row, or at the end when there is none; nothing reaches
// the table until Post. Insert throws while another edit is open.
void TSqlDataSet::Insert()
{
    if (State != TRecordState::Browse)
        throw std::runtime_error("Post or cancel the modified row first.");
    if (!CanModify())
        throw std::runtime_error("The result cannot be modified: " + ReadOnlyReason + ".");
    // As in Edit, the rows not yet read are read first, since the new model row shifts the
    // positions after it.
    ReadAllUnread();
    const int row = CurrentRow >= 0 ? CurrentRow : rowCount();
    beginInsertRows(QModelIndex(), row, row);
    Buffer.Cells.assign(Fields.size(), TCell());
    Buffer.Changed.assign(Fields.size(), false);
    InsertRow = row;
    State = TRecordState::Insert;
    CurrentRow = row;
    endInsertRows();
    Q_EMIT StateChanged();
    Notify();
}

// Deleting a row that is being inserted only cancels it. Otherwise any edit is dropped, and the
// row is deleted by its cached key inside RunChecked's savepoint and then removed from the cache.
void TSqlDataSet::Delete()
{
    if (State == TRecordState::Insert) {
        Cancel();
        return;
    }
    if (!CanModify())
        throw std::runtime_error("The result cannot be modified: " + ReadOnlyReason + ".");
    if (CurrentRow < 0)
        throw std::runtime_error("There is no row to delete.");
    if (!Connection)
        RaiseDataAccessError("not connected");
    // Cancel runs first, so the key comes from the stored row, never from an unposted buffer.
    Cancel();
    ReadAllUnread();
    TDbQuery query(Connection);
    query.SetSql("DELETE FROM " + QualifiedTable() + " WHERE " + KeyWhere(1));
    BindKey(query, CachedRow(CurrentRow), 1);
    RunChecked(query, "delete");
    const int row = CurrentRow;
    beginRemoveRows(QModelIndex(), row, row);
    Rows->Erase(row);
    if (CountedRecords >= 0)
        --CountedRecords;
    RestartCounter();
    endRemoveRows();
    // Deleting the last row moves the current row up by one; deleting the only row leaves -1.
    CurrentRow = std::min(row, rowCount() - 1);
    Notify();
}
