/*
 * Maps a database kind's name to a new dialect helper owned by the caller, comparing the name
 * exactly, letter case included.
 */
#include "db/UDBHelperFactory.h"

#include "db/UAccessDBHelper.h"
#include "db/UDB2DBHelper.h"
#include "db/UDBFDBHelper.h"
#include "db/UMsSqlDBHelper.h"
#include "db/UMysqlDBHelper.h"
#include "db/UODBCDBHelper.h"
#include "db/UOracleDBHelper.h"
#include "db/UPostgresDBHelper.h"
#include "db/URedshiftDBHelper.h"
#include "db/USqliteDBHelper.h"

std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& kindName)
{
    if (kindName == "Access")
        return std::make_unique<TAccessDBHelper>();
    if (kindName == "DB2")
        return std::make_unique<TDB2DBHelper>();
    if (kindName == "DBF")
        return std::make_unique<TDBFDBHelper>();
    // Both names build the same helper class and so get one dialect.
    if (kindName == "SQL Server" || kindName == "Azure SQL")
        return std::make_unique<TMsSqlDBHelper>();
    if (kindName == "MySQL")
        return std::make_unique<TMysqlDBHelper>();
    if (kindName == "ODBC")
        return std::make_unique<TODBCDBHelper>();
    if (kindName == "Oracle")
        return std::make_unique<TOracleDBHelper>();
    if (kindName == "PostgreSQL")
        return std::make_unique<TPostgresDBHelper>();
    if (kindName == "SQLite")
        return std::make_unique<TSqliteDBHelper>();
    if (kindName == "Redshift")
        return std::make_unique<TRedshiftDBHelper>();
    // Any other name gives null, including a known name in other letter case such as "sqlite", so
    // callers must check the result before use.
    return nullptr;
}
