/*
 * Gives the neutral SQL dialect that each database kind's helper inherits and overrides in part.
 * Names pass through unquoted, so table names and the to-text expressions come out bare unless a
 * kind overrides QuoteName. String literals double their single quotes, and parameter references
 * take the colon form. Entries a kind must supply, such as the upsert text, raise
 * std::runtime_error naming the concrete class through ClassName.
 */
#include "db/UDBHelper.h"

#include <stdexcept>

std::string TDBHelper::QuoteName(const std::string& name) const
{
    return name;
}

std::string TDBHelper::QuoteTableName(const std::string& schema, const std::string& table) const
{
    const std::string tablePart = QuoteName(TrimText(table));
    const std::string trimmedSchema = TrimText(schema);
    // Both parts are trimmed first, and an empty or blank schema yields the table alone: schema "
    // " with table "T" gives "T", while "s" with "T" gives "s.T".
    return trimmedSchema.empty() ? tablePart : QuoteName(trimmedSchema) + "." + tablePart;
}

std::string TDBHelper::EscapeString(const std::string& s) const
{
    std::string result;
    result.reserve(s.size());
    // Doubles each single quote and copies every other byte, so O'Brien becomes O''Brien; the
    // caller adds the surrounding quotes.
    for (const char c : s) {
        result += c;
        if (c == '\'')
            result += '\'';
    }
    return result;
}

bool TDBHelper::DialectFlagA() const
{
    return true;
}

int TDBHelper::DialectCount() const
{
    return 1000;
}

std::string TDBHelper::GetUpsertSql(const std::string&, const std::string&, const std::string&, const TStringList&,
                                    const TStringList&) const
{
    throw std::runtime_error("Class: " + ClassName() + " Should implement GetUpsertSql");
}

std::string TDBHelper::GetValueParamRef(const std::string& name, const std::string&) const
{
    return ":" + name;
}

std::string TDBHelper::GetKeyParamRef(const std::string& name, const std::string&) const
{
    return ":" + name;
}

std::string TDBHelper::GetCurrentDateExpr() const
{
    return std::string();
}

std::string TDBHelper::GetStringToDateFunction(TFieldType) const
{
    // A kind that reports string-to-date support must override this; for a kind without it, the
    // empty text stands for no function.
    if (SupportsStringToDate())
        throw std::runtime_error("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    return std::string();
}

std::string TDBHelper::GetSelectNowSql() const
{
    return std::string();
}

std::string TDBHelper::AddRowLimit(const std::string& sql, int) const
{
    return sql;
}

std::string TDBHelper::GetDateToCharExpr(const std::string& field, const std::string&) const
{
    return QuoteName(field);
}

std::string TDBHelper::GetNumberToCharExpr(const std::string& field, const std::string&) const
{
    return QuoteName(field);
}

std::string TDBHelper::GetBlobTypeName() const
{
    return "BLOB";
}

std::string TDBHelper::GetClobTypeName() const
{
    return "CLOB";
}

std::string TDBHelper::GetNClobTypeName() const
{
    // Calls the virtual GetClobTypeName, so a kind that changes only the CLOB name changes this
    // one too.
    return GetClobTypeName();
}

bool TDBHelper::DialectFlagB() const
{
    return false;
}

bool TDBHelper::CanWrapAsSubquery(TDbConnection*, const std::string&) const
{
    return true;
}

bool TDBHelper::DialectFlagC() const
{
    return false;
}

bool TDBHelper::DialectFlagD() const
{
    return false;
}

bool TDBHelper::DialectFlagE() const
{
    return false;
}

void TDBHelper::AdjustFieldTypes(TStringList&) const
{
}
