#include "db/UTransactionSqlExecutor.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbScript.h"
#include "platform/sqlite/USqlStatements.h"
#include "platform/sqlite/USqlText.h"

#include <stdexcept>

namespace {
const char* const SavepointName = "quillary_script";

void Run(TDbConnection* connection, const std::string& sql)
{
    TDbScript script(connection);
    script.SetSql(sql);
    script.Execute();
}

// Undoes what ran since the start; errors here are logged, never raised, so
// that the error of the statement reaches the caller.
void Undo(TDbConnection* connection, bool nested)
{
    try {
        if (nested) {
            if (connection->InTransaction())
                Run(connection, std::string("ROLLBACK TO ") + SavepointName + "; RELEASE " + SavepointName);
        } else {
            connection->Rollback();
        }
    } catch (const std::exception& e) {
        TLog::Global()->Error(std::string("Cannot undo the script: ") + e.what());
    }
}
}

bool TTransactionSqlExecutor::Execute(const std::string& sql)
{
    if (!Connection)
        RaiseDataAccessError("the script has no connection");
    TLog::Global()->Debug(MaskSecretsInSql(sql));
    const std::vector<std::string> statements = SplitSqlStatements(sql);
    const bool nested = Connection->InTransaction();
    if (nested)
        Run(Connection, std::string("SAVEPOINT ") + SavepointName);
    else
        Connection->StartTransaction();
    std::string current;
    try {
        for (const std::string& statement : statements) {
            current = statement;
            Run(Connection, statement);
        }
        current.clear();
        if (nested)
            Run(Connection, std::string("RELEASE ") + SavepointName);
        else
            Connection->Commit();
    } catch (const std::exception& e) {
        Undo(Connection, nested);
        std::string message = e.what();
        if (!current.empty())
            message += "\r\nFailed statement: " + MaskSecretsInSql(current);
        throw std::runtime_error(message);
    }
    return true;
}
