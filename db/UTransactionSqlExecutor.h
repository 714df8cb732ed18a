#pragma once
#include "db/USqlExecutor.h"

class TDbConnection;

// Runs a script as one unit: all its statements or none. The statements run
// inside a transaction (a savepoint when the connection already is in one);
// the first that fails undoes the ones before it and raises with the
// database's message followed by a line "Failed statement: " and the
// statement's text. SQLite's DDL is transactional, so a CREATE TABLE
// followed by a failing CREATE INDEX leaves no table behind.
class TTransactionSqlExecutor : public TSqlExecutor {
public:
    explicit TTransactionSqlExecutor(TDbConnection* connection = nullptr) : Connection(connection) {}

    void SetConnection(TDbConnection* connection) { Connection = connection; }
    TDbConnection* GetConnection() const { return Connection; }

    // True when every statement ran; raises otherwise (see above).
    bool Execute(const std::string& sql) override;

private:
    TDbConnection* Connection = nullptr;
};
