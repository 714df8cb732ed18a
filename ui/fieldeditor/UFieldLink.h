#pragma once
// The binding of an editor to one field of a record cursor: the cursor (not
// owned), the field's name and a read-only flag of the binding itself.
// Values pass as bytes or as UTF-8 text; a NULL value reads as empty.
//
// The value of the current record is read once per showing: GetBytes reads
// it whole the first time and keeps it (shared, not copied) for every view
// that asks again, until DropValue or ReleaseValue, a write through the link,
// or another record, field or cursor. GetSize and ReadPart read only the
// part asked for where the cursor reads by parts (and nothing when the whole
// value is kept already); otherwise they read the whole value once and serve
// the parts from it.
//
// Writing through the link puts the cursor into the edit state first (as
// the cursor does) and raises std::runtime_error when the link, the cursor
// or the field is read-only, or when no field is bound.
#include "ui/sql/URecordCursor.h"

#include <QByteArray>
#include <QString>

#include <string>

class TFieldLink {
public:
    TRecordCursor* GetCursor() const { return Cursor; }
    void SetCursor(TRecordCursor* cursor) { Cursor = cursor; }
    const std::string& GetFieldName() const { return FieldName; }
    void SetFieldName(const std::string& name) { FieldName = name; }
    // The binding's own flag (the field may be read-only besides).
    bool IsReadOnly() const { return ReadOnly; }
    void SetReadOnly(bool readOnly) { ReadOnly = readOnly; }

    // The field's index in the cursor; -1 without cursor or field.
    int FieldIndex() const;
    bool HasField() const { return FieldIndex() >= 0; }
    // True when the cursor, the field and the binding all allow writing.
    bool CanWrite() const;
    // The field's own read-only flag (true without a field).
    bool IsFieldReadOnly() const;
    TFieldType GetFieldKind() const;

    bool IsNull() const;
    QByteArray GetBytes() const;
    QString GetText() const;
    void SetBytes(const QByteArray& bytes);
    // Empty bytes become NULL (a stream without content is no value).
    void SetBytesOrNull(const QByteArray& bytes);
    void SetText(const QString& text);
    void SetNull();

    // Size in bytes of the value; -1 for NULL.
    qint64 GetSize() const;
    // Bytes [offset, offset + length) of the value (fewer at its end).
    QByteArray ReadPart(qint64 offset, qint64 length) const;
    // True when the whole value is kept (GetBytes reads nothing).
    bool HoldsValue() const;
    // Forgets the kept value.
    void DropValue();
    // Forgets it and lets the cursor give back what reading held.
    void ReleaseValue();

    // Edit state of the cursor's current record.
    bool IsEditing() const;
    void Edit();
    void Post();
    void Cancel();
    // True once a value was written through this link since the last
    // ResetModified (the editor window calls it when it loads a record).
    bool IsModified() const { return Modified; }
    void ResetModified() { Modified = false; }

private:
    int WritableField();
    // True when the kept value or part reading belong to the current value.
    bool SameValue() const;
    void Remember() const;

    TRecordCursor* Cursor = nullptr;
    std::string FieldName;
    bool ReadOnly = false;
    bool Modified = false;

    // The value kept for the current showing, and whose it is.
    mutable QByteArray Whole;
    mutable bool HaveWhole = false;
    mutable qint64 PartsSize = -1;  // the cursor's answer to OpenValueParts
    mutable bool PartsAsked = false;
    mutable const TRecordCursor* KeptCursor = nullptr;
    mutable int KeptRow = -1;
    mutable int KeptField = -1;
};
