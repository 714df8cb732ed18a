/*
 * Gives the Redshift dialect's texts by reusing the PostgreSQL insert-or-update builder and the
 * shared quoting and limit helpers, so both dialects produce the same statements.
 */
#include "db/URedshiftDBHelper.h"

#include "db/UDialectText.h"
#include "db/UPostgresDBHelper.h"

std::string TRedshiftDBHelper::QuoteName(const std::string& name) const
{
    return EncloseName(name, '"', '"');
}

std::string TRedshiftDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                            const std::string& keyField, const TStringList& fields,
                                            const TStringList& values) const
{
    // Passes itself, so names are quoted by this helper.
    return PostgresUpsertSql(*this, schema, table, keyField, fields, values);
}

std::string TRedshiftDBHelper::AddRowLimit(const std::string& sql, int count) const
{
    return AppendLimit(sql, count);
}
