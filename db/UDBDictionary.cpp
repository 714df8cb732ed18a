/*
 * Implements the generic dictionary on the data-access metadata layer. Structure questions open
 * metadata rowsets ("Columns", "Indexes", "IndexColumns") restricted by schema and table, and turn
 * the rows into name=value lists of a TTableInfo. Quoting goes through the dialect helper that
 * SetConnection creates from the provider name. Every public call needs a connection and raises
 * without one.
 */
#include "db/UDBDictionary.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UBoolText.h"
#include "core/UNameValueList.h"
#include "db/UDBHelperFactory.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbMetaData.h"
#include "platform/sqlite/UDbQuery.h"

#include <initializer_list>
#include <stdexcept>

namespace {
// Exact, case-sensitive comparison against each name; the callers lower-case the type first.
bool OneOf(const std::string& text, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (text == name)
            return true;
    return false;
}

// "t(size)", or t alone when the size was not declared.
std::string WithSize(const std::string& type, const std::string& size)
{
    // For example "varchar" and "50" give "varchar(50)", and "varchar" with an empty size stays
    // "varchar".
    return size.empty() ? type : type + "(" + size + ")";
}

// "t(precision,scale)"; t alone without a precision, scale 0 when only the
// precision was declared.
std::string WithPrecision(const std::string& type, const std::string& precision, const std::string& scale)
{
    if (precision.empty())
        return type;
    // For example "decimal", "10" and an empty scale give "decimal(10,0)", and "decimal", "10" and
    // "2" give "decimal(10,2)".
    return type + "(" + precision + "," + (scale.empty() ? "0" : scale) + ")";
}

// Sets the rowset kind and both name restrictions before Open, so the metadata rows are limited to
// the one table.
void OpenColumns(TDbMetaData& meta, const std::string& kind, const std::string& schema, const std::string& table)
{
    meta.SetMetaDataKind(kind);
    meta.SetRestriction("TABLE_SCHEMA", schema);
    meta.SetRestriction("TABLE_NAME", table);
    meta.Open();
}
}

void TDBDictionary::SetConnection(TDbConnection* connection)
{
    Connection = connection;
    // Clearing the connection also drops the helper. An unknown provider leaves the helper null,
    // which RequireHelper reports.
    Helper = connection ? CreateDBHelper(connection->GetProviderName()) : nullptr;
}

TDbConnection* TDBDictionary::RequireConnection() const
{
    if (!Connection)
        throw std::runtime_error("The dictionary has no connection.");
    return Connection;
}

const TDBHelper& TDBDictionary::RequireHelper() const
{
    if (!Helper)
        throw std::runtime_error("No SQL dialect for the database kind \"" + GetProviderName() + "\".");
    return *Helper;
}

std::string TDBDictionary::GetProviderName() const
{
    return RequireConnection()->GetProviderName();
}

bool TDBDictionary::SupportsSchema() const
{
    // The provider name is lower-cased first, so "SQLite" and "sqlite" compare the same.
    const std::string provider = LowerCaseAscii(GetProviderName());
    return provider != "access" && provider != "sqlite" && provider != "dbf";
}

std::string TDBDictionary::GetDatabaseName() const
{
    return RequireConnection()->GetDatabase();
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema, const std::string& table) const
{
    return "select * from " + QuoteTableName(schema, table);
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) const
{
    // The exact name: a table " t" beside a table "t" must drop only itself.
    const std::string trimmedSchema = TrimText(schema);
    // A schema of only blanks counts as none, so "drop table " is followed by the quoted table
    // alone.
    return "drop table " + (trimmedSchema.empty() ? "" : QuoteName(trimmedSchema) + ".") + QuoteName(table);
}

std::string TDBDictionary::QuoteName(const std::string& name) const
{
    return RequireHelper().QuoteName(name);
}

std::string TDBDictionary::QuoteTableName(const std::string& schema, const std::string& table) const
{
    return RequireHelper().QuoteTableName(schema, table);
}

std::string TDBDictionary::FormatObjectName(const std::string& name) const
{
    // The base passes names through unchanged. Overrides can change the names before they become
    // metadata restrictions.
    return name;
}

std::int64_t TDBDictionary::GetRecordCount(const std::string& sql) const
{
    try {
        TDbQuery query(RequireConnection());
        // The statement becomes a derived table: "select * from t" turns into "select count(1)
        // from (select * from t) a".
        query.SetSql("select count(1) from (" + sql + ") a");
        if (!query.IsReadOnly())
            RaiseDataAccessError("the statement to count would change the database");
        query.Open();
        return query.GetInt64(0);
    } catch (const std::exception& e) {
        TLog::Global()->Log(2, std::string("TDBDictionary.GetRecordCount: the count is unknown: ") + e.what());
        return -1;
    }
}

TStringList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table)
{
    TLog::Global()->Info("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
    TStringList result;
    TDbMetaData meta(RequireConnection());
    // The schema and table pass through FormatObjectName before they restrict the rowset.
    OpenColumns(meta, "Columns", FormatObjectName(schema), FormatObjectName(table));
    for (; !meta.Eof(); meta.Next()) {
        const std::string type = LowerCaseAscii(meta.GetFieldValue("DATA_TYPE"));
        std::string text = type;
        // Only decimal and numeric get a precision, and only the listed character and binary types
        // get a length. Other types keep the bare lower-cased name.
        if (OneOf(type, {"decimal", "numeric"}))
            text = WithPrecision(type, meta.GetFieldValue("DATA_PRECISION"), meta.GetFieldValue("DATA_SCALE"));
        else if (OneOf(type, {"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"}))
            text = WithSize(type, meta.GetFieldValue("DATA_LENGTH"));
        // Columns are keyed by name, so a repeated column name sets its entry again.
        SetListValue(result, meta.GetFieldValue("COLUMN_NAME"), text);
    }
    return result;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table)
{
    TLog::Global()->Info("TDBDictionary.GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->Table = table;
    // Defaults in this info are taken as SQL expressions, as the metadata gives them.
    info->DefaultsAreSql = true;
    // Columns, then indexes, then constraints fill the same info object in turn.
    LoadColumns(schema, table, *info);
    LoadIndexes(schema, table, *info);
    GetConstraints(schema, table, *info);
    return info;
}

void TDBDictionary::LoadColumns(const std::string& schema, const std::string& table, TTableInfo& tableInfo)
{
    TDbMetaData meta(RequireConnection());
    OpenColumns(meta, "Columns", FormatObjectName(schema), FormatObjectName(table));
    for (; !meta.Eof(); meta.Next()) {
        const std::string name = meta.GetFieldValue("COLUMN_NAME");
        const std::string type = LowerCaseAscii(meta.GetFieldValue("DATA_TYPE"));
        std::string text = type;
        if (OneOf(type, {"decimal", "numeric"})) {
            text = WithPrecision(type, meta.GetFieldValue("DATA_PRECISION"), meta.GetFieldValue("DATA_SCALE"));
        } else if (OneOf(type, {"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic", "varbinary"})) {
            const std::string length = meta.GetFieldValue("DATA_LENGTH");
            // A length of "-1" becomes "MAX", so a -1 nvarchar gives "nvarchar(MAX)". The char
            // types below keep their length as given.
            text = WithSize(type, length == "-1" ? "MAX" : length);
        } else if (OneOf(type, {"char", "nchar"})) {
            text = WithSize(type, meta.GetFieldValue("DATA_LENGTH"));
        }
        // FieldNames keeps the metadata order, while the name=value lists are set by name.
        tableInfo.FieldNames.push_back(name);
        SetListValue(tableInfo.FieldTypes, name, text);
        // The not-null flag is "-1" only when NULLABLE is exactly "0". Any other value, empty
        // included, gives "0".
        SetListValue(tableInfo.NotNulls, name, meta.GetFieldValue("NULLABLE") == "0" ? "-1" : "0");
        SetListValue(tableInfo.Defaults, name, meta.GetFieldValue("DEFAULT_VALUE"));
    }
}

void TDBDictionary::LoadIndexes(const std::string& schema, const std::string& table, TTableInfo& tableInfo)
{
    TDbMetaData meta(RequireConnection());
    OpenColumns(meta, "Indexes", FormatObjectName(schema), FormatObjectName(table));
    // An index whose UNIQUE value cannot be read as a boolean counts as non-unique.
    for (; !meta.Eof(); meta.Next())
        SetListValue(tableInfo.IndexTypes, meta.GetFieldValue("INDEX_NAME"),
                     TextToBool(meta.GetFieldValue("UNIQUE"), false) ? "UNIQUE" : "NON_UNIQUE");
    // The same metadata object is closed before it is reopened for the index columns.
    meta.Close();
    OpenColumns(meta, "IndexColumns", FormatObjectName(schema), FormatObjectName(table));
    for (; !meta.Eof(); meta.Next()) {
        const std::string index = meta.GetFieldValue("INDEX_NAME");
        const std::string column = meta.GetFieldValue("COLUMN_NAME");
        // Columns are appended in row order: rows "ix"/"a" then "ix"/"b" give the entry ix=a,b.
        if (IndexOfName(tableInfo.Indexes, index) >= 0)
            SetListValue(tableInfo.Indexes, index, GetListValue(tableInfo.Indexes, index) + "," + column);
        else
            SetListValue(tableInfo.Indexes, index, column);
    }
}

// The base adds no constraints; overrides can fill them.
void TDBDictionary::GetConstraints(const std::string&, const std::string&, TTableInfo&)
{
}

TStringList TDBDictionary::GetUniqueIndexFields(const std::string& schema, const std::string& table)
{
    TStringList result;
    TTableInfo info;
    info.Schema = schema;
    info.Table = table;
    // Only the indexes are loaded here, not the columns.
    LoadIndexes(schema, table, info);
    for (const std::string& entry : info.IndexTypes) {
        if (ValueOfEntry(entry) != "UNIQUE")
            continue;
        const std::string columns = GetListValue(info.Indexes, NameOfEntry(entry));
        // Only single-column unique indexes are kept: "pk=id" adds "id", while "ux=a,b" adds
        // nothing.
        if (columns.find(',') == std::string::npos)
            result.push_back(columns);
    }
    return result;
}
