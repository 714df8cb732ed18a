#pragma once
#include "db/USqlExecutor.h"
#include "platform/sqlite/UDbScript.h"

class TDbConnection;

// The SQL executor on the data-access script: statements run one after
// another; the first failing one raises with its data-access message, and
// the statements before it stay done (no transaction of its own).
class TUniSqlExecutor : public TSqlExecutor {
public:
    void SetConnection(TDbConnection* connection) { Connection = connection; }
    TDbConnection* GetConnection() const { return Connection; }

    bool Execute(const std::string& sql) override;

private:
    TDbScript Script;
    TDbConnection* Connection = nullptr;
};
