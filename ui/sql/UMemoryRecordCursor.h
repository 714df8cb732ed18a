#pragma once
// A record cursor over rows held in memory: fixed fields, rows of optional
// byte values, an edit buffer for the current row. Serves tests and any
// window that shows values it already holds.
#include "ui/sql/URecordCursor.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <string>
#include <vector>

class TMemoryRecordCursor : public TRecordCursor {
public:
    using TValue = std::optional<QByteArray>;  // nullopt: NULL
    using TRow = std::vector<TValue>;

    struct TField {
        std::string Name;
        TFieldType Kind = ftBlob;
        bool ReadOnly = false;
    };

    explicit TMemoryRecordCursor(std::vector<TField> fields, bool canModify = true);

    // Appends a row (missing values are NULL); the first row becomes current.
    void AddRow(TRow row);
    // The stored (posted) value of a row.
    const TValue& StoredValue(int row, int field) const;
    // Makes the next Post raise with this message (once).
    void FailNextPost(const std::string& message) { PostFailure = message; }
    int PostCount() const { return Posts; }
    int CancelCount() const { return Cancels; }
    // Reading by parts (large-object fields only) is on unless switched
    // off here. The counts: non-NULL values read whole (GetValue), parts
    // read, ReleaseValues calls.
    void SetValueParts(bool on) { ValueParts = on; }
    int WholeReadCount() const { return WholeReads; }
    int PartReadCount() const { return PartReads; }
    int ReleaseCount() const { return Releases; }

    int GetRecordCount() const override { return static_cast<int>(Rows.size()); }
    int GetCurrentRow() const override { return Current; }
    bool MoveTo(int row) override;
    int GetFieldCount() const override { return static_cast<int>(Fields.size()); }
    int FindField(const std::string& name) const override;
    std::string GetFieldName(int field) const override;
    TFieldType GetFieldKind(int field) const override;
    bool CanModify() const override { return Modifiable; }
    bool IsFieldReadOnly(int field) const override;
    bool IsNull(int field) const override;
    QByteArray GetValue(int field) const override;
    void SetValue(int field, const QByteArray& value) override;
    void SetNull(int field) override;
    qint64 OpenValueParts(int field) override;
    QByteArray ReadValuePart(int field, qint64 offset, qint64 length) override;
    void ReleaseValues() override { ++Releases; }
    TRecordState GetState() const override { return State; }
    void Edit() override;
    void Post() override;
    void Cancel() override;
    int AddListener(std::function<void()> onChange) override { return Listeners.Add(std::move(onChange)); }
    void RemoveListener(int id) override { Listeners.Remove(id); }

private:
    void CheckField(int field) const;
    const TValue& CurrentValue(int field) const;
    void Notify() { Listeners.Notify(); }

    std::vector<TField> Fields;
    bool Modifiable;
    std::vector<TRow> Rows;
    int Current = -1;
    TRecordState State = TRecordState::Browse;
    TRow Buffer;
    std::string PostFailure;
    int Posts = 0;
    int Cancels = 0;
    bool ValueParts = true;
    mutable int WholeReads = 0;
    int PartReads = 0;
    int Releases = 0;
    TRecordListeners Listeners;
};
