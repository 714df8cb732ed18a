#pragma once
#include "db/UDBHelper.h"

// The PostgreSQL dialect: names in double quotes ('"' inside doubled), an
// "update ... returning" insert-or-update, "limit" as the row limit,
// to_timestamp, "BYTEA" and "TEXT" as the large-object types.
class TPostgresDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TPostgresDBHelper"; }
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

// The insert-or-update statement of the PostgreSQL dialect, built with the
// given helper's quoting (the Redshift dialect gives the same texts).
std::string PostgresUpsertSql(const TDBHelper& helper, const std::string& schema, const std::string& table,
                              const std::string& keyField, const TStringList& fields, const TStringList& values);
