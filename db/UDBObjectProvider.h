#pragma once
// The database objects of the program's one logon, as the floors above the
// database layer see them. The application object builds the concrete
// factory (one database kind, "SQLite") and hands this interface down; no
// code below the application object creates or looks up a factory itself.
#include <string>

class TDbConnection;
class TDBDictionary;
class TDBLogon;
class TUniSqlExecutor;

class TDBObjectProvider {
public:
    virtual ~TDBObjectProvider() = default;

    // The kind's display name ("SQLite").
    virtual std::string GetDBType() const = 0;
    virtual TDBLogon* GetLogon() const = 0;
    // None for a kind without a dictionary.
    virtual TDBDictionary* GetDictionary() const = 0;
    virtual TUniSqlExecutor* GetSqlExecutor() const = 0;
    // The logon's connection: the one every query, script, metadata call and
    // transfer uses; the same object for the provider's whole life.
    virtual TDbConnection* GetConnection() const = 0;
};
