/*
 * Decides how SQLite column defaults are written and which column types are offered, using small
 * lexical checks to tell one SQL term from an expression. IsSqlTerm tries, in order, a number, a
 * quoted string or name, a hex blob literal, then a bare word. GetDefaultClause puts anything else
 * in parentheses when defaults are SQL text, and otherwise writes the default as a string literal.
 * For that literal it uses the escaping of the helper made in CreateDBHelper.
 */
#include "db/USqliteTableCreator.h"

#include "db/USqliteDBHelper.h"
#include "db/UTableInfo.h"

#include <cctype>
#include <string_view>

namespace {
bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// Text between quote characters, each inner quote doubled.
bool IsQuoted(std::string_view text, char quote)
{
    // Both quotes are required, so a lone quote character fails.
    if (text.size() < 2 || text.front() != quote || text.back() != quote)
        return false;
    const std::string_view inner = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != quote)
            continue;
        // An inner quote must be doubled: 'it''s' passes, 'it's' fails.
        if (i + 1 >= inner.size() || inner[i + 1] != quote)
            return false;
        ++i;
    }
    return true;
}

// A number: [+-] digits [. digits] [e [+-] digits], or [+-] 0x hex digits.
bool IsNumber(std::string_view text)
{
    // Only one sign is dropped, so --1 fails later.
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    // At least one hex digit must follow 0x; a bare 0x falls through and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string_view::npos;
    size_t i = 0;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    // Digits on either side of the point count together, so .5 and 5. pass but . alone fails.
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t start = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
        }
        // An exponent needs digits: 1e and 1e+ fail.
        if (i == start)
            return false;
    }
    // Trailing text fails, e.g. 12ab.
    return i == text.size();
}
}

bool TSqliteTableCreator::IsSqlTerm(std::string_view text)
{
    if (text.empty())
        return false;
    if (IsNumber(text) || IsQuoted(text, '\'') || IsQuoted(text, '"'))
        return true;
    // A hex blob such as X'0A1F': only hex digits and quotes may follow the x.
    if ((text[0] == 'x' || text[0] == 'X') && IsQuoted(text.substr(1), '\''))
        return text.substr(1).find_first_not_of("0123456789abcdefABCDEF'") == std::string_view::npos;
    // A digit-led word such as 1abc, already rejected as a number, is not a name either.
    if (IsDigit(text[0]))
        return false;
    // Any other character, such as a space or a parenthesis, makes the text an expression.
    for (const char c : text)
        if (!IsNameChar(c))
            return false;
    return true;
}

TSqliteTableCreator::TSqliteTableCreator()
{
    Initialize();
}

void TSqliteTableCreator::CreateDBHelper()
{
    Helper = std::make_unique<TSqliteDBHelper>();
}

std::string TSqliteTableCreator::GetDefaultClause() const
{
    // A default read from a database is SQL text already: a term (literal,
    // signed number, keyword such as current_timestamp, name) goes in as it
    // stands; anything else is what SQLite keeps of "DEFAULT (expression)",
    // the expression without its parentheses, which get added back.
    if (TableInfo && TableInfo->DefaultsAreSql) {
        const std::string& text = FieldInfo.Default;
        // For example, 0 gives " DEFAULT 0 " and 1+1 gives " DEFAULT (1+1) ".
        return " DEFAULT " + (IsSqlTerm(text) ? text : "(" + text + ")") + " ";
    }
    // This path is also taken when TableInfo is null.
    return " DEFAULT '" + Helper->EscapeString(FieldInfo.Default) + "' ";
}

void TSqliteTableCreator::FillFieldTypes()
{
    FieldTypes = {"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE", "DATETIME", "NUMERIC",
                  "INTEGER", "BOOLEAN", "REAL", "TEXT", "NTEXT", "BLOB", "CLOB"};
    DefaultFieldType = "NVARCHAR(255)";
}

void TSqliteTableCreator::FillLobFieldTypes()
{
    LobFieldTypes = {"BLOB", "CLOB", "TEXT", "NTEXT"};
}
