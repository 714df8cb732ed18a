/*
 * Implements the SQL Server dialect on top of the shared text builders: bracket quoting, the top-N
 * row limit, converted parameter references and an exists-test insert-or-update.
 */
#include "db/UMsSqlDBHelper.h"

#include "db/UDialectText.h"

std::string TMsSqlDBHelper::QuoteName(const std::string& name) const
{
    return EncloseName(name, '[', ']');
}

std::string TMsSqlDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                         const std::string& keyField, const TStringList& fields,
                                         const TStringList& values) const
{
    const TUpsertTerms terms(*this, schema, table, keyField, fields, values);
    // The condition is computed before any text is built, so a key field missing from the fields
    // raises here; it is then reused in both the existence test and the update.
    const std::string keyCondition = terms.KeyCondition();
    // The update sets every field, the key included: fields id,name with values 1,'x' give "set
    // [id]=1,[name]='x' where [id]=1".
    return JoinSqlLines({
        "if not exists (select 1 from " + terms.QuotedTable + " where " + keyCondition + ")",
        "\tinsert into " + terms.QuotedTable + " (" + terms.ColumnList + ") values (" + terms.ValueList + ")",
        "else",
        "\tupdate " + terms.QuotedTable + " set " + terms.FullAssignmentList + " where " + keyCondition,
    });
}

std::string TMsSqlDBHelper::GetValueParamRef(const std::string& name, const std::string& typeName) const
{
    return "convert(" + typeName + ",:" + name + ")";
}

std::string TMsSqlDBHelper::GetKeyParamRef(const std::string& name, const std::string& typeName) const
{
    // Key parameters are referenced exactly like value parameters.
    return GetValueParamRef(name, typeName);
}

std::string TMsSqlDBHelper::AddRowLimit(const std::string& sql, int count) const
{
    return AddSelectTop(sql, count);
}
