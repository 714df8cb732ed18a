#pragma once
#include "db/UDBHelper.h"

// The Oracle dialect: names in double quotes ('"' inside doubled), a MERGE
// insert-or-update, "ROWNUM" as the row limit, sysdate, to_date and
// to_timestamp, to_char conversions.
class TOracleDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TOracleDBHelper"; }
    std::string QuoteName(const std::string& name) const override;
    // Raises when keyField is not one of the fields.
    std::string GetUpsertSql(const std::string& schema, const std::string& table, const std::string& keyField,
                             const TStringList& fields, const TStringList& values) const override;
    std::string GetCurrentDateExpr() const override { return "sysdate"; }
    bool SupportsStringToDate() const override { return true; }
    // "to_date" for date, time and date-time, "to_timestamp" for timestamp,
    // empty for any other kind.
    std::string GetStringToDateFunction(TFieldType fieldType) const override;
    std::string GetSelectNowSql() const override { return "select sysdate from dual"; }
    // Without "where" in the text: sql + " where ROWNUM <= " + count. With
    // one (anywhere, any letter case) the statement is wrapped:
    // "select * from (" + sql + ") where ROWNUM <= " + count.
    std::string AddRowLimit(const std::string& sql, int count) const override;
    // "to_char(q,'format') q" (q the quoted field, the format's quotes
    // doubled); just q for an empty format or "default".
    std::string GetDateToCharExpr(const std::string& field, const std::string& format) const override;
    // "ltrim(to_char(q,'format')) q"; just q for an empty format.
    std::string GetNumberToCharExpr(const std::string& field, const std::string& format) const override;
    // False when the lower-cased text holds " pivot" or " unpivot".
    bool CanWrapAsSubquery(TDbConnection* connection, const std::string& sql) const override;
    bool DialectFlagC() const override { return true; }
    bool DialectFlagD() const override { return true; }
    bool DialectFlagE() const override { return true; }
};
