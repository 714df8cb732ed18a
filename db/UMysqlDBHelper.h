#pragma once
#include "db/UDBHelper.h"

// The MySQL dialect: names in grave accents (a grave accent inside
// doubled), backslash escapes in strings, "limit" as the row limit, an
// "ON DUPLICATE KEY UPDATE" insert-or-update.
class TMysqlDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TMysqlDBHelper"; }
    std::string QuoteName(const std::string& name) const override;
    // Every backslash doubled first, then every "'" written as "\'".
    std::string EscapeString(const std::string& s) const override;
    int DialectCount() const override { return 50; }
    std::string GetUpsertSql(const std::string& schema, const std::string& table, const std::string& keyField,
                             const TStringList& fields, const TStringList& values) const override;
    bool SupportsStringToDate() const override { return true; }
    std::string GetStringToDateFunction(TFieldType) const override { return "str_to_date"; }
    std::string GetSelectNowSql() const override { return "select now()"; }
    std::string AddRowLimit(const std::string& sql, int count) const override;
    std::string GetClobTypeName() const override { return "TEXT"; }
    // True when "select" occurs at most once in the lower-cased text.
    bool CanWrapAsSubquery(TDbConnection* connection, const std::string& sql) const override;
    // When the lengths of all varchar types add up to more than 20000, every
    // varchar longer than 250 becomes "text". A varchar type without a
    // decimal length raises before any entry changes.
    void AdjustFieldTypes(TStringList& fieldTypes) const override;
};
