#pragma once
#include "db/UDBHelper.h"

// The SQL Server dialect (also for "Azure SQL"): names in brackets ("]"
// inside doubled), parameters converted to their type, "select top" as the
// row limit, an "if not exists ... else update" insert-or-update.
class TMsSqlDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TMsSqlDBHelper"; }
    std::string QuoteName(const std::string& name) const override;
    int DialectCount() const override { return 100; }
    // Raises when keyField is not one of the fields.
    std::string GetUpsertSql(const std::string& schema, const std::string& table, const std::string& keyField,
                             const TStringList& fields, const TStringList& values) const override;
    // "convert(" + typeName + ",:" + name + ")".
    std::string GetValueParamRef(const std::string& name, const std::string& typeName) const override;
    std::string GetKeyParamRef(const std::string& name, const std::string& typeName) const override;
    bool SupportsStringToDate() const override { return false; }
    std::string GetSelectNowSql() const override { return "select getdate()"; }
    std::string AddRowLimit(const std::string& sql, int count) const override;
    std::string GetBlobTypeName() const override { return "IMAGE, VARBINARY(MAX)"; }
    std::string GetClobTypeName() const override { return "[N]TEXT, [N]VARCHAR(MAX)"; }
    std::string GetNClobTypeName() const override { return "NVARCHAR(MAX)"; }
};
