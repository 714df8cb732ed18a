/*
 * Implements the MySQL dialect: grave-accent quoting, backslash escaping, an ON DUPLICATE KEY
 * UPDATE insert-or-update and a limit suffix. It also has a test for wrapping a query as a
 * subquery, and widens long varchar columns to text when their total length grows large.
 */
#include "db/UMysqlDBHelper.h"

#include "core/UNameValueList.h"
#include "db/UDialectText.h"

#include <charconv>
#include <stdexcept>
#include <vector>

std::string TMysqlDBHelper::QuoteName(const std::string& name) const
{
    return EncloseName(name, '`', '`');
}

std::string TMysqlDBHelper::EscapeString(const std::string& s) const
{
    std::string result;
    result.reserve(s.size());
    for (const char c : s) {
        // The backslash goes in front of the character, so a'b\c becomes a\'b\\c.
        if (c == '\\' || c == '\'')
            result += '\\';
        result += c;
    }
    return result;
}

std::string TMysqlDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                         const std::string& keyField, const TStringList& fields,
                                         const TStringList& values) const
{
    const TUpsertTerms terms(*this, schema, table, keyField, fields, values);
    // KeyCondition is not called here, so an absent key field does not raise; the update list
    // leaves out the key field itself (exact name match).
    return JoinSqlLines({
        "INSERT INTO " + terms.QuotedTable + " (" + terms.ColumnList + ")",
        "VALUES (" + terms.ValueList + ")",
        "ON DUPLICATE KEY UPDATE " + terms.AssignmentList,
    });
}

std::string TMysqlDBHelper::AddRowLimit(const std::string& sql, int count) const
{
    return AppendLimit(sql, count);
}

bool TMysqlDBHelper::CanWrapAsSubquery(TDbConnection*, const std::string& sql) const
{
    // A query with a nested select counts two and gives false.
    return CountOccurrences("select", LowerCaseAscii(sql)) <= 1;
}

namespace {
// The decimal number of a varchar type's length ("varchar(40)" gives 40).
int VarcharLength(const std::string& lowerType)
{
    const std::string text = TrimText(TextBetween(lowerType, "varchar(", ")"));
    int value = 0;
    const char* end = text.data() + text.size();
    // A leading "+" is skipped because from_chars does not accept one; the digits must fill the
    // whole trimmed text, so "varchar(40)" gives 40 while "varchar(max)" raises.
    const auto [ptr, ec] = std::from_chars(text.data() + (!text.empty() && text[0] == '+' ? 1 : 0), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw std::runtime_error("'" + text + "' is not a valid integer value");
    return value;
}
}

void TMysqlDBHelper::AdjustFieldTypes(TStringList& fieldTypes) const
{
    // The value -1 marks entries that are not varchar, so the second pass never changes them;
    // types containing "varchar", "nvarchar" included, are measured.
    std::vector<int> lengths(fieldTypes.size(), -1);
    long long sum = 0;
    for (size_t i = 0; i < fieldTypes.size(); ++i) {
        const std::string type = LowerCaseAscii(ValueOfEntry(fieldTypes[i]));
        if (type.find("varchar") == std::string::npos)
            continue;
        lengths[i] = VarcharLength(type);
        sum += lengths[i];
    }
    // Three varchar(8000) sum to 24000, over the limit, and all three become text; two sum to
    // 16000 and nothing changes.
    if (sum <= 20000)
        return;
    for (size_t i = 0; i < fieldTypes.size(); ++i)
        if (lengths[i] > 250)
            fieldTypes[i] = NameOfEntry(fieldTypes[i]) + "=text";
}
