/*
 * Builds and owns the database objects of one kind. The constructor first creates the logon with
 * its own new connection, then passes that connection to a dictionary and an SQL executor, so all
 * three work on the one connection the logon holds. The static creators pick what to build by
 * comparing the kind's name exactly. The logon dialog is not built up front: the logon gets a
 * callback that reaches the window mode only when it is called.
 */
#include "app/UDBObjectFactory.h"

#include "app/UWindowMode.h"

#include "db/UDBHelperFactory.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonDialog.h"
#include "db/UTableCreatorFactory.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteDBLogonOption.h"
#include "db/UUniSqlExecutor.h"
#include "platform/sqlite/UDbConnection.h"

// Members are initialised in declaration order, and Logon must come first because GetConnection
// reads it. Declaring Dictionary or SqlExecutor above Logon would call GetConnection on a null
// logon.
TDBObjectFactory::TDBObjectFactory(const std::string& dbType)
    : DBType(dbType), Logon(CreateLogon(dbType)), Dictionary(CreateDictionary(GetConnection())),
      SqlExecutor(CreateSqlExecutor(GetConnection()))
{
}

TDBObjectFactory::~TDBObjectFactory() = default;

TDbConnection* TDBObjectFactory::GetConnection() const
{
    return GetLogon()->GetConnection();
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const std::string& dbType)
{
    return ::CreateDBHelper(dbType);
}

std::unique_ptr<TDBLogonDialog> TDBObjectFactory::CreateLogonForm(const std::string& dbType)
{
    return GetWindowMode().CreateLogonForm(dbType);
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator(const std::string& dbType)
{
    return ::CreateTableCreator(dbType);
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateLogonOption(const std::string& dbType)
{
    if (dbType == "SQLite")
        return std::make_unique<TSqliteDBLogonOption>();
    return nullptr;
}

std::unique_ptr<TDbConnection> TDBObjectFactory::CreateConnection(const std::string& dbType)
{
    // Only "Azure SQL" is renamed; any other kind passes through unchanged. For example, "SQLite"
    // stays "SQLite" and "MySQL" stays "MySQL".
    return std::make_unique<TDbConnection>(dbType == "Azure SQL" ? std::string("SQL Server") : dbType);
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const std::string& dbType)
{
    // dbType is captured by value because the callback can run long after this call's argument is
    // gone.
    return std::make_unique<TDBLogon>(dbType, CreateConnection(dbType), CreateLogonOption(dbType),
                                      [dbType] { return CreateLogonForm(dbType); });
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TDbConnection* connection)
{
    // A null connection, or a provider such as "MySQL", gives a null dictionary. That null is what
    // GetDictionary later returns.
    if (!connection || connection->GetProviderName() != "SQLite")
        return nullptr;
    auto dictionary = std::make_unique<TSqliteDBDictionary>();
    dictionary->SetConnection(connection);
    return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TDbConnection* connection)
{
    auto executor = std::make_unique<TUniSqlExecutor>();
    // Unlike the dictionary, an executor is made for every kind, and the connection pointer is
    // passed on as given.
    executor->SetConnection(connection);
    return executor;
}
