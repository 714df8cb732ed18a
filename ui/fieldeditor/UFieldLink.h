#pragma once
// The binding of an editor to one field of a record cursor: the cursor (not
// owned), the field's name and a read-only flag of the binding itself.
// Values pass as bytes or as UTF-8 text; a NULL value reads as empty.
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

    TRecordCursor* Cursor = nullptr;
    std::string FieldName;
    bool ReadOnly = false;
    bool Modified = false;
};
