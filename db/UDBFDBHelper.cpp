/*
 * Implements the DBF dialect: bracket quoting, table names without a schema, a subquery test on
 * the statement text, and type adjustment that depends on the destination connection's "DBFFormat"
 * option.
 */
#include "db/UDBFDBHelper.h"

#include "core/UNameValueList.h"
#include "db/UDBGlobalStore.h"
#include "db/UDialectText.h"
#include "platform/sqlite/UDbConnection.h"

namespace {
// The format of the destination database: its connection's option
// "DBFFormat" ("dfAuto" counts as "dfVisualFoxPro"); empty without one.
std::string DBFFormat()
{
    TDbConnection* connection = TDBGlobalStore::DestConnection();
    const std::string format = connection ? connection->GetSpecificOption("DBFFormat") : std::string();
    // Any other format text, an empty one included, is returned as it stands, and AdjustFieldTypes
    // then leaves the types alone.
    return format == "dfAuto" ? "dfVisualFoxPro" : format;
}

std::string VisualFoxProType(const std::string& type)
{
    const std::string t = LowerCaseAscii(type);
    // The check looks for a substring, so "nvarchar(10)" matches too. Exactly "varchar(255)"
    // becomes "char(254)".
    if (t.find("varchar") != std::string::npos)
        return t == "varchar(255)" ? "char(254)" : TextAfter(t, "var");
    // Any type holding "datetime", such as "smalldatetime", becomes "date".
    if (t.find("datetime") != std::string::npos)
        return "date";
    if (t == "integer" || t == "double" || t == "float")
        return "numeric";
    // Unmatched types are returned in their original letter case, not lower-cased.
    return type;
}
}

std::string TDBFDBHelper::QuoteName(const std::string& name) const
{
    return EncloseName(name, '[', ']');
}

std::string TDBFDBHelper::QuoteTableName(const std::string&, const std::string& table) const
{
    return QuoteName(TrimText(table));
}

bool TDBFDBHelper::CanWrapAsSubquery(TDbConnection*, const std::string& sql) const
{
    // "select * from t where a=1" gives false. "where" followed by a line break or tab, rather
    // than a blank, still gives true.
    return !StrContains(LowerCaseAscii(sql), "where ");
}

void TDBFDBHelper::AdjustFieldTypes(TStringList& fieldTypes) const
{
    if (DBFFormat() != "dfVisualFoxPro")
        return;
    // Entries without '=' are skipped. The others are rebuilt as name=adjusted type in place.
    for (std::string& entry : fieldTypes)
        if (entry.find('=') != std::string::npos)
            entry = NameOfEntry(entry) + "=" + VisualFoxProType(ValueOfEntry(entry));
}
