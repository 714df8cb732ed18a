/*
 * Implements TRecordCursor over fixed fields and rows of optional byte values held in memory.
 * AddRow fills the rows and makes the first one current, and MoveTo moves between them. SetValue
 * and SetNull go through Edit, which copies the current row into Buffer, and Post or Cancel end
 * the edit. Reads see Buffer while editing and the stored row otherwise. Listeners hear of moves,
 * posts and cancels, and the counters and FailNextPost let tests observe and steer what happened.
 */
#include "ui/sql/UMemoryRecordCursor.h"

#include "core/UStringUtils.h"

#include <stdexcept>

TMemoryRecordCursor::TMemoryRecordCursor(std::vector<TField> fields, bool canModify)
    : Fields(std::move(fields)), Modifiable(canModify)
{
}

void TMemoryRecordCursor::AddRow(TRow row)
{
    // Pads a short row with NULLs and cuts a long one, so every row holds exactly one value per
    // field.
    row.resize(Fields.size());
    Rows.push_back(std::move(row));
    if (Current < 0) {
        Current = 0;
        // Only the first row changes the current row, so listeners are not told about rows added
        // later.
        Notify();
    }
}

const TMemoryRecordCursor::TValue& TMemoryRecordCursor::StoredValue(int row, int field) const
{
    // at() throws std::out_of_range for a bad row or field index instead of reading past the
    // vectors.
    return Rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(field));
}

bool TMemoryRecordCursor::MoveTo(int row)
{
    // A pending edit blocks any move, whatever the target; a row outside 0..count-1 answers false
    // and keeps the current row.
    if (State != TRecordState::Browse)
        throw std::runtime_error("The record is being edited.");
    if (row < 0 || row >= GetRecordCount())
        return false;
    Current = row;
    Notify();
    return true;
}

int TMemoryRecordCursor::FindField(const std::string& name) const
{
    for (size_t i = 0; i < Fields.size(); ++i)
        if (SameText(Fields[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

void TMemoryRecordCursor::CheckField(int field) const
{
    if (field < 0 || field >= GetFieldCount())
        throw std::out_of_range("Field index out of range.");
}

std::string TMemoryRecordCursor::GetFieldName(int field) const
{
    CheckField(field);
    return Fields[static_cast<size_t>(field)].Name;
}

TFieldType TMemoryRecordCursor::GetFieldKind(int field) const
{
    CheckField(field);
    return Fields[static_cast<size_t>(field)].Kind;
}

bool TMemoryRecordCursor::IsFieldReadOnly(int field) const
{
    CheckField(field);
    return Fields[static_cast<size_t>(field)].ReadOnly;
}

const TMemoryRecordCursor::TValue& TMemoryRecordCursor::CurrentValue(int field) const
{
    CheckField(field);
    if (Current < 0)
        throw std::runtime_error("No current record.");
    if (State != TRecordState::Browse)
        return Buffer[static_cast<size_t>(field)];
    return Rows[static_cast<size_t>(Current)][static_cast<size_t>(field)];
}

bool TMemoryRecordCursor::IsNull(int field) const
{
    return !CurrentValue(field).has_value();
}

QByteArray TMemoryRecordCursor::GetValue(int field) const
{
    const TValue& value = CurrentValue(field);
    // Only non-NULL values count as whole reads.
    if (value)
        ++WholeReads;
    return value ? *value : QByteArray();
}

qint64 TMemoryRecordCursor::OpenValueParts(int field)
{
    const TValue& value = CurrentValue(field);
    // Answering -1 sends the caller to GetValue when reading by parts is switched off, the value
    // is NULL, or the field is not a large-object type; otherwise the answer is the size of the
    // value in Buffer or in the row.
    if (!ValueParts || !value || !IsLobFieldType(Fields[static_cast<size_t>(field)].Kind))
        return -1;
    return value->size();
}

QByteArray TMemoryRecordCursor::ReadValuePart(int field, qint64 offset, qint64 length)
{
    if (OpenValueParts(field) < 0)
        throw std::runtime_error("The value cannot be read by parts.");
    ++PartReads;
    // mid clips at the value's end, so a part asked for past the end comes back shorter or empty.
    return CurrentValue(field)->mid(offset, length);
}

void TMemoryRecordCursor::SetValue(int field, const QByteArray& value)
{
    CheckField(field);
    if (!Modifiable || Fields[static_cast<size_t>(field)].ReadOnly)
        throw std::runtime_error("Field '" + Fields[static_cast<size_t>(field)].Name + "' cannot be modified.");
    // Edit enters the edit state only on the first change; later SetValue or SetNull calls write
    // into the same buffer.
    Edit();
    Buffer[static_cast<size_t>(field)] = value;
}

void TMemoryRecordCursor::SetNull(int field)
{
    CheckField(field);
    if (!Modifiable || Fields[static_cast<size_t>(field)].ReadOnly)
        throw std::runtime_error("Field '" + Fields[static_cast<size_t>(field)].Name + "' cannot be modified.");
    Edit();
    Buffer[static_cast<size_t>(field)].reset();
}

void TMemoryRecordCursor::Edit()
{
    if (State != TRecordState::Browse)
        return;
    if (!Modifiable)
        throw std::runtime_error("The data cannot be modified.");
    if (Current < 0)
        throw std::runtime_error("No current record.");
    // Working on a copy lets Cancel drop every change simply by clearing Buffer.
    Buffer = Rows[static_cast<size_t>(Current)];
    State = TRecordState::Edit;
}

void TMemoryRecordCursor::Post()
{
    if (State == TRecordState::Browse)
        return;
    // The failure message is used only once and then cleared; the state and Buffer stay as they
    // were, so a second Post writes the row.
    if (!PostFailure.empty()) {
        const std::string message = PostFailure;
        PostFailure.clear();
        throw std::runtime_error(message);
    }
    // Current is still the row that Edit copied, because MoveTo refuses to move while editing.
    Rows[static_cast<size_t>(Current)] = Buffer;
    Buffer.clear();
    State = TRecordState::Browse;
    ++Posts;
    Notify();
}

void TMemoryRecordCursor::Cancel()
{
    if (State == TRecordState::Browse)
        return;
    Buffer.clear();
    State = TRecordState::Browse;
    ++Cancels;
    Notify();
}
