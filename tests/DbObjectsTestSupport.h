#pragma once
// The program's database objects as the floors below the application object
// see them, over a connection the test keeps (or none): no logon, the
// database type given and, unless ConnectionOnly, an SQLite dictionary and
// SQL executor on the connection.
#include "db/UDBObjectProvider.h"
#include "db/USqliteDBDictionary.h"
#include "db/UUniSqlExecutor.h"
#include "platform/sqlite/UDbConnection.h"

#include <string>
#include <utility>

class TConnectionDBObjects : public TDBObjectProvider {
public:
    enum TParts { WithDictionary, ConnectionOnly };

    explicit TConnectionDBObjects(TDbConnection* connection, std::string dbType = "SQLite",
                                  TParts parts = WithDictionary)
        : Connection(connection), DBType(std::move(dbType)), Parts(parts)
    {
        if (Parts == WithDictionary) {
            Dictionary.SetConnection(connection);
            Executor.SetConnection(connection);
        }
    }
    std::string GetDBType() const override { return DBType; }
    TDBLogon* GetLogon() const override { return nullptr; }
    TDBDictionary* GetDictionary() const override { return Parts == WithDictionary ? &Dictionary : nullptr; }
    TUniSqlExecutor* GetSqlExecutor() const override { return Parts == WithDictionary ? &Executor : nullptr; }
    TDbConnection* GetConnection() const override { return Connection; }

private:
    TDbConnection* Connection;
    std::string DBType;
    TParts Parts;
    mutable TSqliteDBDictionary Dictionary;
    mutable TUniSqlExecutor Executor;
};
