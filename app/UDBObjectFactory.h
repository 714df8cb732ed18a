#pragma once
// Everything that depends on the database kind, keyed by the kind's display
// name ("SQLite", "MySQL", ...; compared exactly, letter case included).
// One factory, made by the application object for "SQLite", owns the logon
// (with the connection), the dictionary and the SQL executor of the whole
// program. The class-level creators hand a new object to the caller; only
// "SQLite" gets logon options, a logon dialog, a dictionary and a table
// creator, the other kinds a dialect helper at most.
#include "db/UDBObjectProvider.h"

#include <memory>
#include <string>

class TDbConnection;
class TDBDictionary;
class TDBHelper;
class TDBLogon;
class TDBLogonDialog;
class TDBLogonOption;
class TTableCreator;
class TUniSqlExecutor;

class TDBObjectFactory : public TDBObjectProvider {
public:
    // Builds the logon (connection closed), then the dictionary and the SQL
    // executor on its connection.
    explicit TDBObjectFactory(const std::string& dbType);
    // Frees the SQL executor, the dictionary, then the logon.
    ~TDBObjectFactory() override;
    TDBObjectFactory(const TDBObjectFactory&) = delete;
    TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;

    std::string GetDBType() const override { return DBType; }
    // None for a kind without a dictionary.
    TDBDictionary* GetDictionary() const override { return Dictionary.get(); }
    TDBLogon* GetLogon() const override { return Logon.get(); }
    TUniSqlExecutor* GetSqlExecutor() const override { return SqlExecutor.get(); }
    // The logon's connection: the one every query, script, metadata call and
    // transfer uses; the same object for the factory's whole life.
    TDbConnection* GetConnection() const override;

    // The dialect helper of the kind (none for an unknown kind).
    static std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& dbType);
    // The logon dialog of the kind, or none.
    static std::unique_ptr<TDBLogonDialog> CreateLogonForm(const std::string& dbType);
    // The logon options of the kind, or none.
    static std::unique_ptr<TDBLogonOption> CreateLogonOption(const std::string& dbType);
    // The table creator of the kind, or none.
    static std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& dbType);

    // A closed connection whose provider name is the kind ("Azure SQL" gets
    // "SQL Server").
    static std::unique_ptr<TDbConnection> CreateConnection(const std::string& dbType);
    static std::unique_ptr<TDBLogon> CreateLogon(const std::string& dbType);
    // A SQLite dictionary on the connection when its provider name is
    // "SQLite"; none otherwise.
    static std::unique_ptr<TDBDictionary> CreateDictionary(TDbConnection* connection);
    static std::unique_ptr<TUniSqlExecutor> CreateSqlExecutor(TDbConnection* connection);

private:
    std::string DBType;
    // Destroyed in reverse order: executor, dictionary, logon.
    std::unique_ptr<TDBLogon> Logon;
    std::unique_ptr<TDBDictionary> Dictionary;
    std::unique_ptr<TUniSqlExecutor> SqlExecutor;
};
