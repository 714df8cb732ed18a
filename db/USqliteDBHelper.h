#pragma once
#include "db/UDBHelper.h"

// The SQLite dialect. Names are quoted as [name]; a name that holds "[" or
// "]" is quoted as "name" with every '"' inside doubled, so that no name can
// change a statement. A table name is quoted exactly as given (blanks
// around it belong to the name) and never qualified by a schema.
class TSqliteDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TSqliteDBHelper"; }
    std::string QuoteName(const std::string& name) const override;
    std::string QuoteTableName(const std::string& schema, const std::string& table) const override;
    // "INSERT OR REPLACE INTO " table " (" quoted fields ")" CR LF "VALUES (" values ")";
    // the table's own keys decide which row is replaced, so keyField is not used.
    std::string GetUpsertSql(const std::string& schema, const std::string& table, const std::string& keyField,
                             const TStringList& fields, const TStringList& values) const override;
    bool SupportsStringToDate() const override { return false; }
    std::string AddRowLimit(const std::string& sql, int count) const override;
};
