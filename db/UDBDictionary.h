#pragma once
// Structure of the connected database: schemas, tables, views, columns,
// indexes and keys, the quoting of names through the dialect helper of the
// connection's kind, and a few statement texts on a whole table. Nothing is
// cached: every call asks the database. Names are quoted or bound, never
// pasted into SQL.
#include "core/UStringUtils.h"
#include "db/UDBHelper.h"
#include "db/UTableInfo.h"

#include <cstdint>
#include <memory>
#include <string>

class TDbConnection;

class TDBDictionary {
public:
    virtual ~TDBDictionary() = default;

    // Stores the connection (not owned) and creates the dialect helper of
    // its provider name.
    void SetConnection(TDbConnection* connection);
    TDbConnection* GetConnection() const { return Connection; }
    TDBHelper* GetHelper() const { return Helper.get(); }

    // The schema chosen in the object tree; kept for the user interface.
    std::string CurrentSchema;

    std::string GetProviderName() const;
    // False for the kinds "access", "sqlite" and "dbf" (letter case ignored).
    bool SupportsSchema() const;
    std::string GetDatabaseName() const;
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;
    std::string QuoteName(const std::string& name) const;
    std::string QuoteTableName(const std::string& schema, const std::string& table) const;
    // Rows of a query by "select count(1) from (sql) a"; -1 (unknown) when
    // the count fails, which is logged.
    std::int64_t GetRecordCount(const std::string& sql) const;

    virtual void LoadColumns(const std::string& schema, const std::string& table, TTableInfo& tableInfo);
    virtual void LoadIndexes(const std::string& schema, const std::string& table, TTableInfo& tableInfo);
    virtual void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& tableInfo);
    virtual std::string FormatObjectName(const std::string& name) const;
    virtual std::string GetConnectionCaption() const = 0;
    virtual TStringList GetSchemas() = 0;
    virtual std::string GetDefaultSchema() = 0;
    virtual TStringList GetTables(const std::string& schema) = 0;
    virtual TStringList GetViews(const std::string& schema) = 0;
    // name=type entries, type texts in lower case ("varchar(50)", "decimal(10,2)").
    virtual TStringList GetDBFieldTypes(const std::string& schema, const std::string& table);
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table);
    virtual TStringList GetUniqueIndexFields(const std::string& schema, const std::string& table);
    // "drop table " + the quoted name, exactly as given (blanks kept), after
    // the quoted schema when there is one: one statement.
    virtual std::string GetDropTableSql(const std::string& schema, const std::string& table) const;

protected:
    TDbConnection* RequireConnection() const;
    const TDBHelper& RequireHelper() const;

private:
    TDbConnection* Connection = nullptr;
    std::unique_ptr<TDBHelper> Helper;
};
