/*
 * Runs a script through one reused TDbScript on the current connection and logs it masked.
 */
#include "db/UUniSqlExecutor.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "db/UDBUtils.h"
#include "platform/sqlite/USqlText.h"

#include <exception>
#include <stdexcept>

bool TUniSqlExecutor::Execute(const std::string& sql)
{
    TLog::Global()->Debug(MaskSecretsInSql(sql));
    Script.SetConnection(Connection);
    Script.SetSql(sql);
    try {
        Script.Execute();
    } catch (const std::exception& e) {
        // SQLite's message may quote a piece of a key.
        throw std::runtime_error(MaskSecretsInMessage(e.what(), sql));
    }
    // ReopenIfDBF runs only after a successful script.
    if (Connection)
        ReopenIfDBF(*Connection);
    return true;
}
