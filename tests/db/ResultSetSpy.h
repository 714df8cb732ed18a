#pragma once
// What a result set told its view, and what a cell of it holds, for the
// tests.
#include "db/USqlResultSet.h"

#include <algorithm>
#include <string>
#include <vector>

struct TResultSetSpy : TResultSetObserver {
    void OnEndInsertRows() override { ++Inserts; }
    void OnRecordCountKnown() override { CountKnown = true; }
    void OnFetchFailed(const QString& message) override { Failed = message; }
    void OnResultOutdated(const QString& message) override { Outdated = message; }

    int Inserts = 0;
    bool CountKnown = false;
    QString Failed;
    QString Outdated;
};

// A cell's value as text: "" for NULL, a large object as "<text>" or
// "<blob>", any other value as messages give it.
inline std::string Shown(const TSqlResultSet& set, int row, int field)
{
    const TSqlCell cell = set.GetCell(row, field);
    if (cell.Class == SQLITE_NULL)
        return std::string();
    if (IsLobFieldType(set.GetFieldKind(field)) && cell.Bytes.isNull())
        return cell.Class == SQLITE_TEXT ? "<text>" : cell.Class == SQLITE_BLOB ? "<blob>" : CellMessageText(cell);
    return CellMessageText(cell);
}

// The rows of the grid as "first field|second field", sorted (rows inserted
// through the grid stay where they were made).
inline std::vector<std::string> GridRows(const TSqlResultSet& set)
{
    std::vector<std::string> rows;
    for (int row = 0; row < set.RowCount(); ++row)
        rows.push_back(Shown(set, row, 0) + "|" + Shown(set, row, 1));
    std::sort(rows.begin(), rows.end());
    return rows;
}
