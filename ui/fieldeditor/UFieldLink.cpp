/*
 * Implements the field binding: each call looks up the field by name in the cursor again, so a
 * missing cursor or name shows as index -1. Reads are kept in mutable members tagged with the
 * cursor, row and field they came from, and Remember clears them as soon as any of the three
 * changes. Writes check that the field can be written, drop the kept value and mark the link
 * modified.
 */
#include "ui/fieldeditor/UFieldLink.h"

#include <stdexcept>

int TFieldLink::FieldIndex() const
{
    if (!Cursor || FieldName.empty())
        return -1;
    return Cursor->FindField(FieldName);
}

bool TFieldLink::CanWrite() const
{
    const int field = FieldIndex();
    // A field index of 0 or more implies that Cursor is set, so the later calls on Cursor are
    // reached only with a cursor.
    return field >= 0 && !ReadOnly && Cursor->CanModify() && !Cursor->IsFieldReadOnly(field);
}

bool TFieldLink::IsFieldReadOnly() const
{
    const int field = FieldIndex();
    return field < 0 || Cursor->IsFieldReadOnly(field);
}

TFieldType TFieldLink::GetFieldKind() const
{
    const int field = FieldIndex();
    return field < 0 ? ftUnknown : Cursor->GetFieldKind(field);
}

bool TFieldLink::IsNull() const
{
    const int field = FieldIndex();
    // A cursor with no current row also reads as NULL.
    return field < 0 || Cursor->GetCurrentRow() < 0 || Cursor->IsNull(field);
}

bool TFieldLink::SameValue() const
{
    // The cursor, the current row and the field index must all match what Remember recorded.
    return Cursor && KeptCursor == Cursor && KeptRow == Cursor->GetCurrentRow() && KeptField == FieldIndex();
}

void TFieldLink::Remember() const
{
    if (SameValue())
        return;
    Whole = QByteArray();
    HaveWhole = false;
    PartsAsked = false;
    PartsSize = -1;
    KeptCursor = Cursor;
    KeptRow = Cursor ? Cursor->GetCurrentRow() : -1;
    KeptField = FieldIndex();
}

QByteArray TFieldLink::GetBytes() const
{
    if (IsNull())
        return QByteArray();
    Remember();
    if (!HaveWhole) {
        // The whole value is fetched at most once per kept value; later calls return the same kept
        // bytes.
        Whole = Cursor->GetValue(FieldIndex());
        HaveWhole = true;
    }
    return Whole;
}

qint64 TFieldLink::GetSize() const
{
    if (IsNull())
        return -1;
    Remember();
    if (HaveWhole)
        return Whole.size();
    if (!PartsAsked) {
        // OpenValueParts is asked only once per value. A negative answer means the cursor cannot
        // read by parts, so the size then comes from reading the whole value.
        PartsSize = Cursor->OpenValueParts(FieldIndex());
        PartsAsked = true;
    }
    return PartsSize >= 0 ? PartsSize : GetBytes().size();
}

QByteArray TFieldLink::ReadPart(qint64 offset, qint64 length) const
{
    if (IsNull() || offset < 0 || length <= 0)
        return QByteArray();
    // Calling GetSize first makes sure PartsSize has been asked. Parts go to the cursor only while
    // no whole value is kept; otherwise mid cuts them from the whole value, giving fewer bytes
    // near its end.
    if (GetSize() >= 0 && !HaveWhole && PartsSize >= 0)
        return Cursor->ReadValuePart(FieldIndex(), offset, length);
    return GetBytes().mid(offset, length);
}

bool TFieldLink::HoldsValue() const
{
    return SameValue() && HaveWhole;
}

void TFieldLink::DropValue()
{
    Whole = QByteArray();
    HaveWhole = false;
    PartsAsked = false;
    PartsSize = -1;
    KeptCursor = nullptr;
    KeptRow = KeptField = -1;
}

void TFieldLink::ReleaseValue()
{
    DropValue();
    if (Cursor)
        Cursor->ReleaseValues();
}

QString TFieldLink::GetText() const
{
    return QString::fromUtf8(GetBytes());
}

int TFieldLink::WritableField()
{
    const int field = FieldIndex();
    if (field < 0)
        throw std::runtime_error("No field is bound.");
    if (!CanWrite())
        throw std::runtime_error("Field '" + FieldName + "' cannot be modified.");
    return field;
}

void TFieldLink::SetBytes(const QByteArray& bytes)
{
    const int field = WritableField();
    // An empty non-null value stays empty, not NULL.
    DropValue();
    Cursor->SetValue(field, bytes.isNull() ? QByteArray("") : bytes);
    Modified = true;
}

void TFieldLink::SetBytesOrNull(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        SetNull();
    else
        SetBytes(bytes);
}

void TFieldLink::SetText(const QString& text)
{
    SetBytes(text.toUtf8());
}

void TFieldLink::SetNull()
{
    const int field = WritableField();
    DropValue();
    Cursor->SetNull(field);
    Modified = true;
}

bool TFieldLink::IsEditing() const
{
    return Cursor && Cursor->GetState() != TRecordState::Browse;
}

void TFieldLink::Edit()
{
    WritableField();
    // WritableField is called only for its checks; a record that is already in the edit state is
    // not put into it again.
    if (!IsEditing())
        Cursor->Edit();
}

void TFieldLink::Post()
{
    if (IsEditing())
        Cursor->Post();
    // Modified is reset even when the record was not in the edit state.
    Modified = false;
    // A posted row may be read back changed (defaults, triggers).
    DropValue();
}

void TFieldLink::Cancel()
{
    DropValue();
    if (IsEditing())
        Cursor->Cancel();
    Modified = false;
}
