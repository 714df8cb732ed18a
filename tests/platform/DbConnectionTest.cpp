/*
 * Tests the SQLite connection: what Connect refuses, when it creates a file, how encrypted files
 * open by password or key under each cipher, a lock held by another handle, transactions, and what
 * Disconnect does to queries still open on it. Each test works on files in its own temporary
 * directory, with UseFile and CountRows as the shared setup and check. Failures are thrown, and
 * ErrorOf gives their message text, which is empty when nothing is thrown. Each case then looks
 * for the "data-access" marker and SQLite's wording.
 */
#include "DbTestSupport.h"

#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
// Points the connection at a file as an SQLite database. With create set, the ForceCreateDatabase
// option lets Connect make a missing file, which it otherwise refuses (see the first test).
void UseFile(TDbConnection& connection, const std::string& file, bool create = false)
{
    connection.SetProviderName("SQLite");
    connection.SetDatabase(file);
    if (create)
        connection.SetSpecificOption("ForceCreateDatabase", "True");
}

// Counts a table's rows through a fresh query on the connection. The name is pasted into the SQL
// unquoted, so callers pass plain names.
std::int64_t CountRows(TDbConnection& connection, const std::string& table)
{
    TDbQuery query(&connection);
    query.SetSql("select count(*) from " + table);
    query.Open();
    return query.GetInt64(0);
}
}

TEST(DbConnection, RefusesWhatItCannotOpenAndCreatesNothing)
{
    TTempDir dir;
    const std::string missing = dir.File("missing.db");
    const std::string garbage = dir.File("garbage.db");
    // A file of 4096 'x' bytes exists but is no database. The check at the end requires it to come
    // through the failed Connect unchanged.
    WriteWholeFile(garbage, std::string(4096, 'x'));

    // Each case pairs a provider and database with a part of the expected message. The last case
    // uses the directory itself as the file.
    const struct {
        const char* Provider;
        std::string Database;
        const char* Expected;
    } cases[] = {
        {"SQLite", missing, "does not exist"},
        {"SQLite", "", "no database file name"},
        {"MySQL", missing, "no provider for the database kind \"MySQL\""},
        {"", missing, "no provider name"},
        {"SQLite", garbage, "file is not a database"},
        {"SQLite", dir.Path(), "unable to open"},
    };
    for (const auto& c : cases) {
        TDbConnection connection(c.Provider);
        connection.SetDatabase(c.Database);
        // Every failure must carry the data-access marker and leave the connection closed.
        const std::string message = ErrorOf([&] { connection.Connect(); });
        EXPECT_NE(message.find("data-access"), std::string::npos) << message;
        EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
        EXPECT_FALSE(connection.IsConnected());
    }
    // A failed Connect creates no missing file and writes nothing into the one it could not open.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(ReadWholeFile(garbage), std::string(4096, 'x'));
}

TEST(DbConnection, CreatesOnlyWhenAskedAndKeepsOtherOptions)
{
    TTempDir dir;
    const std::string file = dir.File("new.db");
    TDbConnection connection;
    UseFile(connection, file, true);
    connection.SetSpecificOption("Direct", "True");
    // Option names match without regard to case. This call replaces the earlier
    // ForceCreateDatabase entry instead of adding one, so the count below is 2, not 3.
    connection.SetSpecificOption("forcecreatedatabase", "True");  // same option, other case
    connection.Connect();
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(connection.SpecificOptions().size(), 2u);
    // The reported server version is the linked SQLite library's own version text.
    EXPECT_EQ(connection.GetServerVersion(), sqlite3_libversion());
    // Connect and Disconnect may be called again: a second call of either changes nothing.
    connection.Connect();  // already connected: nothing happens
    connection.Disconnect();
    connection.Disconnect();
    EXPECT_FALSE(connection.IsConnected());
}

TEST(DbConnection, EncryptedFilesNeedTheirKey)
{
    // The whole check runs once for each cipher the connection offers, each time in a fresh
    // directory.
    for (const std::string& cipher : TDbConnection::CipherNames()) {
        TTempDir dir;
        const std::string file = dir.File("secret.db");
        {
            TDbConnection connection;
            UseFile(connection, file, true);
            connection.SetPassword("s3cret");
            connection.SetSpecificOption("EncryptionAlgorithm", cipher);
            connection.Connect();
            TDbQuery query(&connection);
            query.SetSql("create table t(x)");
            query.Execute();
            query.SetSql("insert into t values('plain words')");
            query.Execute();
        }
        // The inserted text must not appear anywhere in the file's bytes.
        EXPECT_EQ(ReadWholeFile(file).find("plain words"), std::string::npos) << cipher;

        // Cases of password, EncryptionKey and algorithm, against whether the file opens. An empty
        // algorithm makes Connect try every cipher, and a non-empty EncryptionKey is used ahead of
        // the password.
        const struct {
            const char* Password;
            const char* Key;
            std::string Algorithm;
            bool Opens;
        } cases[] = {
            {"s3cret", "", cipher, true},
            {"s3cret", "", "", true},            // every cipher is tried
            {"", "s3cret", "", true},            // "EncryptionKey" instead of the password
            {"wrong", "s3cret", cipher, true},   // "EncryptionKey" wins
            {"wrong", "", cipher, false},
            {"wrong", "", "", false},
            {"", "", "", false},
        };
        for (const auto& c : cases) {
            TDbConnection connection;
            UseFile(connection, file);
            connection.SetPassword(c.Password);
            // An empty key and an empty algorithm are set too, so every case sets the same
            // options.
            connection.SetSpecificOption("EncryptionKey", c.Key);
            connection.SetSpecificOption("EncryptionAlgorithm", c.Algorithm);
            const std::string message = ErrorOf([&] { connection.Connect(); });
            if (c.Opens) {
                EXPECT_EQ(message, "") << cipher << " " << c.Password << " " << c.Algorithm;
                EXPECT_EQ(CountRows(connection, "t"), 1) << cipher;
            } else {
                // A wrong or missing key shows as SQLite's "file is not a database" under the
                // wrapper's open message.
                EXPECT_NE(message.find("data-access: cannot open the database file"), std::string::npos) << message;
                EXPECT_NE(message.find("file is not a database"), std::string::npos) << message;
                // The message must not quote the key that was tried: no "wrong" followed by a
                // quote may appear.
                EXPECT_EQ(message.find("wrong\""), std::string::npos) << "the key is never shown: " << message;
                EXPECT_FALSE(connection.IsConnected());
            }
        }
    }
}

TEST(DbConnection, UnknownCipherAndPlainFileWithKeyAreRefused)
{
    TTempDir dir;
    const std::string file = dir.File("plain.db");
    {
        TDbConnection connection;
        UseFile(connection, file, true);
        connection.Connect();
        TDbQuery query(&connection);
        query.SetSql("create table t(x)");
        query.Execute();
    }
    TDbConnection connection;
    UseFile(connection, file);
    connection.SetPassword("key");
    // The refusal shows the algorithm name lower-cased.
    connection.SetSpecificOption("EncryptionAlgorithm", "leTripleDES");
    EXPECT_NE(ErrorOf([&] { connection.Connect(); }).find("unknown encryption algorithm \"letripledes\""),
              std::string::npos);
    connection.SetSpecificOption("EncryptionAlgorithm", "");
    // With a password and no algorithm, the plain file is refused as not a database.
    EXPECT_NE(ErrorOf([&] { connection.Connect(); }).find("file is not a database"), std::string::npos);
    connection.SetPassword("");
    // Only with the password cleared does the plain file open.
    connection.Connect();
    EXPECT_EQ(CountRows(connection, "t"), 0);
}

TEST(DbConnection, LockedDatabaseFailsAtConnect)
{
    TTempDir dir;
    const std::string file = dir.File("locked.db");
    // A second raw handle, outside the wrapper, creates the table and then holds an exclusive
    // transaction that locks the file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "create table t(x); begin exclusive; insert into t values(1);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    TDbConnection connection;
    UseFile(connection, file);
    // A short busy timeout keeps the failing Connect brief. The lock already shows at Connect, not
    // only at the first query.
    connection.SetBusyTimeout(50);
    const std::string message = ErrorOf([&] { connection.Connect(); });
    EXPECT_NE(message.find("data-access"), std::string::npos) << message;
    EXPECT_NE(message.find("database is locked"), std::string::npos) << message;
    // Rolling back the other handle's insert and closing it frees the file. The table, created
    // before the begin, stays and is empty.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    connection.Connect();
    EXPECT_EQ(CountRows(connection, "t"), 0);
}

TEST(DbConnection, TransactionsCommitAndRollBack)
{
    TTempDir dir;
    TDbConnection connection;
    UseFile(connection, dir.File("t.db"), true);
    connection.Connect();
    TDbQuery query(&connection);
    query.SetSql("create table t(x)");
    query.Execute();
    query.SetSql("insert into t values(?)");

    // Commit and Rollback outside a transaction do nothing and raise nothing.
    EXPECT_FALSE(connection.InTransaction());
    connection.Commit();  // outside a transaction: nothing happens
    connection.Rollback();
    connection.StartTransaction();
    EXPECT_TRUE(connection.InTransaction());
    // The binding stays on the prepared statement, so the Execute after the next StartTransaction
    // inserts 1 again without rebinding.
    query.BindInt64(1, 1);
    query.Execute();
    connection.Rollback();
    EXPECT_EQ(CountRows(connection, "t"), 0);

    connection.StartTransaction();
    query.Execute();
    // The rolled-back insert left no row, so the first kept row gets rowid 1.
    EXPECT_EQ(connection.GetLastInsertRowId(), 1);
    connection.Commit();
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(CountRows(connection, "t"), 1);
    // A second StartTransaction while one is open is an error, and the first transaction stays
    // open.
    EXPECT_NE(ErrorOf([&] {
                  connection.StartTransaction();
                  connection.StartTransaction();
              }).find("data-access: cannot start a transaction"),
              std::string::npos);
    // Closing rolls an open transaction back.
    query.Execute();
    connection.Disconnect();
    connection.Connect();
    // Only the committed row is left: 1, not 2.
    EXPECT_EQ(CountRows(connection, "t"), 1);
}

TEST(DbConnection, DisconnectFinishesOpenStatements)
{
    TTempDir dir;
    const std::string file = dir.File("d.db");
    TDbConnection connection;
    UseFile(connection, file, true);
    connection.Connect();
    TDbQuery query(&connection);
    query.SetSql("select 1 union all select 2");
    query.Open();
    // Disconnect finishes the open statement, so the query is no longer prepared and reads as
    // being at its end.
    ASSERT_FALSE(query.Eof());
    connection.Disconnect();
    EXPECT_FALSE(query.IsPrepared());
    EXPECT_TRUE(query.Eof());
    // Opening while the connection is closed fails instead of reconnecting.
    EXPECT_NE(ErrorOf([&] { query.Open(); }).find("data-access: not connected"), std::string::npos);
    connection.Connect();
    query.Open();  // prepared again on the new connection
    EXPECT_EQ(query.GetInt64(0), 1);

    // A query that outlives its connection forgets it.
    auto gone = std::make_unique<TDbConnection>("SQLite");
    gone->SetDatabase(file);
    gone->Connect();
    TDbQuery orphan(gone.get());
    orphan.SetSql("select 1");
    orphan.Open();
    // Destroying the connection clears the query's pointer to it.
    gone.reset();
    EXPECT_EQ(orphan.GetConnection(), nullptr);
    EXPECT_NE(ErrorOf([&] { orphan.Open(); }).find("data-access: the query has no connection"), std::string::npos);
}

namespace {
// Counts to n in SQLite's virtual machine: long enough to be stopped.
std::string CountTo(int n)
{
    return "select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c where x < " +
           std::to_string(n) + ") select x from c)";
}

// The file-database fixture, unchanged, under its own name for these tests.
class DbStepCallback : public TDbFileTest {};
}

// The step callback runs while any statement of the connection steps;
// returning false ends that statement alone, leaves the database as it was
// before it and touches no other statement open on the connection. Inside
// the callback the connection refuses to prepare or step a statement, and a
// progress handler set by handle (the grid's count budget) shares the slot.
TEST_F(DbStepCallback, RunsWhileStatementsStepAndEndsOnlyTheRunningOne)
{
    Run("create table t(x); insert into t values(1), (2), (3);");
    // A statement left open on its first row, to show that stopping another statement does not end
    // it.
    TDbQuery open(&Connection);
    open.SetSql("select x from t");
    open.Open();
    ASSERT_EQ(open.GetInt64(0), 1);

    int calls = 0;
    std::string refused;
    // On its first call the callback checks that the connection reports busy and that preparing or
    // stepping another statement is refused. It lets 19 calls pass and stops the running statement
    // at the 20th.
    Connection.SetStepCallback([&] {
        ++calls;
        if (calls == 1) {
            EXPECT_TRUE(Connection.IsBusy());
            refused = ErrorOf([&] { Scalar("select 1"); });
            EXPECT_NE(ErrorOf([&] { open.Next(); }), "");
        }
        return calls < 20;
    });
    // An insert from a 50-million count runs long enough to reach the 20th call and is interrupted
    // there.
    const std::string stopped = ErrorOf([&] { Run("insert into t " + CountTo(50000000)); });
    EXPECT_NE(stopped.find("interrupted"), std::string::npos) << stopped;
    EXPECT_EQ(calls, 20);
    EXPECT_FALSE(Connection.IsBusy());
    EXPECT_NE(refused.find("data-access: the database is busy with a running statement"), std::string::npos)
        << refused;

    // Nothing of the stopped statement stays; the open statement goes on.
    Connection.SetStepCallback(nullptr);
    // Still three rows, because the interrupted insert added none.
    EXPECT_EQ(Scalar("select count(*) from t"), "3");
    open.Next();
    EXPECT_EQ(open.GetInt64(0), 2);

    // A handler set by handle and the callback both run; the handler's own
    // removal leaves the callback in place.
    int handlerCalls = 0;
    calls = 0;
    // This callback always returns true, so it only counts.
    Connection.SetStepCallback([&] { return ++calls > 0; });
    // A raw progress handler is set on the handle with an interval of 1000. It bumps the counter
    // passed as its data and returns 0 to let the statement go on.
    TDbConnection::SetProgressHandler(
        Connection.GetHandle(), 1000,
        [](void* data) {
            ++*static_cast<int*>(data);
            return 0;
        },
        &handlerCalls);
    // Both counters rise over one long statement, so the handler and the callback run side by
    // side.
    EXPECT_EQ(Scalar(CountTo(100000)), "100000");
    EXPECT_GT(handlerCalls, 0);
    EXPECT_GT(calls, 0);
    // Removing the handler with a zero interval and no function keeps the callback running.
    TDbConnection::SetProgressHandler(Connection.GetHandle(), 0, nullptr, nullptr);
    calls = 0;
    EXPECT_EQ(Scalar(CountTo(100000)), "100000");
    EXPECT_GT(calls, 0);

    // It stays across a reconnect; empty removes it.
    Connection.Disconnect();
    // The callback set before survives Disconnect and Connect.
    Connection.Connect();
    calls = 0;
    Scalar(CountTo(100000));
    EXPECT_GT(calls, 0);
    Connection.SetStepCallback(nullptr);
    calls = 0;
    Scalar(CountTo(100000));
    EXPECT_EQ(calls, 0);
}
