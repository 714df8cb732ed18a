#pragma once
#include "db/UDBHelper.h"

// The Redshift dialect: the same texts as the PostgreSQL dialect, as a kind
// of its own.
class TRedshiftDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TRedshiftDBHelper"; }
    std::string QuoteName(const std::string& name) const override;
    bool DialectFlagA() const override { return false; }
    // Raises when keyField is not one of the fields.
    std::string GetUpsertSql(const std::string& schema, const std::string& table, const std::string& keyField,
                             const TStringList& fields, const TStringList& values) const override;
    bool SupportsStringToDate() const override { return true; }
    std::string GetStringToDateFunction(TFieldType) const override { return "to_timestamp"; }
    std::string GetSelectNowSql() const override { return "select now()"; }
    std::string AddRowLimit(const std::string& sql, int count) const override;
    std::string GetBlobTypeName() const override { return "BYTEA"; }
    std::string GetClobTypeName() const override { return "TEXT"; }
};
