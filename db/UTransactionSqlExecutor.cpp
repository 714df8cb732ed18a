/*
 * Runs a script statement by statement inside one transaction or savepoint, committing only after
 * the last statement and undoing everything on the first failure. Execute remembers the statement
 * in progress so that the raised message can name it.
 */
#include "db/UTransactionSqlExecutor.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbSavepoint.h"
#include "platform/sqlite/UDbScript.h"
#include "platform/sqlite/USqlStatements.h"
#include "platform/sqlite/USqlText.h"

#include <optional>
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
void Undo(TDbConnection* connection, std::optional<TDbSavepoint>& savepoint)
{
    try {
        if (savepoint)
            savepoint->Rollback();
        else
            connection->Rollback();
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
    // Inside a transaction of the caller's, a savepoint of the script's own.
    std::optional<TDbSavepoint> savepoint;
    // A savepoint leaves the caller's transaction open; otherwise the script gets a transaction of
    // its own.
    if (Connection->InTransaction())
        savepoint.emplace(Connection, SavepointName);
    else
        Connection->StartTransaction();
    std::string current;
    try {
        for (const std::string& statement : statements) {
            current = statement;
            Run(Connection, statement);
        }
        // Cleared before the commit, so a failing commit is not blamed on the last statement.
        current.clear();
        if (savepoint)
            savepoint->Commit();
        else
            Connection->Commit();
    } catch (const std::exception& e) {
        // Undo runs before the raise and swallows its own errors, so the statement's message is
        // the one that reaches the caller.
        Undo(Connection, savepoint);
        std::string message = e.what();
        if (!current.empty())
            message += "\r\nFailed statement: " + MaskSecretsInSql(current);
        // The original exception type is replaced by std::runtime_error carrying the combined
        // message.
        throw std::runtime_error(message);
    }
    return true;
}
