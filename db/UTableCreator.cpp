/*
 * Turns one table definition into CREATE TABLE and CREATE INDEX texts, and holds the rules that
 * clean and check names, with virtual defaults that a concrete dialect overrides. Generate runs
 * three steps in order. It first rewrites the definition's NotNulls, then builds the table text
 * while loading each column into the shared FieldInfo, then builds the index texts. GetFullSql
 * joins what the last run left in Sql and IndexSqlList. ExecuteSql wraps the executor call between
 * the Before and After hooks.
 */
#include "db/UTableCreator.h"

#include "core/UBoolText.h"
#include "core/UNameValueList.h"
#include "db/UDBImportSettings.h"
#include "db/USqlExecutor.h"
#include "db/UTableInfo.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace {
// The first maxLength bytes of the text, fewer when that would end inside a
// UTF-8 character.
std::string CutToLength(const std::string& text, int maxLength)
{
    // A negative limit counts as 0, so the result is then empty.
    const size_t limit = static_cast<size_t>(std::max(maxLength, 0));
    if (text.size() <= limit)
        return text;
    size_t length = limit;
    // text[length] exists here because the text is longer than the limit; it is the first byte cut
    // off. While it is a UTF-8 continuation byte (10xxxxxx), the cut moves back, at most 3 bytes
    // since a character has at most 4. Example: "aé" is the bytes 61 C3 A9; a limit of 2 lands on
    // A9, so the result is "a".
    for (int back = 0; back < 3 && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80; ++back)
        --length;
    return text.substr(0, length);
}

// The text without its last count bytes, backing off to a character start.
std::string CutRightChars(const std::string& text, int count)
{
    // A count at or above the size gives a negative limit and so an empty text.
    return CutToLength(text, static_cast<int>(text.size()) - count);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // An empty pattern would match at every position and never end the loop, so the text comes
    // back unchanged.
    if (from.empty())
        return text;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // The search resumes after the inserted text, so a replacement that contains the pattern
        // ("a" to "aa") is not scanned again.
        pos += to.size();
    }
    return text;
}

// Membership test that ignores letter case through SameText.
bool ContainsName(const TStringList& list, const std::string& name)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return SameText(entry, name); });
}

// Suffix test that ignores letter case; a tail longer than the text gives false.
bool EndsWithText(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && SameText(std::string_view(text).substr(text.size() - tail.size()), tail);
}

std::function<int()> DefaultRandomSource()
{
    // One engine, seeded once from std::random_device, is held by a shared pointer so every copy
    // of the returned function draws from the same sequence; each call gives 0 to 99 inclusive.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] { return std::uniform_int_distribution<int>(0, 99)(*engine); };
}
}

// These lists drive NormalizeName and FindInvalidChars and are applied in list order; multi-byte
// entries are matched and replaced as whole strings.
TTableCreator::TTableCreator()
    : QuoteChars{"\"", "[", "]"},
      ForbiddenChars{"(", ")", "'", "#", "$"},
      SeparatorChars{" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"},
      FullWidthParens{"\xEF\xBC\x88", "\xEF\xBC\x89"},
      RandomSource(DefaultRandomSource())
{
}

TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize()
{
    FillFieldTypes();
    FillLobFieldTypes();
    CreateDBHelper();
    // FillFieldTypes sets DefaultFieldType before it is read here, and CreateDBHelper runs first
    // because Helper is dereferenced. The import setting replaces the default only afterwards, so
    // FieldTypeModes keeps the dialect's own default.
    FieldTypeModes = {LowerCaseAscii(DefaultFieldType), LowerCaseAscii(Helper->GetNClobTypeName())};
    if (!TDBImportSettings::DefaultFieldType.empty())
        DefaultFieldType = TDBImportSettings::DefaultFieldType;
}

// Virtual operations of the base.

void TTableCreator::BeforeExecuteSql()
{
}

void TTableCreator::AfterExecuteSql()
{
}

std::string TTableCreator::GetQuotedTableName() const
{
    return Helper->QuoteTableName(TableInfo->Schema, TableInfo->Table);
}

std::string TTableCreator::MapFieldType(const std::string& type) const
{
    return type;
}

std::string TTableCreator::GetAutoIncrementFieldType(const std::string& columnText) const
{
    return columnText + GetAutoIncrementClause();
}

std::string TTableCreator::GetTableOptions() const
{
    return std::string();
}

// True keeps index names as given; false makes MakeIndexName append the table name.
bool TTableCreator::IndexNamesPerTable() const
{
    return true;
}

void TTableCreator::SetSqlExecutor(TSqlExecutor* executor)
{
    SqlExecutor = executor;
}

int TTableCreator::GetMaxTableNameLength() const
{
    return 255;
}

int TTableCreator::GetMaxFieldNameLength() const
{
    return 255;
}

// Applied after the length cut in NormalizeName, so whatever it returns is not cut again.
std::string TTableCreator::AdjustName(const std::string& name) const
{
    return name;
}

bool TTableCreator::SupportsAutoIncrement() const
{
    return false;
}

bool TTableCreator::SupportsDefault() const
{
    return true;
}

bool TTableCreator::SupportsNotNull() const
{
    return true;
}

bool TTableCreator::SupportsIndexes() const
{
    return true;
}

// Names.

std::string TTableCreator::NormalizeTableName(const std::string& name) const
{
    return NormalizeName(name, false, GetMaxTableNameLength());
}

std::string TTableCreator::NormalizeFieldName(const std::string& name) const
{
    return NormalizeName(name, true, GetMaxFieldNameLength());
}

std::string TTableCreator::NormalizeName(const std::string& name, bool simplifyDots, int maxLength) const
{
    // Order matters: quotes and forbidden characters go first, dots are simplified before the
    // separator pass turns them into "_", and the cut comes last. Example: the table name ' "Order
    // (new).qty" ' becomes "Order new.qty", then "Order_new_qty".
    std::string result = TrimText(name);
    for (const std::string& c : QuoteChars)
        result = ReplaceAll(result, c, "");
    for (const std::string& c : ForbiddenChars)
        result = ReplaceAll(result, c, "");
    if (simplifyDots)
        result = SimplifyDottedName(result);
    for (const std::string& c : SeparatorChars)
        result = ReplaceAll(result, c, "_");
    for (const std::string& c : FullWidthParens)
        result = ReplaceAll(result, c, "_");
    return AdjustName(CutToLength(result, maxLength));
}

// Drops the leading pieces of a dotted path that only repeat the next piece
// ("items.item.name" gives "item.name") and shortens "order-line.lines" to
// "order.lines".
std::string TTableCreator::SimplifyDottedName(const std::string& name)
{
    std::string result = name;
    // The pieces come from the input once, while result shrinks as matches are removed, so each
    // test looks at the original pieces; the comparisons are case-sensitive.
    const TStringList pieces = SplitString(name, ".");
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        const std::string& next = pieces[i + 1];
        // Example: "items.item.name" has the pieces items, item and name; "items" equals "item"
        // plus "s", so only the text after "items." remains.
        if (piece == next + "s") {
            result = TextAfter(result, piece + ".");
        } else if (piece.find('-') != std::string::npos && next.rfind(TextAfter(piece, "-"), 0) == 0) {
            result = TextBefore(result, piece) + TextBefore(piece, "-") + TextAfter(result, piece);
        }
    }
    return result;
}

std::string TTableCreator::ValidateTableName(const std::string& name) const
{
    return ValidateName(name, "Table", GetMaxTableNameLength());
}

std::string TTableCreator::ValidateFieldName(const std::string& name) const
{
    return ValidateName(name, "Field", GetMaxFieldNameLength());
}

std::string TTableCreator::ValidateIndexName(const std::string& name) const
{
    return ValidateName(name, "Index", GetMaxFieldNameLength());
}

std::string TTableCreator::ValidateName(const std::string& name, const char* what, int maxLength) const
{
    // Lengths are bytes; a name that is too long reports only its length, not its characters.
    if (name.size() > static_cast<size_t>(maxLength))
        return std::string(what) + " Name length can not > " + std::to_string(maxLength) + ".";
    const std::string invalid = FindInvalidChars(name);
    if (!invalid.empty())
        return std::string(what) + " Name can not contain char \" " + invalid + " \".";
    return std::string();
}

std::string TTableCreator::FindInvalidChars(const std::string& name) const
{
    std::string found;
    // Each forbidden or separator string found is listed once, followed by a space, in list order;
    // quote characters and the full-width entries are not checked. Example: "a b.c" lists a space
    // and a dot.
    for (const TStringList* list : {&ForbiddenChars, &SeparatorChars})
        for (const std::string& c : *list)
            if (name.find(c) != std::string::npos)
                found += c + " ";
    return found;
}

// Statements.

void TTableCreator::Generate()
{
    if (!TableInfo)
        throw std::runtime_error("No table definition to create the table from.");
    // The implied NOT NULL flags must be written before the table text, which reads them through
    // LoadFieldInfo.
    AddImpliedNotNulls();
    BuildCreateTableSql();
    BuildIndexSql();
}

void TTableCreator::AddImpliedNotNulls()
{
    TableInfo->NotNulls.clear();
    for (const std::string& entry : TableInfo->PrimaryKeys)
        if (TextToBool(ValueOfEntry(entry), false))
            SetListValue(TableInfo->NotNulls, NameOfEntry(entry), "-1");
    for (const std::string& entry : TableInfo->IndexTypes) {
        if (ValueOfEntry(entry) != "UNIQUE")
            continue;
        const std::string columns = GetListValue(TableInfo->Indexes, NameOfEntry(entry));
        // Only a single-column UNIQUE index implies NOT NULL; its column-list text serves as the
        // column name, and "-1" is the true flag.
        if (columns.find(',') == std::string::npos)
            SetListValue(TableInfo->NotNulls, columns, "-1");
    }
}

void TTableCreator::BuildCreateTableSql()
{
    // The loop below walks the unique names, so they are rebuilt first for this definition.
    MakeUniqueFieldNames();
    Sql = "create table " + GetQuotedTableName() + " (\r\n";
    std::string keyList;
    bool keyOutsideColumnClauses = false;
    for (size_t i = 0; i < UniqueFieldNames.size(); ++i) {
        // FieldInfo is shared state: it holds the current column for GetQuotedFieldName and for
        // the dialect's GetDefaultClause.
        LoadFieldInfo(i);
        std::string line = GetQuotedFieldName() + " " + MapFieldType(FieldInfo.FieldType);
        if (!FieldInfo.Default.empty())
            line += GetDefaultClause();
        if (FieldInfo.NotNull)
            line += " not null ";
        bool keyInClause = false;
        if (FieldInfo.AutoIncrement) {
            line = GetAutoIncrementFieldType(line);
            // The dialect's clause is searched in lower case; a clause that says "primary key"
            // already declares the key for this column.
            keyInClause = StrContains(LowerCaseAscii(GetAutoIncrementClause()), "primary key");
        }
        if (FieldInfo.PrimaryKey) {
            keyList += GetQuotedFieldName() + ",";
            // A single key column without its own key clause is enough to require the constraint,
            // and the constraint then lists every key column.
            keyOutsideColumnClauses = keyOutsideColumnClauses || !keyInClause;
        }
        Sql += line + ",\r\n";
    }
    // The constraint is needed unless the column clauses already declared
    // every key column.
    if (!keyList.empty() && keyOutsideColumnClauses) {
        // Example: the table "order line-x" gives "pk_orderline_x", which is then cut to the
        // field-name limit.
        std::string constraintName = ReplaceAll(ReplaceAll("pk_" + TableInfo->Table, " ", ""), "-", "_");
        constraintName = CutToLength(constraintName, GetMaxFieldNameLength());
        Sql += "CONSTRAINT " + Helper->QuoteName(constraintName) + " PRIMARY KEY(" +
               RemoveTrailingChar(keyList, ',') + ")";
    } else {
        // Trimming drops the final CR LF, then the last column's comma; the line break before ")"
        // is added back below.
        Sql = RemoveTrailingChar(TrimText(Sql), ',');
    }
    Sql += "\r\n)" + GetTableOptions();
}

void TTableCreator::MakeUniqueFieldNames()
{
    const int maxLength = GetMaxFieldNameLength();
    UniqueFieldNames.clear();
    for (const std::string& fieldName : TableInfo->FieldNames) {
        // Names are cut first, so duplicates are judged on the text that will be used. Each n
        // tried is new and the list is finite, so the search ends. Example: "a", "a", "a_2" give
        // "a", "a_2", "a_2_2".
        std::string name = CutToLength(fieldName, maxLength);
        if (ContainsName(UniqueFieldNames, name)) {
            // The first free name + "_n", the name cut so that it stays
            // within the limit.
            std::string candidate;
            for (int n = 2;; ++n) {
                std::string suffix = "_";
                suffix += std::to_string(n);
                // The name loses bytes so that name plus suffix fits: with a limit of 255 and
                // "_2", at most 253 bytes of the name remain.
                candidate = CutToLength(name, maxLength - static_cast<int>(suffix.size())) + suffix;
                if (!ContainsName(UniqueFieldNames, candidate))
                    break;
            }
            name = candidate;
        }
        UniqueFieldNames.push_back(name);
    }
}

void TTableCreator::LoadFieldInfo(size_t i)
{
    const std::string& name = UniqueFieldNames[i];
    FieldInfo.Name = name;
    // Lookups use the unique name, so a renamed duplicate finds only entries made under its new
    // name; without them it gets DefaultFieldType and false flags.
    FieldInfo.FieldType = GetListValue(TableInfo->FieldTypes, name);
    FieldInfo.NotNull = GetListFlag(TableInfo->NotNulls, name);
    FieldInfo.PrimaryKey = GetListFlag(TableInfo->PrimaryKeys, name);
    FieldInfo.AutoIncrement = GetListFlag(TableInfo->AutoIncrements, name);
    FieldInfo.Default = TrimText(GetListValue(TableInfo->Defaults, name));
    if (FieldInfo.FieldType.empty())
        FieldInfo.FieldType = DefaultFieldType;
}

void TTableCreator::BuildIndexSql()
{
    IndexSqlList.clear();
    // Holds the names used in this call only; each repeat is checked against the names already
    // taken.
    TStringList usedNames;
    for (const std::string& entry : TableInfo->Indexes) {
        std::string name = NameOfEntry(entry);
        const std::string columns = ValueOfEntry(entry);
        // An index that holds any primary-key column gets no statement.
        if (HasPrimaryKeyColumn(columns))
            continue;
        // The type must equal "UNIQUE" exactly; any other text makes a plain index.
        const bool unique = GetListValue(TableInfo->IndexTypes, name) == "UNIQUE";
        // SQLite names the index of a UNIQUE constraint itself and refuses
        // that reserved name in CREATE INDEX; the copy keeps the uniqueness
        // under a name of its own.
        if (SameText(std::string_view(name).substr(0, 17), "sqlite_autoindex_"))
            name = name.substr(7);
        name = MakeIndexName(name);
        // Only names longer than 3 bytes are changed on a repeat. Example: a second "idx_code",
        // with the source giving 42, becomes "idx_c_42"; the loop draws again while the result is
        // already taken.
        if (name.size() > 3)
            while (ContainsName(usedNames, name))
                name = CutRightChars(name, 3) + "_" + std::to_string(RandomSource());
        usedNames.push_back(name);
        IndexSqlList.push_back(std::string("create ") + (unique ? "unique " : "") + "index " +
                               Helper->QuoteName(name) + " on " + GetQuotedTableName() + " (" +
                               QuoteColumnList(columns) + ")");
    }
}

bool TTableCreator::HasPrimaryKeyColumn(const std::string& columns) const
{
    const TStringList pieces = SplitString(columns, ",");
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const std::string& column) { return GetListFlag(TableInfo->PrimaryKeys, column); });
}

std::string TTableCreator::MakeIndexName(const std::string& name) const
{
    std::string result = name;
    // Example with per-database names: "ix_code" on the table "orders" becomes "ix_code_orders"; a
    // name that already ends in the table name, in any letter case, is left alone.
    if (!IndexNamesPerTable() && !EndsWithText(result, TableInfo->Table))
        result += "_" + TableInfo->Table;
    result = CutToLength(ReplaceAll(result, " ", ""), GetMaxFieldNameLength());
    // Dots become "_" after the cut; the byte count does not change, so the name stays within the
    // limit.
    return ReplaceAll(result, ".", "_");
}

std::string TTableCreator::QuoteColumnList(const std::string& columns) const
{
    std::string result;
    const TStringList pieces = SplitString(columns, ",");
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            result += ",";
        // Each column is quoted by itself, and the columns are joined by "," with no space.
        result += Helper->QuoteName(pieces[i]);
    }
    return result;
}

std::string TTableCreator::GetQuotedFieldName() const
{
    return Helper->QuoteName(FieldInfo.Name);
}

std::string TTableCreator::GetFullSql() const
{
    std::string text = Sql;
    // An empty statement yields ";" alone.
    if (text.empty() || text.back() != ';')
        text += ";";
    for (const std::string& statement : IndexSqlList)
        text += "\r\n" + statement + ";";
    return text;
}

bool TTableCreator::ExecuteSql(const std::string& sql)
{
    if (!SqlExecutor)
        throw std::runtime_error("No SQL executor to create the table with.");
    // When Execute raises, AfterExecuteSql is not called.
    BeforeExecuteSql();
    const bool result = SqlExecutor->Execute(sql);
    AfterExecuteSql();
    return result;
}
