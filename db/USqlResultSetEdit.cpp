// The edit buffer of the result set and writing the edited row back to its
// table (through the row guard, db/USqlRowGuard.h).
#include "db/USqlResultSet.h"
#include "db/USqlResultSetParts.h"
#include "db/USqlRowGuard.h"

#include "core/UStringUtils.h"
#include "db/UDBUtils.h"
#include "platform/sqlite/UDbError.h"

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
    if (IsGone(StoredRow(CurrentRow)))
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
    TSqlCell cell;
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
    Buffer.Cells[static_cast<size_t>(field)] = TSqlCell();
    Buffer.Changed[static_cast<size_t>(field)] = true;
    Observer->OnCellsChanged(CurrentRow, CurrentRow, field, field);
    Notify();
}

void TSqlResultSet::WriteRow(const std::function<void()>& write, bool moves, bool inserts)
{
    // The connection's count of changed rows moves with the set's own
    // write, also with one taken back: the file's state known moves too.
    const std::int64_t before = Connection->GetTotalChanges();
    try {
        write();
    } catch (...) {
        if (Loader && Connection)
            Loader->CountOwnChanges(Connection->GetTotalChanges() - before);
        throw;
    }
    if (Loader)
        Loader->CountOwnChanges(Connection->GetTotalChanges() - before);
    // The row may have moved in the result, or left it: the rows not read
    // yet are no longer where a position would find them.
    RowsChanged = true;
    if (!FetchedAll) {
        OwnMoves += moves ? 1 : 0;
        OwnInserts += inserts ? 1 : 0;
    }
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
    const std::vector<bool> lob = LobFlags();

    if (State == TRecordState::Edit) {
        if (!changed.empty()) {
            const TSqlRow old = CachedRow(CurrentRow);
            TSqlRow fresh;
            WriteRow([&] { Guard->Update(CurrentRow, old, Buffer.Cells, changed, fresh); }, true, false);
            for (size_t i = 0; i < Fields.size(); ++i)
                if (!Fields[i].Writable)
                    fresh[i] = old[i];  // expressions keep their value until the next run
            Rows->Replace(StoredRow(CurrentRow), EncodeRow(lob, fresh));
            // A row written while the statement still gives rows may come
            // again further on (a new key, a column its order follows).
            if (!FetchedAll && Guard->HasKey(fresh))
                PostedKeys.push_back(Guard->KeyOf(fresh));
        }
        Buffer = TEditBuffer();
        SetState(TRecordState::Browse);
    } else {
        TSqlRow fresh;
        WriteRow([&] { Guard->Insert(InsertRow, Buffer.Cells, changed, fresh); }, false, true);
        Rows->Insert(InsertRow, EncodeRow(lob, fresh));
        // The statement may give the new row as well when it reads on.
        if (!FetchedAll && Guard->HasKey(fresh))
            PostedKeys.push_back(Guard->KeyOf(fresh));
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
    Buffer.Cells.assign(Fields.size(), TSqlCell());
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
    WriteRow([&] { Guard->Delete(CurrentRow, CachedRow(CurrentRow)); }, true, false);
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
