#pragma once
#include "db/UDBHelper.h"

// The DB2 dialect: names in double quotes ('"' inside doubled), a MERGE
// insert-or-update, "fetch first ... rows only" as the row limit,
// TIMESTAMP_FORMAT; whether a statement can be wrapped as a subquery
// depends on the server's version.
class TDB2DBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TDB2DBHelper"; }
    std::string QuoteName(const std::string& name) const override;
    std::string GetUpsertSql(const std::string& schema, const std::string& table, const std::string& keyField,
                             const TStringList& fields, const TStringList& values) const override;
    bool SupportsStringToDate() const override { return true; }
    std::string GetStringToDateFunction(TFieldType) const override { return "TIMESTAMP_FORMAT"; }
    std::string GetSelectNowSql() const override { return "select current time from (values 1) as test"; }
    std::string AddRowLimit(const std::string& sql, int count) const override;
    // False for a server whose version begins with "6" (asked on the
    // connection through TDB2RecordCounter), true otherwise; the statement is
    // not looked at. Errors of the version query pass to the caller.
    bool CanWrapAsSubquery(TDbConnection* connection, const std::string& sql) const override;
};
