/*
 * Implements the Oracle dialect: double-quote quoting, a MERGE insert-or-update against dual,
 * to_date and to_timestamp conversions and a ROWNUM row limit. It also builds aliased to_char
 * display expressions and has a wrapping test that refuses pivot queries.
 */
#include "db/UOracleDBHelper.h"

#include "db/UDialectText.h"

std::string TOracleDBHelper::QuoteName(const std::string& name) const
{
    return EncloseName(name, '"', '"');
}

std::string TOracleDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                          const std::string& keyField, const TStringList& fields,
                                          const TStringList& values) const
{
    const TUpsertTerms terms(*this, schema, table, keyField, fields, values);
    // KeyCondition raises when the key field is not among the fields; the update leaves the key
    // out, and the insert lists every field.
    return JoinSqlLines({
        "MERGE INTO " + terms.QuotedTable + " USING dual ON (" + terms.KeyCondition() + ")",
        "WHEN MATCHED THEN UPDATE SET " + terms.AssignmentList,
        "WHEN NOT MATCHED THEN INSERT (" + terms.ColumnList + ")",
        "VALUES (" + terms.ValueList + ")",
    });
}

std::string TOracleDBHelper::GetStringToDateFunction(TFieldType fieldType) const
{
    switch (fieldType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
        return "to_date";
    case ftTimeStamp:
        return "to_timestamp";
    default:
        // Any other field type returns an empty text.
        return std::string();
    }
}

std::string TOracleDBHelper::AddRowLimit(const std::string& sql, int count) const
{
    const std::string limit = " where ROWNUM <= " + std::to_string(count);
    // Without "where" the condition is appended, so "select * from t" with 5 gives "select * from
    // t where ROWNUM <= 5". A text holding "where" anywhere is wrapped as a subquery instead, so
    // the appended where stays the only one at its level.
    if (LowerCaseAscii(sql).find("where") == std::string::npos)
        return sql + limit;
    return "select * from (" + sql + ")" + limit;
}

std::string TOracleDBHelper::GetDateToCharExpr(const std::string& field, const std::string& format) const
{
    const std::string quoted = QuoteName(field);
    if (format.empty() || LowerCaseAscii(format) == "default")
        return quoted;
    // The expression is aliased with the quoted field name, so the result column keeps the field's
    // name; an empty format or "default" returns the bare quoted name.
    return "to_char(" + quoted + ",'" + EscapeString(format) + "') " + quoted;
}

std::string TOracleDBHelper::GetNumberToCharExpr(const std::string& field, const std::string& format) const
{
    const std::string quoted = QuoteName(field);
    if (format.empty())
        return quoted;
    // ltrim removes the leading blank that to_char keeps for the sign; the result is aliased with
    // the quoted field name.
    return "ltrim(to_char(" + quoted + ",'" + EscapeString(format) + "')) " + quoted;
}

bool TOracleDBHelper::CanWrapAsSubquery(TDbConnection*, const std::string& sql) const
{
    // A query holding " pivot" or " unpivot" is never wrapped; every other query may be.
    const std::string lower = LowerCaseAscii(sql);
    return lower.find(" pivot") == std::string::npos && lower.find(" unpivot") == std::string::npos;
}
