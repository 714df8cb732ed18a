#pragma once
// The rows behind a grid as the field editor sees them: a current row that
// moves, fields read and written by index, and the edit states of a data
// set (browse, edit, insert). The SQL window's data set implements it over
// a query; tests use an in-memory implementation.
//
// Values are bytes (QByteArray shares its buffer, so a large object is not
// copied when passed around). Text fields hold UTF-8. A large object is read
// from the database only when GetValue asks for it, or by parts: a view that
// shows a window of a large value (the hex view) or looks at its first bytes
// (the view choice) reads only those where the cursor can.
#include "db/URecordState.h"
#include "platform/sqlite/UFieldType.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <string>

class TRecordCursor {
public:
    virtual ~TRecordCursor() = default;

    // Number of rows; -1 while unknown.
    virtual int GetRecordCount() const = 0;
    // The current row, from 0; -1 when there is none.
    virtual int GetCurrentRow() const = 0;
    // Moves the current row (a pending edit must have been posted or
    // cancelled before); false when there is no row there.
    virtual bool MoveTo(int row) = 0;

    virtual int GetFieldCount() const = 0;
    // -1 when no field has that name (compared without regard to ASCII case).
    virtual int FindField(const std::string& name) const = 0;
    virtual std::string GetFieldName(int field) const = 0;
    virtual TFieldType GetFieldKind(int field) const = 0;

    // True when the rows can be written back at all (a read-only result
    // answers false); a single field may still be read-only.
    virtual bool CanModify() const = 0;
    // Why the rows cannot be written back (empty when they can, or when the
    // cursor does not say).
    virtual std::string GetReadOnlyReason() const { return std::string(); }
    virtual bool IsFieldReadOnly(int field) const = 0;

    // The current row's value (of the edit buffer while editing).
    virtual bool IsNull(int field) const = 0;
    virtual QByteArray GetValue(int field) const = 0;
    // Writes into the edit buffer; enters the edit state first when
    // browsing. Raises std::runtime_error when the field cannot be modified.
    virtual void SetValue(int field, const QByteArray& value) = 0;
    virtual void SetNull(int field) = 0;

    // Reading the current row's value by parts. OpenValueParts answers the
    // value's size in bytes when it can be read by parts, -1 when it cannot
    // (NULL, not a large object, a value changed in the edit buffer, no way
    // to reach its row): then GetValue reads it whole. ReadValuePart gives
    // the bytes [offset, offset + length) of a value that OpenValueParts
    // answered for (fewer at its end); it raises std::runtime_error when the
    // value cannot be read so. ReleaseValues lets go of what reading values
    // holds (an open part reader, memory kept for reuse); a caller calls it
    // when it shows no value any more.
    virtual qint64 OpenValueParts(int field)
    {
        (void)field;
        return -1;
    }
    virtual QByteArray ReadValuePart(int field, qint64 offset, qint64 length);
    virtual void ReleaseValues() {}

    virtual TRecordState GetState() const = 0;
    virtual void Edit() = 0;
    // Writes the edit buffer back; raises std::runtime_error when that
    // fails, and then stays in the edit state with the buffer kept.
    virtual void Post() = 0;
    virtual void Cancel() = 0;

    // Called after the current row moved or its values changed (posted,
    // cancelled, refreshed). Returns an id for RemoveListener.
    virtual int AddListener(std::function<void()> onChange) = 0;
    virtual void RemoveListener(int id) = 0;
};

inline QByteArray TRecordCursor::ReadValuePart(int field, qint64 offset, qint64 length)
{
    return GetValue(field).mid(offset, length);
}

// The listeners of a cursor, for its implementations.
class TRecordListeners {
public:
    int Add(std::function<void()> onChange)
    {
        const int id = NextId++;
        Listeners[id] = std::move(onChange);
        return id;
    }
    void Remove(int id) { Listeners.erase(id); }
    // Calls every listener; a listener may add or remove listeners.
    void Notify() const
    {
        const auto listeners = Listeners;
        for (const auto& [id, listener] : listeners)
            if (listener)
                listener();
    }

private:
    std::map<int, std::function<void()>> Listeners;
    int NextId = 1;
};
