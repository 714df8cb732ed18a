#pragma once
// Structure of the connected database as rows of named text fields. Set the
// kind and the restrictions (name=value), Open, read the rows with Eof, Next
// and GetFieldValue, Close. Names are always bound as parameters.
//
// | Kind           | Restrictions                              | Fields                                       |
// |----------------|-------------------------------------------|----------------------------------------------|
// | "Tables"       | TABLE_SCHEMA, TABLE_TYPE ("TABLE"/"VIEW"), | TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,     |
// |                | TABLE_NAME                                | TABLE_TYPE                                   |
// | "Columns"      | TABLE_SCHEMA, TABLE_NAME (required)       | TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,     |
// |                |                                           | COLUMN_NAME, POSITION, DATA_TYPE,            |
// |                |                                           | DATA_LENGTH, DATA_PRECISION, DATA_SCALE,     |
// |                |                                           | NULLABLE, DEFAULT_VALUE                      |
// | "Indexes"      | TABLE_SCHEMA, TABLE_NAME (required)       | TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,     |
// |                |                                           | INDEX_NAME, UNIQUE                           |
// | "IndexColumns" | TABLE_SCHEMA, TABLE_NAME (required)       | TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,     |
// |                |                                           | INDEX_NAME, COLUMN_NAME, COLUMN_POSITION     |
//
// An empty restriction restricts nothing; an empty schema means "main".
// TABLE_CATALOG restricts nothing (a connection has one database file).
// Tables: the tables of the schema ("sqlite_sequence" and the other tables
// SQLite keeps for itself included, its schema table not), TABLE_TYPE
// "TABLE" for tables and virtual tables, "VIEW" for views; sorted by name.
// Columns: in column order; DATA_TYPE is the declared type without its size
// ("VARCHAR" of "varchar(50)"), DATA_LENGTH the first size (also as
// DATA_PRECISION), DATA_SCALE the second, each empty when not given, "-1"
// for MAX; NULLABLE "0" for NOT NULL, else "1"; DEFAULT_VALUE the default's
// text as declared. A table that does not exist is an error.
// Indexes: every index of the table, those SQLite made for its primary key
// and unique constraints included, sorted by name; UNIQUE "1" or "0".
// IndexColumns: the key columns of each index in key order (an expression
// column has an empty COLUMN_NAME).
#include "core/UStringUtils.h"
#include "platform/sqlite/UDbConnection.h"

#include <string>
#include <vector>

class TDbMetaData {
public:
    explicit TDbMetaData(TDbConnection* connection = nullptr) : Connection(connection) {}

    void SetConnection(TDbConnection* connection) { Connection = connection; }
    TDbConnection* GetConnection() const { return Connection; }
    void SetMetaDataKind(const std::string& kind) { Kind = kind; }
    const std::string& GetMetaDataKind() const { return Kind; }
    TStringList& Restrictions() { return RestrictionList; }
    void SetRestriction(const std::string& name, const std::string& value);

    // Reads all rows of the kind at once (the structure of one table is small).
    void Open();
    void Close();
    bool IsActive() const { return Active; }
    bool Eof() const { return Row >= Rows.size(); }
    void Next();
    const TStringList& GetFieldNames() const { return FieldNames; }
    // The field of the current row; empty for an unknown field or after the end.
    std::string GetFieldValue(const std::string& fieldName) const;

private:
    void AddRow(TStringList values);

    TDbConnection* Connection = nullptr;
    std::string Kind;
    TStringList RestrictionList;
    TStringList FieldNames;
    std::vector<TStringList> Rows;
    size_t Row = 0;
    bool Active = false;
};
