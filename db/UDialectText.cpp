/*
 * Builds the SQL fragments shared by several dialects: names quoted by doubling the closing
 * character, a "select top" rewrite, a "limit" suffix and CR LF joining. It also computes, in one
 * pass over the fields, the column, value and assignment lists of an insert-or-update.
 */
#include "db/UDialectText.h"

#include "db/UDBHelper.h"

#include <stdexcept>

std::string EncloseName(const std::string& name, char open, char close)
{
    std::string quoted(1, open);
    for (const char c : name) {
        quoted += c;
        if (c == close)
            quoted += close;
    }
    return quoted + close;
}

std::string AddSelectTop(const std::string& sql, int count)
{
    // The position is found in the lower-cased copy, but the cut is made in the original text; pos
    // + 6 skips the keyword, and whatever came before the first "select" is dropped from the
    // result.
    const size_t pos = LowerCaseAscii(sql).find("select");
    if (pos == std::string::npos)
        return sql;
    return "select top " + std::to_string(count) + sql.substr(pos + 6);
}

std::string AppendLimit(const std::string& sql, int count)
{
    return sql + " limit " + std::to_string(count);
}

std::string JoinSqlLines(const TStringList& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

namespace {
void AppendItem(std::string& list, const std::string& item)
{
    if (!list.empty())
        list += ",";
    list += item;
}
}

TUpsertTerms::TUpsertTerms(const TDBHelper& helper, const std::string& schema, const std::string& table,
                           const std::string& keyField, const TStringList& fields, const TStringList& values)
    : QuotedTable(helper.QuoteTableName(schema, table)), QuotedKey(helper.QuoteName(keyField)), KeyField(keyField)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string quoted = helper.QuoteName(fields[i]);
        // A missing value becomes empty so every list keeps one entry per field: fields a,b with
        // the single value 1 give the value list "1,".
        const std::string value = i < values.size() ? values[i] : std::string();
        if (i > 0) {
            ColumnList += ",";
            ValueList += ",";
        }
        ColumnList += quoted;
        ValueList += value;
        const std::string assignment = quoted + "=" + value;
        // The comparison here is exact, while the key lookup below ignores letter case, so a field
        // "ID" with key "id" stays in AssignmentList yet still supplies KeyValue.
        if (fields[i] != keyField)
            AppendItem(AssignmentList, assignment);
        AppendItem(FullAssignmentList, assignment);
        // When a name appears twice, only its first case-insensitive match sets the key value.
        if (!KeyFound && SameText(fields[i], keyField)) {
            KeyFound = true;
            KeyValue = value;
        }
    }
}

std::string TUpsertTerms::KeyCondition() const
{
    if (!KeyFound)
        throw std::runtime_error("The key field \"" + KeyField + "\" is not one of the fields of the statement.");
    return QuotedKey + "=" + KeyValue;
}
