/*
 * Implements the DB2 dialect's double-quote quoting, a MERGE insert-or-update statement, a "fetch
 * first" row limit and a version check on whether a statement may be wrapped as a subquery.
 */
#include "db/UDB2DBHelper.h"

#include "db/UDB2RecordCounter.h"
#include "db/UDialectText.h"

std::string TDB2DBHelper::QuoteName(const std::string& name) const
{
    return EncloseName(name, '"', '"');
}

std::string TDB2DBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                       const std::string& keyField, const TStringList& fields,
                                       const TStringList& values) const
{
    // The terms object supplies the quoted table, the quoted key, the column list and the value
    // list used in the statement below.
    const TUpsertTerms terms(*this, schema, table, keyField, fields, values);
    std::string updates;
    std::string mergedValues;
    // For fields a and b this builds updates as tab."a"=merge."a",tab."b"=merge."b" and the insert
    // values as merge."a",merge."b".
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string quoted = QuoteName(fields[i]);
        if (i > 0) {
            updates += ",";
            mergedValues += ",";
        }
        updates += "tab." + quoted + "=merge." + quoted;
        mergedValues += "merge." + quoted;
    }
    // The key column matches the existing row with the single row of values. A match updates every
    // listed field, including the key, and no match inserts all of them.
    return JoinSqlLines({
        "MERGE INTO " + terms.QuotedTable + " AS tab",
        "USING (VALUES",
        "\t(" + terms.ValueList + ")",
        ") AS merge (" + terms.ColumnList + ")",
        "ON tab." + terms.QuotedKey + " = merge." + terms.QuotedKey,
        "WHEN MATCHED THEN",
        "\tUPDATE SET " + updates,
        "WHEN NOT MATCHED THEN",
        "\tINSERT (" + terms.ColumnList + ")",
        "\tVALUES (" + mergedValues + ")",
    });
}

std::string TDB2DBHelper::AddRowLimit(const std::string& sql, int count) const
{
    // Appends the clause to the end: "select * from t" with 10 gives "select * from t fetch first
    // 10 rows only".
    return sql + " fetch first " + std::to_string(count) + " rows only";
}

bool TDB2DBHelper::CanWrapAsSubquery(TDbConnection* connection, const std::string&) const
{
    // A fresh counter is made on each call, so the server's version is queried every time.
    TDB2RecordCounter counter;
    counter.SetConnection(connection);
    return !counter.IsVersion6();
}
