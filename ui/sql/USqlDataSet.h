#pragma once
// The SQL window's grid model over a result set (db/USqlResultSet.h): the
// table model the grid shows and edits, and the record cursor the field
// editor works on. The rows, their reading, the key and the writing are the
// result set's; this class turns its values into the texts the grid shows
// (with the display formats of numeric fields) and its notices into the
// model's and the window's signals.
//
// While the set's statement runs on a worker (BeginWorkerRun to
// EndWorkerRun, which hide the set's own), the model shows no rows and no
// columns and asks the set nothing, so that the views and the screen
// reader's questions never reach a set the worker is filling; afterwards it
// shows the new result.
#include "db/USqlResultSet.h"
#include "ui/sql/URecordCursor.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

// The value of "#0" and "#0.###" style formats (no grouping): "#0" rounds to
// a whole number, each "#" after the point allows one more decimal, written
// only when it is not a trailing zero.
std::string FormatNumber(double value, const std::string& format);

class TSqlDataSet : public QAbstractTableModel,
                    public TSqlResultSet,
                    public TRecordCursor,
                    private TResultSetObserver {
    Q_OBJECT
public:
    explicit TSqlDataSet(TDbConnection* connection, QObject* parent = nullptr);
    ~TSqlDataSet() override;

    // Model.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Display formats of the numeric fields of the open result ("#0",
    // "#0.##"); empty: the value as SQLite gives it. Dropped when the
    // result is opened or closed.
    void SetNumericDisplayFormats();
    std::string GetDisplayFormat(int field) const;
    // The text a cell shows, and the text it is edited as.
    QString GetDisplayText(int row, int field) const;
    QString GetEditText(int row, int field) const;

    // A run of the statement on a worker (see the top).
    void BeginWorkerRun();
    void EndWorkerRun();

    // Record cursor: the result set's record.
    int GetRecordCount() const override { return TSqlResultSet::GetRecordCount(); }
    int GetCurrentRow() const override { return TSqlResultSet::GetCurrentRow(); }
    bool MoveTo(int row) override { return TSqlResultSet::MoveTo(row); }
    int GetFieldCount() const override { return TSqlResultSet::GetFieldCount(); }
    int FindField(const std::string& name) const override { return TSqlResultSet::FindField(name); }
    std::string GetFieldName(int field) const override { return TSqlResultSet::GetFieldName(field); }
    TFieldType GetFieldKind(int field) const override { return TSqlResultSet::GetFieldKind(field); }
    bool CanModify() const override { return TSqlResultSet::CanModify(); }
    std::string GetReadOnlyReason() const override { return TSqlResultSet::GetReadOnlyReason(); }
    bool IsFieldReadOnly(int field) const override { return TSqlResultSet::IsFieldReadOnly(field); }
    bool IsNull(int field) const override { return TSqlResultSet::IsNull(field); }
    QByteArray GetValue(int field) const override { return TSqlResultSet::GetValue(field); }
    void SetValue(int field, const QByteArray& value) override { TSqlResultSet::SetValue(field, value); }
    void SetNull(int field) override { TSqlResultSet::SetNull(field); }
    qint64 OpenValueParts(int field) override { return TSqlResultSet::OpenValueParts(field); }
    QByteArray ReadValuePart(int field, qint64 offset, qint64 length) override
    {
        return TSqlResultSet::ReadValuePart(field, offset, length);
    }
    void ReleaseValues() override { TSqlResultSet::ReleaseValues(); }
    TRecordState GetState() const override { return TSqlResultSet::GetState(); }
    void Edit() override { TSqlResultSet::Edit(); }
    void Post() override { TSqlResultSet::Post(); }
    void Cancel() override { TSqlResultSet::Cancel(); }
    int AddListener(std::function<void()> onChange) override { return Listeners.Add(std::move(onChange)); }
    void RemoveListener(int id) override { Listeners.Remove(id); }

Q_SIGNALS:
    // The state (browse, edit, insert) changed.
    void StateChanged();
    // The count of a count query that went on in the worker.
    void RecordCountKnown();
    // Reading more rows failed (the rows read so far stay).
    void FetchFailed(const QString& message);
    // The file changed under rows not read yet: they show empty.
    void ResultOutdated(const QString& message);
    // The record count changed (a row inserted or deleted, the jump to the
    // end).
    void RecordCountChanged();

private:
    void OnBeginReset() override
    {
        beginResetModel();
        DisplayFormats.clear();
    }
    void OnEndReset() override { endResetModel(); }
    void OnBeginInsertRows(int first, int last) override { beginInsertRows(QModelIndex(), first, last); }
    void OnEndInsertRows() override { endInsertRows(); }
    void OnBeginRemoveRows(int first, int last) override { beginRemoveRows(QModelIndex(), first, last); }
    void OnEndRemoveRows() override { endRemoveRows(); }
    void OnCellsChanged(int firstRow, int lastRow, int firstField, int lastField) override;
    void OnRowMarkChanged(int row) override { Q_EMIT headerDataChanged(Qt::Vertical, row, row); }
    void OnStateChanged() override { Q_EMIT StateChanged(); }
    void OnRecordChanged() override { Listeners.Notify(); }
    void OnRecordCountKnown() override { Q_EMIT RecordCountKnown(); }
    void OnRecordCountChanged() override { Q_EMIT RecordCountChanged(); }
    void OnFetchFailed(const QString& message) override { Q_EMIT FetchFailed(message); }
    void OnResultOutdated(const QString& message) override { Q_EMIT ResultOutdated(message); }

    QString CellText(const TSqlCell& cell, int field) const;

    TRecordListeners Listeners;
    std::vector<std::string> DisplayFormats;
    bool Detached = false;
};
