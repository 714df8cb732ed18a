/*
 * Tests free helpers of UDBUtils: which field types count as numeric, short names of database
 * kinds, the text that describes a connection, ReopenIfDBF on a SQLite connection, and display
 * formats for numeric types. Each test either walks a table of cases or makes a few direct checks,
 * and none of them shares state.
 */
#include "TestSupport.h"

#include "db/UDBUtils.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"

#include <gtest/gtest.h>

TEST(DBUtils, NumericFieldTypes)
{
    for (TFieldType t : {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint})
        EXPECT_TRUE(IsNumericFieldType(t)) << FieldTypeName(t);
    for (TFieldType t : {ftUnknown, ftString, ftWideString, ftMemo, ftBlob, ftBoolean, ftDate, ftDateTime, ftBytes})
        EXPECT_FALSE(IsNumericFieldType(t)) << FieldTypeName(t);
}

TEST(DBUtils, ShortKindNames)
{
    const struct {
        const char* Kind;
        const char* Short;
    } cases[] = {
        {"SQL Server", "MsSql"}, {"Azure SQL", "Azure SQL"}, {"PostgreSQL", "Postgres"}, {"MySQL", "Mysql"},
        {"SQLite", "Sqlite"},    {"DBF", "DBF"},             {"Oracle", "Oracle"},       {"", ""},
        {"MySQLite", "Mysql"},
    };
    // Kinds without a short form, such as DBF, Oracle and Azure SQL, come back unchanged.
    // "MySQLite" gives Mysql, so the MySQL match is not an exact-name compare and wins over
    // SQLite.
    for (const auto& c : cases)
        EXPECT_EQ(GetDBTypeShortName(c.Kind), c.Short) << c.Kind;
}

TEST(DBUtils, ConnectionText)
{
    const struct {
        const char* User;
        const char* Server;
        int Port;
        const char* Database;
        const char* Text;
    } cases[] = {
        {"u", "host", 0, "db", "u@host:db"},
        {"u", "host", 5432, "db", "u@host:5432:db"},
        {"", "", 0, "/data/a.db", "/data/a.db"},
        {"", "host", 0, "", "host"},
        {"", "host", 22, "", "host:22"},
        {"u", "", 0, "", "u@"},
    };
    // The user is followed by @ only when it is set, the port appears only when it is nonzero, and
    // the parts are joined with colons. A lone database path stays as it is.
    for (const auto& c : cases) {
        TDbConnection connection("SQLite");
        connection.SetUsername(c.User);
        connection.SetServer(c.Server);
        connection.SetPort(c.Port);
        connection.SetDatabase(c.Database);
        EXPECT_EQ(GetConnectionText(connection), c.Text);
    }
}

TEST(DBUtils, ReopenOnlyForDbf)
{
    TTempDir dir;
    TDbConnection connection("SQLite");
    connection.SetDatabase(dir.File("r.db"));
    // ForceCreateDatabase lets Connect create the file in the temporary folder.
    connection.SetSpecificOption("ForceCreateDatabase", "True");
    connection.Connect();
    TDbQuery query(&connection);
    query.SetSql("select 1");
    query.Prepare();
    ReopenIfDBF(connection);
    EXPECT_TRUE(connection.IsConnected());
    // The query being still prepared shows the connection was not closed and reopened.
    EXPECT_TRUE(query.IsPrepared()) << "a SQLite connection is left alone";
}

TEST(DBUtils, NumericDisplayFormats)
{
    EXPECT_EQ(GetNumericDisplayFormat(ftInteger, 0, 0), "#0");
    EXPECT_EQ(GetNumericDisplayFormat(ftAutoInc, 0, 0), "#0");
    // Float gets one optional digit per unit of the second argument, and BCD takes its places from
    // the third: 2 gives ".##". Largeint and currency get an empty format.
    EXPECT_EQ(GetNumericDisplayFormat(ftFloat, 15, 0), "#0." + std::string(15, '#'));
    EXPECT_EQ(GetNumericDisplayFormat(ftBCD, 10, 2), "#0.##");
    EXPECT_EQ(GetNumericDisplayFormat(ftLargeint, 0, 0), "");
    EXPECT_EQ(GetNumericDisplayFormat(ftCurrency, 0, 0), "");
}
