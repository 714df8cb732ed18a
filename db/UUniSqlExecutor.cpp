#include "db/UUniSqlExecutor.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "db/UDBUtils.h"
#include "platform/sqlite/USqlText.h"

bool TUniSqlExecutor::Execute(const std::string& sql)
{
    TLog::Global()->Debug(MaskSecretsInSql(sql));
    Script.SetConnection(Connection);
    Script.SetSql(sql);
    Script.Execute();
    if (Connection)
        ReopenIfDBF(*Connection);
    return true;
}
