/*
 * Parses a declared column type into a base name and size arguments, then maps it to a TFieldType.
 * Exact name lists are tried first, then substring rules. Kinds also come from SQLite storage
 * classes. The rest gives the names of kinds and groups them; those functions only compare enum
 * values.
 */
#include "platform/sqlite/UFieldType.h"

#include <sqlite3.h>

#include <charconv>
#include <iterator>
#include <initializer_list>

namespace {
char UpperAscii(char c)
{
    // ASCII only and locale-free; every other byte is returned unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlank(char c)
{
    // Every byte up to 32, control characters included, counts as blank; bytes above 127 never do.
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A size argument: a whole number, "MAX" (-1), anything else 0.
int SizeArgument(std::string_view text)
{
    text = Trimmed(text);
    // "max" in any case gives -1.
    if (text.size() == 3 && UpperAscii(text[0]) == 'M' && UpperAscii(text[1]) == 'A' && UpperAscii(text[2]) == 'X')
        return -1;
    // from_chars takes a leading '-' but not '+', so "+10" gives 10 and "-5" gives -5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "10x" and "99999999999" both give 0.
    return error == std::errc() && stop == text.data() + text.size() ? value : 0;
}

bool OneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (name == candidate)
            return true;
    return false;
}

bool Contains(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

TFieldType Text(bool useUnicode)
{
    return useUnicode ? ftWideString : ftString;
}

TFieldType Memo(bool useUnicode)
{
    return useUnicode ? ftWideMemo : ftMemo;
}
}

TDeclaredType ParseDeclaredType(std::string_view declaredType)
{
    TDeclaredType result;
    std::string_view base = declaredType;
    // Only the first '(' counts; anything after the matching ')' is ignored.
    const size_t open = declaredType.find('(');
    if (open != std::string_view::npos) {
        base = declaredType.substr(0, open);
        std::string_view args = declaredType.substr(open + 1);
        // Without ')' the rest of the text is the arguments: "VARCHAR(20" gives length 20.
        const size_t close = args.find(')');
        if (close != std::string_view::npos)
            args = args.substr(0, close);
        const size_t comma = args.find(',');
        result.Precision = SizeArgument(args.substr(0, comma));
        // Any non-blank argument counts, even one that parses to 0; "CHAR()" has no arguments, and
        // "(,)" has two.
        result.ArgCount = Trimmed(args).empty() ? 0 : 1;
        if (comma != std::string_view::npos) {
            result.Scale = SizeArgument(args.substr(comma + 1));
            result.ArgCount = 2;
        }
        // Length copies Precision for every base name; whether it means a length is up to the
        // caller.
        result.Length = result.Precision;
    }
    bool pendingBlank = false;
    // Blank runs collapse to one space: "unsigned   big\tint" becomes "UNSIGNED BIG INT".
    for (const char c : Trimmed(base)) {
        if (IsBlank(c)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank)
            result.BaseName += ' ';
        pendingBlank = false;
        result.BaseName += UpperAscii(c);
    }
    return result;
}

TFieldType FieldTypeOfDeclared(std::string_view declaredType, bool useUnicode)
{
    const TDeclaredType declared = ParseDeclaredType(declaredType);
    const std::string& name = declared.BaseName;
    // Needs an argument: "VARCHAR(MAX)" and "VARCHAR(-1)" both have length -1 and give a memo,
    // while a bare "VARCHAR" gives a string.
    const bool noLimit = declared.ArgCount > 0 && declared.Length == -1;
    // Also empty when only the parentheses were given, e.g. "(10)".
    if (name.empty())
        return ftUnknown;
    // The exact lists come before the substring rules, so "TINYINT" gives ftSmallint rather than
    // ftLargeint.
    if (OneOf(name, {"TINYINT", "SMALLINT", "INT2"}))
        return ftSmallint;
    if (OneOf(name, {"MEDIUMINT", "INT4"}))
        return ftInteger;
    if (OneOf(name, {"INT", "INTEGER", "BIGINT", "INT8", "LARGEINT", "UNSIGNED BIG INT"}))
        return ftLargeint;
    if (OneOf(name, {"BOOLEAN", "BOOL", "BIT"}))
        return ftBoolean;
    if (OneOf(name, {"REAL", "FLOAT", "DOUBLE", "DOUBLE PRECISION"}))
        return ftFloat;
    if (OneOf(name, {"NUMERIC", "DECIMAL", "NUMBER"}))
        return ftBCD;
    if (OneOf(name, {"MONEY", "SMALLMONEY", "CURRENCY"}))
        return ftCurrency;
    if (name == "DATE")
        return ftDate;
    if (name == "TIME")
        return ftTime;
    if (OneOf(name, {"DATETIME", "DATETIME2", "SMALLDATETIME"}))
        return ftDateTime;
    if (name == "TIMESTAMP")
        return ftTimeStamp;
    if (OneOf(name, {"CHAR", "CHARACTER", "NCHAR", "NATIVE CHARACTER"}))
        return useUnicode ? ftFixedWideChar : ftFixedChar;
    if (OneOf(name, {"VARCHAR", "NVARCHAR", "VARCHAR2", "NVARCHAR2", "CHARACTER VARYING", "VARYING CHARACTER",
                     "STRING", "VARGRAPHIC"}))
        return noLimit ? Memo(useUnicode) : Text(useUnicode);
    if (OneOf(name, {"TEXT", "NTEXT", "TINYTEXT", "MEDIUMTEXT", "LONGTEXT", "CLOB", "NCLOB", "MEMO",
                     "LONG VARCHAR", "JSON", "XML"}))
        return Memo(useUnicode);
    if (name == "BINARY")
        return noLimit ? ftBlob : ftBytes;
    if (name == "VARBINARY")
        return noLimit ? ftBlob : ftVarBytes;
    if (OneOf(name, {"BLOB", "TINYBLOB", "MEDIUMBLOB", "LONGBLOB", "LONGBINARY", "BYTEA", "IMAGE"}))
        return ftBlob;
    // SQLite's own affinity rules, in its order.
    if (Contains(name, "INT"))
        return ftLargeint;
    // Reached only by names not listed above: "NATIONAL CHARACTER(10)" gives a memo, and its
    // length is not looked at.
    if (Contains(name, "CHAR") || Contains(name, "CLOB") || Contains(name, "TEXT"))
        return Memo(useUnicode);
    if (Contains(name, "BLOB"))
        return ftBlob;
    if (Contains(name, "REAL") || Contains(name, "FLOA") || Contains(name, "DOUB"))
        return ftFloat;
    // Names matching no rule, such as "GEOMETRY", give a string kind.
    return Text(useUnicode);
}

TFieldType FieldTypeOfStorageClass(int storageClass, bool useUnicode)
{
    // SQLITE_NULL and any unknown code fall to the default.
    switch (storageClass) {
    case SQLITE_INTEGER:
        return ftLargeint;
    case SQLITE_FLOAT:
        return ftFloat;
    case SQLITE_TEXT:
        return Text(useUnicode);
    case SQLITE_BLOB:
        return ftBlob;
    default:
        return ftUnknown;
    }
}

const char* FieldTypeName(TFieldType type)
{
    // Indexed by enum value, so the order must match TFieldType's.
    static const char* const names[] = {
        "ftUnknown", "ftString", "ftFixedChar", "ftWideString", "ftFixedWideChar", "ftMemo", "ftWideMemo",
        "ftFmtMemo", "ftBlob", "ftGraphic", "ftBytes", "ftVarBytes", "ftSmallint", "ftInteger", "ftWord",
        "ftLargeint", "ftAutoInc", "ftFloat", "ftCurrency", "ftBCD", "ftBoolean", "ftDate", "ftTime",
        "ftDateTime", "ftTimeStamp",
    };
    const int index = static_cast<int>(type);
    // Values outside the table give "ftUnknown".
    return index >= 0 && index < static_cast<int>(std::size(names)) ? names[index] : "ftUnknown";
}

bool IsLobFieldType(TFieldType type)
{
    // ftBytes and ftVarBytes are not large objects here.
    return IsTextLobFieldType(type) || type == ftBlob || type == ftGraphic;
}

bool IsTextLobFieldType(TFieldType type)
{
    return type == ftMemo || type == ftWideMemo || type == ftFmtMemo;
}

bool IsStringFieldType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar;
}

bool IsBytesFieldType(TFieldType type)
{
    return type == ftBytes || type == ftVarBytes;
}

bool IsDateTimeFieldType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

bool IsTextFieldType(TFieldType type)
{
    return IsStringFieldType(type) || IsTextLobFieldType(type);
}
