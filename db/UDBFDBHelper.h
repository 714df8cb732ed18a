#pragma once
#include "db/UDBHelper.h"

// The DBF dialect: names in brackets ("]" inside doubled), table names
// never qualified by a schema, "General" and "Memo" as the large-object
// types, no row limit and no insert-or-update statement; column types are
// adjusted for the Visual FoxPro format of the destination database.
class TDBFDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TDBFDBHelper"; }
    std::string QuoteName(const std::string& name) const override;
    // The quoted trimmed table; the schema is ignored.
    std::string QuoteTableName(const std::string& schema, const std::string& table) const override;
    bool DialectFlagA() const override { return false; }
    bool SupportsStringToDate() const override { return false; }
    std::string GetBlobTypeName() const override { return "General"; }
    std::string GetClobTypeName() const override { return "Memo"; }
    // False when the lower-cased text holds "where " (with its blank).
    bool CanWrapAsSubquery(TDbConnection* connection, const std::string& sql) const override;
    // Only when the option "DBFFormat" of the destination connection
    // (TDBGlobalStore::DestConnection) is "dfVisualFoxPro" or "dfAuto":
    // varchar(255) becomes char(254), other varchars char(n), date-time
    // types date, integer, double and float numeric (all in lower case);
    // other types stay as they are. No destination: nothing changes.
    void AdjustFieldTypes(TStringList& fieldTypes) const override;
};
