#include "platform/sqlite/UDbMetaData.h"

#include "core/UNameValueList.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UFieldType.h"

namespace {

// The column's query text, or empty for NULL.
std::string Text(const TDbQuery& query, int index)
{
    return std::string(query.GetText(index));
}

// The declared type without its size part, blanks at the ends removed.
std::string TypeWithoutSize(const std::string& declared)
{
    // Example: "varchar(50)" gives "varchar"; with no "(" find returns npos and the whole text is
    // kept.
    return TrimText(declared.substr(0, declared.find('(')));
}

bool TableExists(TDbConnection* connection, const std::string& schema, const std::string& table)
{
    TDbQuery query(connection);
    query.SetSql("SELECT count(*) FROM pragma_table_xinfo(?1, ?2)");
    query.BindText(1, table);
    query.BindText(2, schema);
    query.Open();
    return query.GetInt64(0) > 0;
}
}

void TDbMetaData::SetRestriction(const std::string& name, const std::string& value)
{
    SetListValue(RestrictionList, name, value);
}

void TDbMetaData::AddRow(TStringList values)
{
    Rows.push_back(std::move(values));
}

void TDbMetaData::Open()
{
    // Earlier results are cleared, so rows of two Opens never mix.
    Close();
    if (!Connection)
        RaiseDataAccessError("the metadata has no connection");
    const std::string catalog = Connection->GetDatabase();
    std::string schema = GetListValue(RestrictionList, "TABLE_SCHEMA");
    if (schema.empty())
        schema = "main";
    const std::string table = GetListValue(RestrictionList, "TABLE_NAME");
    // The kind is compared in lower case, so "Tables" and "TABLES" are the same.
    const std::string kind = LowerCaseAscii(Kind);
    TDbQuery query(Connection);

    if (kind == "tables") {
        FieldNames = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"};
        // An empty ?2 or ?3 restricts nothing. Virtual and shadow tables report TABLE. The binary
        // name sort after NOCASE gives names that differ only in case a fixed order.
        query.SetSql("SELECT name, CASE type WHEN 'view' THEN 'VIEW' ELSE 'TABLE' END FROM pragma_table_list"
                     " WHERE schema = ?1 AND type IN ('table', 'view', 'virtual', 'shadow')"
                     " AND name NOT IN ('sqlite_schema', 'sqlite_temp_schema')"
                     " AND (?2 = '' OR (?2 = 'view') = (type = 'view'))"
                     " AND (?3 = '' OR name = ?3 COLLATE NOCASE)"
                     " ORDER BY name COLLATE NOCASE, name");
        const std::string type = LowerCaseAscii(GetListValue(RestrictionList, "TABLE_TYPE"));
        // An unknown TABLE_TYPE gives an open, empty result rather than an error.
        if (!type.empty() && type != "table" && type != "view") {
            Active = true;
            return;  // no such kind of table
        }
        query.BindText(1, schema);
        query.BindText(2, type);
        query.BindText(3, table);
        for (query.Open(); !query.Eof(); query.Next())
            AddRow({catalog, schema, Text(query, 0), Text(query, 1)});
        Active = true;
        return;
    }

    if (kind != "columns" && kind != "indexes" && kind != "indexcolumns")
        RaiseDataAccessError("unknown metadata kind " + QuotedForMessage(Kind));
    // The three table kinds need a table name; only Tables lists without one.
    if (table.empty())
        RaiseDataAccessError("the metadata kind " + QuotedForMessage(Kind) + " needs a table name");

    if (kind == "columns") {
        FieldNames = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "POSITION", "DATA_TYPE",
                      "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"};
        // hidden <> 1 drops the hidden columns of virtual tables but keeps generated columns
        // (hidden 2 and 3).
        query.SetSql("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_xinfo(?1, ?2) WHERE hidden <> 1"
                     " ORDER BY cid");
        query.BindText(1, table);
        query.BindText(2, schema);
        // Positions count the returned rows from 1, so skipped hidden columns leave no gaps the
        // way cid would.
        int position = 0;
        for (query.Open(); !query.Eof(); query.Next()) {
            const std::string declared = Text(query, 1);
            const TDeclaredType parsed = ParseDeclaredType(declared);
            // With two type arguments, the first fills both DATA_LENGTH and DATA_PRECISION and the
            // second fills DATA_SCALE; with none, all three stay empty.
            const std::string size = parsed.ArgCount >= 1 ? std::to_string(parsed.Precision) : std::string();
            const std::string scale = parsed.ArgCount >= 2 ? std::to_string(parsed.Scale) : std::string();
            // notnull 1 becomes NULLABLE "0". TABLE_NAME repeats the restriction as given, in its
            // letter case.
            AddRow({catalog, schema, table, Text(query, 0), std::to_string(++position), TypeWithoutSize(declared),
                    size, size, scale, query.GetInt64(2) != 0 ? "0" : "1", Text(query, 3)});
        }
    } else if (kind == "indexes") {
        FieldNames = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME", "UNIQUE"};
        query.SetSql("SELECT name, \"unique\" FROM pragma_index_list(?1, ?2) ORDER BY name COLLATE NOCASE, name");
        query.BindText(1, table);
        query.BindText(2, schema);
        for (query.Open(); !query.Eof(); query.Next())
            AddRow({catalog, schema, table, Text(query, 0), query.GetInt64(1) != 0 ? "1" : "0"});
    } else {
        FieldNames = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION"};
        // Each index is joined with its key columns in the same schema (?2 is used twice). seqno
        // counts from 0, hence +1. An expression column's NULL name becomes empty text.
        query.SetSql("SELECT il.name, ii.name, ii.seqno + 1 FROM pragma_index_list(?1, ?2) AS il,"
                     " pragma_index_info(il.name, ?2) AS ii"
                     " ORDER BY il.name COLLATE NOCASE, il.name, ii.seqno");
        query.BindText(1, table);
        query.BindText(2, schema);
        for (query.Open(); !query.Eof(); query.Next())
            AddRow({catalog, schema, table, Text(query, 0), Text(query, 1), Text(query, 2)});
    }
    // The cursor is ended before TableExists runs a second query on the connection.
    query.Close();
    // No rows can mean a table without indexes or no table at all; only then is the existence
    // check run.
    if (Rows.empty() && !TableExists(Connection, schema, table))
        RaiseDataAccessError("no such table: " + table);
    Active = true;
}

void TDbMetaData::Close()
{
    Active = false;
    FieldNames.clear();
    Rows.clear();
    Row = 0;
}

void TDbMetaData::Next()
{
    // Row never passes Rows.size(), so Eof stays true and further Next calls do nothing.
    if (Row < Rows.size())
        ++Row;
}

std::string TDbMetaData::GetFieldValue(const std::string& fieldName) const
{
    // After the end, every field reads as empty.
    if (Row >= Rows.size())
        return std::string();
    // Linear search ignoring letter case; the first matching name wins.
    for (size_t i = 0; i < FieldNames.size(); ++i)
        if (SameText(FieldNames[i], fieldName))
            return Rows[Row][i];
    return std::string();
}
