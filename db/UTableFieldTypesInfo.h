#pragma once
#include "db/UFieldTypesInfo.h"

#include <string>

class TDbConnection;
class TDBDictionary;

// The field lists of a table: its columns, then for a SQLite table that has
// a row id of its own (not WITHOUT ROWID, not aliased by an INTEGER PRIMARY
// KEY column, no column named "rowid") the row-id column.
class TTableFieldTypesInfo : public TFieldTypesInfo {
public:
    // The connection to read and the dictionary that quotes the table name.
    void SetConnection(TDbConnection* connection) { Connection = connection; }
    void SetDictionary(TDBDictionary* dictionary) { Dictionary = dictionary; }

    virtual void LoadTable(const std::string& schema, const std::string& table);

private:
    TDbConnection* Connection = nullptr;
    TDBDictionary* Dictionary = nullptr;
};
