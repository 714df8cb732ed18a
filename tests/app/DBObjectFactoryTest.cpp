/*
 * Checks how TDBObjectFactory turns a database kind name into helpers, logon options, logon forms,
 * table creators, connections, dictionaries and SQL executors, and how one factory instance and
 * the TQuillary application share a single connection. The static creators match the kind name
 * exactly, so a lowercase spelling yields nullptr, while CreateConnection returns a connection for
 * every kind tried here and gives it a provider name. A factory instance hands its one connection
 * to its logon, dictionary and executor, and they keep pointing at it across logon and logoff. The
 * application test expects the factory to be registered as both source and destination in
 * TDBGlobalStore, and both entries to be cleared when the application is deleted.
 */
#include "db/LogonTestSupport.h"

#include "core/UAppUtils.h"
#include "app/UDBObjectFactory.h"
#include "app/UQuillary.h"
#include "app/USqliteQuillary.h"
#include "db/UDBDictionary.h"
#include "db/UDBGlobalStore.h"
#include "db/UDBHelper.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonDialog.h"
#include "db/USqliteDBLogonOption.h"
#include "db/UUniSqlExecutor.h"

#include "db/USqliteTableCreator.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

#include <gtest/gtest.h>

TEST(DBObjectFactory, ClassCreatorsByExactKindName)
{
    // Kind matching is case-sensitive: only the exact spelling "SQLite" yields a helper, and the
    // lowercase and empty names return nullptr.
    EXPECT_NE(TDBObjectFactory::CreateDBHelper("SQLite"), nullptr);
    EXPECT_EQ(TDBObjectFactory::CreateDBHelper("sqlite"), nullptr);
    EXPECT_EQ(TDBObjectFactory::CreateDBHelper(""), nullptr);

    // The dynamic_cast checks the concrete type of the option, not just that some object came
    // back.
    EXPECT_NE(dynamic_cast<TSqliteDBLogonOption*>(TDBObjectFactory::CreateLogonOption("SQLite").get()), nullptr);
    EXPECT_EQ(TDBObjectFactory::CreateLogonOption("MySQL"), nullptr);
    EXPECT_EQ(TDBObjectFactory::CreateLogonOption("sqlite"), nullptr);
    EXPECT_EQ(TDBObjectFactory::CreateLogonForm("MySQL"), nullptr);
    EXPECT_NE(TDBObjectFactory::CreateLogonForm("SQLite"), nullptr);
    EXPECT_NE(dynamic_cast<TSqliteTableCreator*>(TDBObjectFactory::CreateTableCreator("SQLite").get()), nullptr);
    EXPECT_EQ(TDBObjectFactory::CreateTableCreator("MySQL"), nullptr);

    const struct {
        const char* Kind;
        const char* Provider;
    } providers[] = {{"Azure SQL", "SQL Server"}, {"SQL Server", "SQL Server"}, {"MySQL", "MySQL"},
                     {"SQLite", "SQLite"},        {"", ""},                     {"Other", "Other"}};
    // Unlike the other creators, CreateConnection returns an object for each kind listed,
    // including the empty and unknown ones. The first two kinds share one provider name, and the
    // rest keep their own name as the provider. None of these connections is opened by being
    // created.
    for (const auto& p : providers) {
        const auto connection = TDBObjectFactory::CreateConnection(p.Kind);
        EXPECT_EQ(connection->GetProviderName(), p.Provider);
        EXPECT_FALSE(connection->IsConnected());
    }

    // The dictionary is chosen by the connection's provider name, so a connection with no provider
    // or a lowercase one gets none. The SQLite dictionary keeps the exact pointer passed in and
    // has a helper of its own.
    TDbConnection noProvider;
    EXPECT_EQ(TDBObjectFactory::CreateDictionary(&noProvider), nullptr);
    TDbConnection lowerCase("sqlite");
    EXPECT_EQ(TDBObjectFactory::CreateDictionary(&lowerCase), nullptr);
    TDbConnection sqlite("SQLite");
    const auto dictionary = TDBObjectFactory::CreateDictionary(&sqlite);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->GetConnection(), &sqlite);
    EXPECT_NE(dictionary->GetHelper(), nullptr);
    EXPECT_EQ(TDBObjectFactory::CreateSqlExecutor(&sqlite)->GetConnection(), &sqlite);
}

TEST(DBObjectFactory, OwnsOneConnectionForItsWholeLife)
{
    TTempDir dir;
    CreateDatabaseFile(dir.File("a.db"));
    TDBObjectFactory factory("SQLite");
    EXPECT_EQ(factory.GetDBType(), "SQLite");
    TDbConnection* connection = factory.GetConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(factory.GetLogon()->GetConnection(), connection);
    EXPECT_EQ(factory.GetDictionary()->GetConnection(), connection);
    EXPECT_EQ(factory.GetSqlExecutor()->GetConnection(), connection);
    EXPECT_FALSE(connection->IsConnected());

    // Logging on opens the shared connection in place: the factory still returns the same pointer,
    // and the dictionary sees the single table t of the file.
    EXPECT_TRUE(factory.GetLogon()->LogonFromParams({"database=" + dir.File("a.db")}));
    EXPECT_EQ(factory.GetConnection(), connection);
    EXPECT_EQ(factory.GetDictionary()->GetTables(""), TStringList{"t"});
    EXPECT_TRUE(factory.GetSqlExecutor()->Execute("insert into t values (1)"));
    // Logoff closes the connection but does not replace it, so pointers held by the logon,
    // dictionary and executor stay the same.
    factory.GetLogon()->Logoff();
    EXPECT_EQ(factory.GetConnection(), connection);
    EXPECT_FALSE(connection->IsConnected());
}

TEST(DBObjectFactory, KindWithoutLogonOptionsRefusesALogon)
{
    TDBObjectFactory factory("MySQL");
    // A kind without logon options still gets a logon object and a connection carrying its
    // provider name, but no dictionary.
    EXPECT_EQ(factory.GetDictionary(), nullptr);
    EXPECT_EQ(factory.GetLogon()->GetLogonOption(), nullptr);
    EXPECT_EQ(factory.GetConnection()->GetProviderName(), "MySQL");
    // A logon from parameters raises an error that names the kind, while a dialog logon just
    // returns false.
    EXPECT_EQ(ErrorOf([&] { factory.GetLogon()->LogonFromParams({"database=x.db"}); }),
              "There are no logon options for the database kind \"MySQL\".");
    EXPECT_FALSE(factory.GetLogon()->LogonWithDialog());
}

TEST(AppObject, OwnsTheDBObjectFactory)
{
    TTempDir dir;
    CreateDatabaseFile(dir.File("a.db"));
    // The command line is set before TSqliteQuillary::GetApp, after which TQuillary::Instance
    // returns the application whose factory is checked.
    const char* argv[] = {"SqliteQuillary"};
    TApp::SetCommandLine(1, argv);
    TSqliteQuillary::GetApp();
    TQuillary* app = TQuillary::Instance();
    TDBObjectFactory* factory = app->GetDBObjectFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetDBType(), "SQLite");
    // With one factory as both source and destination, TDBGlobalStore reports a single database,
    // and the source and target logon options are the same object.
    EXPECT_EQ(TDBGlobalStore::SourceFactory, factory);
    EXPECT_EQ(TDBGlobalStore::DestFactory, factory);
    EXPECT_FALSE(TDBGlobalStore::HasTwoDatabases());
    ASSERT_NE(app->GetSourceLogonOption(), nullptr);
    EXPECT_EQ(app->GetSourceLogonOption(), factory->GetLogon()->GetLogonOption());
    EXPECT_EQ(app->GetTargetLogonOption(), app->GetSourceLogonOption());

    // The system info gains the SQLite library version, joined by CR LF, only once a connection is
    // open.
    EXPECT_EQ(app->GetSystemInfo(), GetOSName());
    ASSERT_TRUE(factory->GetLogon()->LogonFromParams({"database=" + dir.File("a.db")}));
    EXPECT_EQ(app->GetSystemInfo(), GetOSName() + "\r\nDB Version: " + sqlite3_libversion());

    // Logon closes the connection before the dialog; a cancelled dialog leaves it closed.
    QTimer::singleShot(0, [] {
        // The zero-delay timer fires once the modal dialog's event loop runs, and closing the
        // dialog acts as a cancel.
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    EXPECT_FALSE(app->Logon());
    EXPECT_FALSE(factory->GetConnection()->IsConnected());

    // Deleting the application resets both global factory pointers to nullptr, so they no longer
    // point at the deleted factory.
    delete app;
    EXPECT_EQ(TDBGlobalStore::SourceFactory, nullptr);
    EXPECT_EQ(TDBGlobalStore::DestFactory, nullptr);
}
