#pragma once
// Helpers of the database tests: a connection on a new database file in a
// temporary folder, and the message of an exception.
#include "TestSupport.h"

#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UDbScript.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

// The message of what call raises; empty when it raises nothing.
template <typename F>
std::string ErrorOf(F call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Adds the SQL function pause_ms(n) to the connection: it waits n
// milliseconds and gives 1, and SQLite calls no progress handler meanwhile,
// as in a step it cannot stop (the copy of the file back at the end of
// VACUUM).
inline void AddPauseFunction(TDbConnection& connection)
{
    sqlite3_create_function(
        connection.GetHandle(), "pause_ms", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** values) {
            std::this_thread::sleep_for(std::chrono::milliseconds(sqlite3_value_int(values[0])));
            sqlite3_result_int(context, 1);
        },
        nullptr, nullptr);
}

// Creates the database file and runs the script on it; encrypted with key
// under cipher when key is not empty.
inline void CreateDatabase(const std::string& file, const std::string& sql, const std::string& key = std::string(),
                           const std::string& cipher = std::string())
{
    TDbConnection connection("SQLite");
    connection.SetDatabase(file);
    connection.SetSpecificOption("ForceCreateDatabase", "True");
    connection.SetSpecificOption("EncryptionKey", key);
    connection.SetSpecificOption("EncryptionAlgorithm", cipher);
    connection.Connect();
    TDbScript script(&connection);
    script.SetSql(sql);
    script.Execute();
}

// A fixture connected to the new file "test.db".
class TDbFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Connection.SetProviderName("SQLite");
        Connection.SetDatabase(DatabaseFile());
        Connection.SetSpecificOption("ForceCreateDatabase", "True");
        Connection.Connect();
    }

    std::string DatabaseFile() const { return Dir.File("test.db"); }

    // Runs statements as a script.
    void Run(const std::string& sql)
    {
        TDbScript script(&Connection);
        script.SetSql(sql);
        script.Execute();
    }

    // The first value of a query as text ("NULL" for NULL).
    std::string Scalar(const std::string& sql)
    {
        TDbQuery query(&Connection);
        query.SetSql(sql);
        query.Open();
        return query.IsNull(0) ? "NULL" : query.GetString(0);
    }

    TTempDir Dir;
    TDbConnection Connection;
};
