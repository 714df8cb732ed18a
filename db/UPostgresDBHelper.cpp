/*
 * Builds the PostgreSQL statement texts (name quoting, insert-or-update, row limit) from the
 * shared dialect text helpers.
 */
#include "db/UPostgresDBHelper.h"

#include "db/UDialectText.h"

// Two statement lines. The WITH part updates the row that meets the key condition and returns it.
// The INSERT then adds the value list only when that update returned no row. For a table t this
// gives "WITH upsert AS (UPDATE t SET ... WHERE ... RETURNING *)" followed by "INSERT INTO t (...)
// SELECT ... WHERE NOT EXISTS (SELECT * FROM upsert)".
std::string PostgresUpsertSql(const TDBHelper& helper, const std::string& schema, const std::string& table,
                              const std::string& keyField, const TStringList& fields, const TStringList& values)
{
    const TUpsertTerms terms(helper, schema, table, keyField, fields, values);
    return JoinSqlLines({
        "WITH upsert AS (UPDATE " + terms.QuotedTable + " SET " + terms.AssignmentList + " WHERE " +
            terms.KeyCondition() + " RETURNING *)",
        "INSERT INTO " + terms.QuotedTable + " (" + terms.ColumnList + ") SELECT " + terms.ValueList +
            " WHERE NOT EXISTS (SELECT * FROM upsert)",
    });
}

std::string TPostgresDBHelper::QuoteName(const std::string& name) const
{
    // Both enclosing characters are the double quote.
    return EncloseName(name, '"', '"');
}

std::string TPostgresDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                            const std::string& keyField, const TStringList& fields,
                                            const TStringList& values) const
{
    return PostgresUpsertSql(*this, schema, table, keyField, fields, values);
}

std::string TPostgresDBHelper::AddRowLimit(const std::string& sql, int count) const
{
    return AppendLimit(sql, count);
}
