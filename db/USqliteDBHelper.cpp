/*
 * Builds SQLite statement text: bracket-quoted names, table names without a schema, an INSERT OR
 * REPLACE upsert and a trailing limit clause.
 */
#include "db/USqliteDBHelper.h"

#include "platform/sqlite/USqlText.h"

std::string TSqliteDBHelper::QuoteName(const std::string& name) const
{
    // For example, my col becomes [my col], while a[1] goes to QuoteIdentifier.
    if (name.find_first_of("[]") == std::string::npos)
        return "[" + name + "]";
    return QuoteIdentifier(name);
}

std::string TSqliteDBHelper::QuoteTableName(const std::string&, const std::string& table) const
{
    // The exact name: " t" and "t" are different tables.
    return QuoteName(table);
}

std::string TSqliteDBHelper::GetUpsertSql(const std::string& schema, const std::string& table, const std::string&,
                                          const TStringList& fields, const TStringList& values) const
{
    std::string columns;
    std::string valueList;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            columns += ",";
            valueList += ",";
        }
        columns += QuoteName(fields[i]);
        // A missing value leaves an empty slot; fields a,b with values x give "x,".
        if (i < values.size())
            valueList += values[i];
    }
    return "INSERT OR REPLACE INTO " + QuoteTableName(schema, table) + " (" + columns + ")\r\nVALUES (" + valueList +
           ")";
}

std::string TSqliteDBHelper::AddRowLimit(const std::string& sql, int count) const
{
    // Nothing checks for an existing limit; "select * from t" with 10 gives "select * from t limit
    // 10".
    return sql + " limit " + std::to_string(count);
}
