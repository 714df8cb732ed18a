#pragma once
#include "db/UUniDBDictionary.h"

// The dictionary of a SQLite database: no schemas, "sqlite_sequence" hidden
// from the tables, primary key and auto-increment from the table's pragma and
// "sqlite_sequence".
class TSqliteDBDictionary : public TUniDBDictionary {
public:
    TStringList GetSchemas() override { return TStringList(); }
    std::string GetDefaultSchema() override { return std::string(); }
    TStringList GetTables(const std::string& schema) override;
    // The primary-key entries (name=position in the key) and, while
    // "sqlite_sequence" holds a row for the table, the auto-increment entry
    // of its last key column. Errors are logged, never raised.
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& tableInfo) override;
    // The primary-key columns in column order (unique indexes are not read).
    TStringList GetUniqueIndexFields(const std::string& schema, const std::string& table) override;
};
