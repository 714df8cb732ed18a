// The edit buffer of the result set and writing the edited row back to its
// table by the row's key (update, insert, delete inside a savepoint).
#include "db/USqlResultSet.h"
#include "db/USqlResultSetParts.h"

#include "core/UStringUtils.h"
#include "db/UDBUtils.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UDbSavepoint.h"

#include <stdexcept>

using namespace SqlResultSetParts;
using namespace SqlRowEncoding;

void TSqlResultSet::SetState(TRecordState state)
{
    if (State == state)
        return;
    State = state;
    Observer->OnStateChanged();
}

void TSqlResultSet::Edit()
{
    if (State != TRecordState::Browse)
        return;
    if (!CanModify())
        throw std::runtime_error("The result cannot be modified: " + Key.ReadOnlyReason + ".");
    if (CurrentRow < 0)
        throw std::runtime_error("There is no row to edit.");
    // A change may move rows in the result: the rows left to read by
    // position are read first, while their positions hold.
    ReadAllUnread();
    const int stored = InsertRow >= 0 && CurrentRow > InsertRow ? CurrentRow - 1 : CurrentRow;
    if (IsGone(stored))
        throw std::runtime_error("Row " + std::to_string(CurrentRow + 1) +
                                 " cannot be edited: it was not read before the database changed. Refresh runs the "
                                 "statement again.");
    Buffer.Cells = CachedRow(CurrentRow);
    Buffer.Changed.assign(Fields.size(), false);
    SetState(TRecordState::Edit);
    Observer->OnRowMarkChanged(CurrentRow);
}

void TSqlResultSet::EnsureEdit()
{
    if (State == TRecordState::Browse)
        Edit();
}

void TSqlResultSet::SetValue(int field, const QByteArray& value)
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
    // A text stays a text and a blob a blob, whatever the column declares:
    // the class of the value read, not the declared type, decides.
    if (State == TRecordState::Edit && (cell.Class == SQLITE_TEXT || cell.Class == SQLITE_BLOB)) {
        const int read = CachedRow(CurrentRow)[static_cast<size_t>(field)].Class;
        if (read == SQLITE_TEXT || read == SQLITE_BLOB)
            cell.Class = read;
    }
    Buffer.Cells[static_cast<size_t>(field)] = cell;
    Buffer.Changed[static_cast<size_t>(field)] = true;
    Observer->OnCellsChanged(CurrentRow, CurrentRow, field, field);
    Notify();
}

void TSqlResultSet::SetNull(int field)
{
    if (IsFieldReadOnly(field))
        throw std::runtime_error("The field " + QuotedForMessage(GetFieldName(field)) + " cannot be modified.");
    EnsureEdit();
    Buffer.Cells[static_cast<size_t>(field)] = TCell();
    Buffer.Changed[static_cast<size_t>(field)] = true;
    Observer->OnCellsChanged(CurrentRow, CurrentRow, field, field);
    Notify();
}

std::string TSqlResultSet::RowText(int row, const TRow& cells) const
{
    std::string key;
    auto add = [&](const std::string& name, const TCell& cell, int field) {
        key += (key.empty() ? "" : ", ") + name + " = " + CellText(cell, field).toStdString();
    };
    if (Key.RowidField >= 0)
        add(Fields[static_cast<size_t>(Key.RowidField)].Name, cells[static_cast<size_t>(Key.RowidField)], Key.RowidField);
    for (int field : Key.KeyFields)
        add(Fields[static_cast<size_t>(field)].Name, cells[static_cast<size_t>(field)], field);
    return "row " + std::to_string(row + 1) + (key.empty() ? std::string() : " (" + key + ")");
}

void TSqlResultSet::AppendReadValues(const TRow& row, int firstParam, std::string& where,
                                   std::vector<TCell>& values) const
{
    for (size_t i = 0; i < Fields.size(); ++i) {
        const TField& field = Fields[i];
        if (!field.Writable || field.OriginColumn.empty() || static_cast<int>(i) == Key.RowidField ||
            std::find(Key.KeyFields.begin(), Key.KeyFields.end(), static_cast<int>(i)) != Key.KeyFields.end())
            continue;
        const std::string column = Quote(field.OriginColumn);
        const TCell& cell = row[i];
        if (field.Lob) {
            // The grid keeps only the storage class of a large object.
            TCell type;
            type.Class = SQLITE_TEXT;
            type.Bytes = cell.Class == SQLITE_INTEGER ? "integer"
                         : cell.Class == SQLITE_FLOAT ? "real"
                         : cell.Class == SQLITE_TEXT  ? "text"
                         : cell.Class == SQLITE_BLOB  ? "blob"
                                                      : "null";
            where += " AND typeof(" + column + ") = ?" + std::to_string(firstParam + static_cast<int>(values.size()));
            values.push_back(type);
        } else {
            where += " AND " + column + " IS ?" + std::to_string(firstParam + static_cast<int>(values.size()));
            values.push_back(cell);
        }
    }
}

std::int64_t TSqlResultSet::RunChecked(TDbQuery& query, const char* what, int row, const TRow& read)
{
    // A statement that fails leaves the scope: the savepoint takes it back.
    TDbSavepoint savepoint(Connection, "quillary_grid_post");
    const std::int64_t changes = query.Execute();
    // The grid's own change: the file's state it knows moves with it.
    if (Loader)
        Loader->CountOwnChanges(changes);
    if (changes != 1) {
        savepoint.Rollback();
        const std::string head = std::string("Cannot ") + what + " " + RowText(row, read) + ": ";
        if (changes == 0) {
            // The key alone finds the row when only its other values changed.
            bool keyFound = false;
            try {
                TDbQuery find(Connection);
                find.SetSql("SELECT 1 FROM " + QualifiedTable() + " WHERE " + KeyWhere(1));
                BindKey(find, read, 1);
                find.Open();
                keyFound = !find.Eof();
            } catch (const std::exception&) {
            }
            if (keyFound)
                throw std::runtime_error(head + "the row of " + QuotedForMessage(Key.Table) +
                                         " with its key holds other values than were read (changed by another "
                                         "window or program, or its rowid given to another row); nothing was "
                                         "written. Refresh runs the statement again.");
            throw std::runtime_error(head + "no row of " + QuotedForMessage(Key.Table) +
                                     " has its key any more (changed or deleted meanwhile); nothing was written.");
        }
        throw std::runtime_error(head + "its key matches " + std::to_string(changes) + " rows of " +
                                 QuotedForMessage(Key.Table) + "; nothing was written.");
    }
    savepoint.Commit();
    // The row may have moved in the result, or left it: the rows not read
    // yet are no longer where a position would find them.
    RowsChanged = true;
    return changes;
}

bool TSqlResultSet::ReReadRow(const TRow& keyRow, std::int64_t rowid, TRow& result) const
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
    if (rowid != 0 && Key.HasRowid && !Key.TableRowid.empty()) {
        query.SetSql("SELECT " + columns + " FROM " + QualifiedTable() + " WHERE " + Key.TableRowid + " = ?1");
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

void TSqlResultSet::Post()
{
    if (State == TRecordState::Browse)
        return;
    if (!Connection)
        RaiseDataAccessError("not connected");
    std::vector<int> changed;
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Buffer.Changed[i])
            changed.push_back(static_cast<int>(i));
    std::vector<bool> lob(Fields.size());
    for (size_t i = 0; i < Fields.size(); ++i)
        lob[i] = Fields[i].Lob;

    if (State == TRecordState::Edit) {
        if (!changed.empty()) {
            const TRow old = CachedRow(CurrentRow);
            std::string set;
            for (size_t i = 0; i < changed.size(); ++i)
                set += (i ? ", " : "") + Quote(Fields[static_cast<size_t>(changed[i])].OriginColumn) + " = ?" +
                       std::to_string(i + 1);
            // Written only while the row still holds the values read: a row
            // renumbered or changed meanwhile is refused, not overwritten.
            const int keyParam = static_cast<int>(changed.size()) + 1;
            const int keyCount = Key.RowidField >= 0 ? 1 : static_cast<int>(Key.KeyFields.size());
            std::string where = KeyWhere(keyParam);
            std::vector<TCell> readValues;
            AppendReadValues(old, keyParam + keyCount, where, readValues);
            TDbQuery query(Connection);
            query.SetSql("UPDATE " + QualifiedTable() + " SET " + set + " WHERE " + where);
            for (size_t i = 0; i < changed.size(); ++i)
                BindCell(query, static_cast<int>(i) + 1, Buffer.Cells[static_cast<size_t>(changed[i])], ftUnknown);
            BindKey(query, old, keyParam);
            for (size_t i = 0; i < readValues.size(); ++i)
                BindCell(query, keyParam + keyCount + static_cast<int>(i), readValues[i], ftUnknown);
            RunChecked(query, "post", CurrentRow, old);
            TRow fresh;
            if (!ReReadRow(Buffer.Cells, 0, fresh))
                fresh = Buffer.Cells;
            for (size_t i = 0; i < Fields.size(); ++i)
                if (!Fields[i].Writable)
                    fresh[i] = old[i];  // expressions keep their value until the next run
            Rows->Replace(CurrentRow, EncodeRow(lob, fresh));
            // A row written while the statement still gives rows may come
            // again further on (a new key, a column its order follows).
            if (!FetchedAll)
                PostedKeys.push_back(KeyOf(fresh));
        }
        Buffer = TEditBuffer();
        SetState(TRecordState::Browse);
    } else {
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
        RunChecked(query, "insert", InsertRow, Buffer.Cells);
        TRow fresh;
        if (!ReReadRow(Buffer.Cells, Connection->GetLastInsertRowId(), fresh))
            fresh = Buffer.Cells;
        Rows->Insert(InsertRow, EncodeRow(lob, fresh));
        // The statement may give the new row as well when it reads on.
        if (!FetchedAll)
            PostedKeys.push_back(KeyOf(fresh));
        if (CountedRecords >= 0)
            ++CountedRecords;
        RestartCounter();
        InsertRow = -1;
        Buffer = TEditBuffer();
        SetState(TRecordState::Browse);
        Observer->OnRecordCountChanged();
    }
    Observer->OnCellsChanged(CurrentRow, CurrentRow, 0, std::max(0, GetFieldCount() - 1));
    Observer->OnRowMarkChanged(CurrentRow);
    Notify();
}

void TSqlResultSet::Cancel()
{
    if (State == TRecordState::Edit) {
        Buffer = TEditBuffer();
        SetState(TRecordState::Browse);
        Observer->OnCellsChanged(CurrentRow, CurrentRow, 0, std::max(0, GetFieldCount() - 1));
        Observer->OnRowMarkChanged(CurrentRow);
    } else if (State == TRecordState::Insert) {
        const int row = InsertRow;
        Observer->OnBeginRemoveRows(row, row);
        State = TRecordState::Browse;
        InsertRow = -1;
        Buffer = TEditBuffer();
        Observer->OnEndRemoveRows();
        Observer->OnStateChanged();
        CurrentRow = std::min(row, RowCount() - 1);
    } else {
        return;
    }
    Notify();
}

bool TSqlResultSet::IsModified() const
{
    return State != TRecordState::Browse && std::find(Buffer.Changed.begin(), Buffer.Changed.end(), true) != Buffer.Changed.end();
}

void TSqlResultSet::Insert()
{
    if (State != TRecordState::Browse)
        throw std::runtime_error("Post or cancel the modified row first.");
    if (!CanModify())
        throw std::runtime_error("The result cannot be modified: " + Key.ReadOnlyReason + ".");
    ReadAllUnread();
    const int row = CurrentRow >= 0 ? CurrentRow : RowCount();
    Observer->OnBeginInsertRows(row, row);
    Buffer.Cells.assign(Fields.size(), TCell());
    Buffer.Changed.assign(Fields.size(), false);
    InsertRow = row;
    State = TRecordState::Insert;
    CurrentRow = row;
    Observer->OnEndInsertRows();
    Observer->OnStateChanged();
    Notify();
}

void TSqlResultSet::Delete()
{
    if (State == TRecordState::Insert) {
        Cancel();
        return;
    }
    if (!CanModify())
        throw std::runtime_error("The result cannot be modified: " + Key.ReadOnlyReason + ".");
    if (CurrentRow < 0)
        throw std::runtime_error("There is no row to delete.");
    if (!Connection)
        RaiseDataAccessError("not connected");
    Cancel();
    ReadAllUnread();
    if (IsGone(CurrentRow))
        throw std::runtime_error("Row " + std::to_string(CurrentRow + 1) +
                                 " cannot be deleted: it was not read before the database changed. Refresh runs the "
                                 "statement again.");
    const TRow old = CachedRow(CurrentRow);
    const int keyCount = Key.RowidField >= 0 ? 1 : static_cast<int>(Key.KeyFields.size());
    std::string where = KeyWhere(1);
    std::vector<TCell> readValues;
    AppendReadValues(old, 1 + keyCount, where, readValues);
    TDbQuery query(Connection);
    query.SetSql("DELETE FROM " + QualifiedTable() + " WHERE " + where);
    BindKey(query, old, 1);
    for (size_t i = 0; i < readValues.size(); ++i)
        BindCell(query, 1 + keyCount + static_cast<int>(i), readValues[i], ftUnknown);
    RunChecked(query, "delete", CurrentRow, old);
    const int row = CurrentRow;
    Observer->OnBeginRemoveRows(row, row);
    Rows->Erase(row);
    if (CountedRecords >= 0)
        --CountedRecords;
    RestartCounter();
    Observer->OnEndRemoveRows();
    CurrentRow = std::min(row, RowCount() - 1);
    Observer->OnRecordCountChanged();
    Notify();
}
