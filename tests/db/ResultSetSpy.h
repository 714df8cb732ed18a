#pragma once
// What a result set told its view, and what a cell of it holds, for the
// tests.
#include "db/USqlResultSet.h"

#include <QLocale>

#include <string>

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

// A cell's value as text: a number, a text or blob's bytes, "" for NULL; a
// large object as "<text>" or "<blob>".
inline std::string Shown(const TSqlResultSet& set, int row, int field)
{
    const TSqlCell cell = set.GetCell(row, field);
    const bool lob = IsLobFieldType(set.GetFieldKind(field)) && cell.Bytes.isNull();
    switch (cell.Class) {
    case SQLITE_INTEGER:
        return std::to_string(cell.Int);
    case SQLITE_FLOAT:
        return QString::number(cell.Real, 'g', QLocale::FloatingPointShortest).toStdString();
    case SQLITE_TEXT:
        return lob ? "<text>" : cell.Bytes.toStdString();
    case SQLITE_BLOB:
        return lob ? "<blob>" : cell.Bytes.toStdString();
    default:
        return std::string();
    }
}
