#pragma once
// Runs a text of SQL statements one after another on a connection. The first
// statement that fails stops the run with a data-access error carrying
// SQLite's message; the statements before it stay done (the script opens no
// transaction of its own). Rows that a statement returns are passed over.
#include "platform/sqlite/UDbConnection.h"

#include <string>

class TDbScript {
public:
    explicit TDbScript(TDbConnection* connection = nullptr) : Connection(connection) {}

    void SetConnection(TDbConnection* connection) { Connection = connection; }
    TDbConnection* GetConnection() const { return Connection; }
    void SetSql(const std::string& sql) { Sql = sql; }
    const std::string& GetSql() const { return Sql; }

    void Execute();

    // With this set, a last statement that returns rows is not run: Execute
    // stops before it and GetHeldBackSql gives its text, so that the caller
    // can open it as a query and read its rows (running it once).
    void SetHoldBackLastQuery(bool holdBack) { HoldBackLastQuery = holdBack; }
    const std::string& GetHeldBackSql() const { return HeldBackSql; }

    // True when the text holds one statement, or when its first statement
    // cannot be prepared (a query then reports that error itself).
    static bool IsSingleStatement(TDbConnection& connection, const std::string& sql);

    // Of the last run: the number of statements that ran to their end, and
    // the text of the last statement that returned rows (empty when none did).
    int GetStatementCount() const { return StatementCount; }
    // The text of the statement whose run failed or was interrupted (empty
    // when none did, or when a statement could not be prepared).
    const std::string& GetFailedSql() const { return FailedSql; }
    const std::string& GetLastRowsSql() const { return LastRowsSql; }

private:
    TDbConnection* Connection = nullptr;
    std::string Sql;
    int StatementCount = 0;
    std::string FailedSql;
    std::string LastRowsSql;
    bool HoldBackLastQuery = false;
    std::string HeldBackSql;
};
