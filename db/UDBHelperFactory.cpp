#include "db/UDBHelperFactory.h"

#include "db/USqliteDBHelper.h"

std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& kindName)
{
    if (kindName == "SQLite")
        return std::make_unique<TSqliteDBHelper>();
    return nullptr;
}
