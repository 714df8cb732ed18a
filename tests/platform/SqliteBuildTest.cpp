/*
 * Checks the linked SQLite build and its encryption. The first test pins the runtime version
 * against the header, the cipher extension's version string, column-metadata support and the
 * threading mode. The second test writes a keyed database and then reopens it three times: with no
 * key, with a different key and with the right key. OpenDb and Exec return raw handles and result
 * codes, so each test decides what is fatal.
 */
#include "TestSupport.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace {
sqlite3* OpenDb(const std::string& file)
{
    sqlite3* db = nullptr;
    // EXPECT rather than ASSERT: a failed open is recorded and the handle is still returned to the
    // caller.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    return db;
}

int Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}
}

TEST(SqliteBuild, IsThePinnedMultipleCiphersAmalgamation)
{
    // The runtime library must report the same version the header was compiled with, which catches
    // a header and library mismatch.
    EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);
    EXPECT_EQ(std::string(sqlite3_libversion()), "3.53.4");
    EXPECT_EQ(std::string(sqlite3mc_version()), "SQLite3 Multiple Ciphers 2.4.0");
    EXPECT_EQ(sqlite3_compileoption_used("ENABLE_COLUMN_METADATA"), 1);
    // A result of 1 is SQLite's serialized threading mode.
    EXPECT_EQ(sqlite3_threadsafe(), 1);
}

TEST(SqliteBuild, KeyedDatabaseIsUnreadableWithoutTheKey)
{
    TTempDir dir;
    const std::string file = dir.File("secret.db");
    sqlite3* db = OpenDb(file);
    // The key is set before the first statement, so the pages written by the create are encrypted.
    ASSERT_EQ(sqlite3_key(db, "s3cret", 6), SQLITE_OK);
    ASSERT_EQ(Exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES('plain words');"), SQLITE_OK);
    sqlite3_close(db);

    // Searching the raw file bytes for the inserted text shows the values are not stored in clear.
    EXPECT_EQ(ReadWholeFile(file).find("plain words"), std::string::npos);

    db = OpenDb(file);
    EXPECT_NE(Exec(db, "SELECT count(*) FROM t"), SQLITE_OK);
    sqlite3_close(db);

    db = OpenDb(file);
    // sqlite3_key accepts any key; a wrong one only shows up as a failure on the first read below.
    ASSERT_EQ(sqlite3_key(db, "wrong", 5), SQLITE_OK);
    EXPECT_NE(Exec(db, "SELECT count(*) FROM t"), SQLITE_OK);
    sqlite3_close(db);

    db = OpenDb(file);
    ASSERT_EQ(sqlite3_key(db, "s3cret", 6), SQLITE_OK);
    EXPECT_EQ(Exec(db, "SELECT count(*) FROM t"), SQLITE_OK);
    sqlite3_close(db);
}
