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
    return field < 0 || Cursor->GetCurrentRow() < 0 || Cursor->IsNull(field);
}

QByteArray TFieldLink::GetBytes() const
{
    if (IsNull())
        return QByteArray();
    return Cursor->GetValue(FieldIndex());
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
    if (!IsEditing())
        Cursor->Edit();
}

void TFieldLink::Post()
{
    if (IsEditing())
        Cursor->Post();
    Modified = false;
}

void TFieldLink::Cancel()
{
    if (IsEditing())
        Cursor->Cancel();
    Modified = false;
}
