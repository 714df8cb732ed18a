// Encrypted files as other tools write them (made here with the cipher
// library's own C API) open by password alone through the logon, and their
// large objects export byte for byte.
#include "DbTestSupport.h"

#include "core/UIniFile.h"
#include "db/UDBLogon.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteDBLogonOption.h"
#include "platform/sqlite/UDbConnection.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobExporter.h"

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The key holds bytes beyond ASCII and is passed with its strlen length, so exactly these bytes
// form the key.
const char* const Key = "Pa55-w\xC3\xB6rd";
// Stored as the second object; finding this text in the written file would mean the data is stored
// readable.
const char* const Marker = "plain marker text";

// A scheme as the writing tool sets it: the library's cipher and its
// "legacy" setting (0: the library's own current format).
struct TFormat {
    const char* Name;  // the scheme name the connection reports
    const char* Cipher;
    // A nonzero value is passed to the cipher's "legacy" parameter, so one cipher can appear under
    // several names, as sqlcipher does with 0 to 4.
    int Legacy;
};

// For the legacy rows the name and the cipher differ: "sqlcipher4" is cipher "sqlcipher" with
// legacy 4, and "sqleet" is "chacha20" with legacy 1. The logon is expected to report the name.
const TFormat Formats[] = {
    {"chacha20", "chacha20", 0},   {"aes256cbc", "aes256cbc", 0}, {"aes128cbc", "aes128cbc", 0},
    {"sqlcipher", "sqlcipher", 0}, {"ascon128", "ascon128", 0},   {"sqlcipher4", "sqlcipher", 4},
    {"sqlcipher3", "sqlcipher", 3}, {"sqlcipher2", "sqlcipher", 2}, {"sqlcipher1", "sqlcipher", 1},
    {"sqleet", "chacha20", 1},     {"aegis", "aegis", 0},         {"rc4", "rc4", 0},
};

// Gives 3000 bytes of i*7 mod 256; for example, i = 37 gives 259 mod 256 = 3. Since 7 and 256
// share no factor, the first 256 values cover every byte once, zero included, so a faulty export
// of zero or high bytes shows up.
std::string Blob1()
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    return bytes;
}

// Turns any result other than SQLITE_OK into an exception that carries the handle's message.
void Check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Writes the file with the library's C API alone: cipher, legacy setting
// and key on the handle, then a table of two large objects.
void WriteForeignFile(const std::string& file, const TFormat& format)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        // The cipher is chosen on the handle before the key is set; a negative result is taken as
        // the cipher being missing. The legacy setting is applied only when it is nonzero.
        if (sqlite3mc_config(db, "cipher", sqlite3mc_cipher_index(format.Cipher)) < 0)
            throw std::runtime_error("no cipher " + std::string(format.Cipher));
        if (format.Legacy != 0 && sqlite3mc_config_cipher(db, format.Cipher, "legacy", format.Legacy) < 0)
            throw std::runtime_error("no legacy setting");
        // The key is set before the first table is created, so the first page written is already
        // encrypted.
        Check(db, sqlite3_key_v2(db, "main", Key, static_cast<int>(std::strlen(Key))), "key");
        Check(db, sqlite3_exec(db, "create table docs(name text, data blob)", nullptr, nullptr, nullptr), "create");
        sqlite3_stmt* stmt = nullptr;
        Check(db, sqlite3_prepare_v2(db, "insert into docs values (?, ?)", -1, &stmt, nullptr), "prepare");
        // A 3000-byte blob and the marker, stored under the names "one" and "two", which become
        // the export file names.
        const std::string blobs[] = {Blob1(), Marker};
        const char* names[] = {"one", "two"};
        for (int i = 0; i < 2; ++i) {
            sqlite3_bind_text(stmt, 1, names[i], -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(stmt, 2, blobs[i].data(), static_cast<int>(blobs[i].size()), SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            // Resetting lets the same statement insert the second row.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    } catch (...) {
        // On any failure the handle is closed before the exception is rethrown.
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

// Each test gets a fresh temporary folder and a logon bound to an SQLite connection. Dir is
// declared first, so it is destroyed after Logon and the folder outlives the connection.
class EncryptedFormats : public ::testing::Test {
protected:
    EncryptedFormats()
        : Logon("SQLite", std::make_unique<TDbConnection>("SQLite"), std::make_unique<TSqliteDBLogonOption>())
    {
    }

    // Exports each row of docs to the folder as one file named by the name column, with the
    // extension "bin". It returns the text ErrorOf gives for Execute, which the test expects to be
    // empty.
    std::string Export(const std::string& folder)
    {
        std::filesystem::create_directory(folder);
        // The dictionary and the exporter both use the logon's connection, so they read the file
        // the logon has open.
        TSqliteDBDictionary dictionary;
        dictionary.SetConnection(Logon.GetConnection());
        TLobExportSession session;
        session.Table = "docs";
        session.LobField = "data";
        session.NameField = "name";
        session.ExtType = TExportExtType::Custom;
        session.Ext = "bin";
        session.UnloadFolder = folder;
        TLobExporter exporter;
        exporter.SetConnection(Logon.GetConnection());
        exporter.SetDictionary(&dictionary);
        exporter.SetExportSession(&session);
        return ErrorOf([&] { exporter.Execute(); });
    }

    TTempDir Dir;
    TDBLogon Logon;
};
}

TEST_F(EncryptedFormats, EachOpensByPasswordAloneAndExportsItsObjects)
{
    for (const TFormat& format : Formats) {
        SCOPED_TRACE(format.Name);
        const std::string file = Dir.File(std::string(format.Name) + ".db");
        WriteForeignFile(file, format);
        const std::string bytes = ReadWholeFile(file);
        // The marker must be absent and the plain SQLite header missing, so the file really is
        // encrypted.
        ASSERT_EQ(bytes.find(Marker), std::string::npos);
        ASSERT_NE(bytes.substr(0, 15), "SQLite format 3");

        // A wrong password: every scheme is tried, none opens, the file stays as it was.
        const std::string message =
            ErrorOf([&] { Logon.LogonFromParams({"database=" + file, "password=wrong-" + std::string(Key)}); });
        EXPECT_THAT(message, StartsWith("Can not via cmd login database " + file + ". "));
        EXPECT_THAT(message, HasSubstr("wrong key or encryption algorithm"));
        EXPECT_FALSE(Logon.IsConnected());
        // After a refused logon the connection reports no opened scheme.
        EXPECT_EQ(Logon.GetConnection()->GetOpenedCipher(), "");
        EXPECT_TRUE(ReadWholeFile(file) == bytes) << "a refused password changed the file";

        // The password alone finds the scheme.
        ASSERT_TRUE(Logon.LogonFromParams({"database=" + file, "password=" + std::string(Key)}));
        // The reported name is the table's name, for example "sqleet" rather than its cipher
        // "chacha20".
        EXPECT_EQ(Logon.GetConnection()->GetOpenedCipher(), format.Name);
        const std::string out = Dir.File(std::string("out_") + format.Name);
        EXPECT_EQ(Export(out), "");
        // The comparison is made with ==, so a failure prints only the message and not 3000 bytes.
        EXPECT_TRUE(ReadWholeFile(out + "/one.bin") == Blob1());
        EXPECT_EQ(ReadWholeFile(out + "/two.bin"), Marker);
        Logon.Logoff();
        // Logoff clears the reported scheme.
        EXPECT_EQ(Logon.GetConnection()->GetOpenedCipher(), "");

        // The stored name opens it without a trial.
        TDBLogon::OpenDatabase(*Logon.GetConnection(), format.Name, Key, false);
        // The open above calls no SetDatabase; it uses the file still set on the connection by the
        // logon earlier in this loop.
        EXPECT_EQ(Logon.GetConnection()->GetOpenedCipher(), format.Name);
        Logon.Logoff();
    }
}

TEST_F(EncryptedFormats, AnotherStoredSchemeDoesNotOpenTheFile)
{
    const std::string file = Dir.File("v4.db");
    WriteForeignFile(file, {"sqlcipher4", "sqlcipher", 4});
    const std::string bytes = ReadWholeFile(file);
    // OpenDatabase opens the connection's database, so the file is set first.
    Logon.GetConnection()->SetDatabase(file);
    // Each wrong stored name must fail and leave the connection closed.
    for (const char* other : {"sqlcipher3", "chacha20", "rc4"}) {
        EXPECT_THAT(ErrorOf([&] { TDBLogon::OpenDatabase(*Logon.GetConnection(), other, Key, false); }),
                    HasSubstr("file is not a database"))
            << other;
        EXPECT_FALSE(Logon.IsConnected());
    }
    // The refused opens left the file's bytes unchanged.
    EXPECT_TRUE(ReadWholeFile(file) == bytes);
    // Stored names are taken without regard to case.
    TDBLogon::OpenDatabase(*Logon.GetConnection(), "SQLCipher4", Key, false);
    // The mixed-case name opens the file, and the reported name is in lower case.
    EXPECT_EQ(Logon.GetConnection()->GetOpenedCipher(), "sqlcipher4");
}

TEST_F(EncryptedFormats, NewKeyedFileIsEncryptedAtOnceWithTheDefaultScheme)
{
    // An empty name and "leDefault" both give chacha20, while a named scheme is used as given.
    const struct {
        const char* Algorithm;
        const char* Expected;
    } cases[] = {{"", "chacha20"}, {"leDefault", "chacha20"}, {"sqlcipher4", "sqlcipher4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Algorithm);
        const std::string file = Dir.File(std::string("new_") + c.Algorithm + ".db");
        TDbConnection& connection = *Logon.GetConnection();
        connection.SetDatabase(file);
        TDBLogon::OpenDatabase(connection, c.Algorithm, Key, true);
        EXPECT_EQ(connection.GetOpenedCipher(), c.Expected);
        Logon.Logoff();
        // The header is there before anything else is written...
        const std::string bytes = ReadWholeFile(file);
        ASSERT_GT(bytes.size(), 0u);
        EXPECT_NE(bytes.substr(0, 15), "SQLite format 3");
        // ...so an open without the key fails and leaves the file as it was.
        EXPECT_THAT(ErrorOf([&] { TDBLogon::OpenDatabase(connection, "", "", false); }),
                    HasSubstr("file is not a database"));
        // The failed open left the file untouched.
        EXPECT_TRUE(ReadWholeFile(file) == bytes);
        // An empty name with the right key lets the trial find the scheme that created the file.
        TDBLogon::OpenDatabase(connection, "", Key, false);
        EXPECT_EQ(connection.GetOpenedCipher(), c.Expected);
        Logon.Logoff();
    }
    // A plain file reports no scheme.
    const std::string plain = Dir.File("plain.db");
    Logon.GetConnection()->SetDatabase(plain);
    // An empty key on a new file gives a plain, connected file that reports no scheme.
    TDBLogon::OpenDatabase(*Logon.GetConnection(), "", "", true);
    EXPECT_TRUE(Logon.IsConnected());
    EXPECT_EQ(Logon.GetConnection()->GetOpenedCipher(), "");
}

TEST_F(EncryptedFormats, SchemeGivenByTaskFileOrCommandLineSkipsTheTrial)
{
    const std::string file = Dir.File("v3.db");
    WriteForeignFile(file, {"sqlcipher3", "sqlcipher", 3});
    const std::string task = Dir.File("task.ilt");
    // Rewrites section "SourceDB" of the task file with the database, the saved password and the
    // given scheme, so LogonFromIni needs nothing else.
    const auto writeSection = [&](const std::string& algorithm) {
        TSqliteDBLogonOption option;
        option.Database = file;
        option.Password = Key;
        option.SavePassword = true;
        option.EncryptionAlgorithm = algorithm;
        option.SaveToIni(task, "SourceDB");
    };

    writeSection("SQLCipher3");
    ASSERT_TRUE(Logon.LogonFromIni(task, "SourceDB"));
    EXPECT_EQ(Logon.GetConnection()->GetOpenedCipher(), "sqlcipher3");
    // What the logon stores is the scheme that opened the file.
    TSqliteDBLogonOption stored;
    // LoadFromConnection takes the scheme that actually opened the file, in lower case, not the
    // spelling "SQLCipher3" stored in the task.
    stored.LoadFromConnection(*Logon.GetConnection());
    EXPECT_EQ(stored.EncryptionAlgorithm, "sqlcipher3");
    Logon.Logoff();

    writeSection("chacha20");
    EXPECT_THAT(ErrorOf([&] { Logon.LogonFromIni(task, "SourceDB"); }), HasSubstr("file is not a database"));
    writeSection("sqlcipher5");
    EXPECT_THAT(ErrorOf([&] { Logon.LogonFromIni(task, "SourceDB"); }),
                HasSubstr("The encryption algorithm \"sqlcipher5\" is not supported by this build"));
    writeSection("");
    // Saving an empty scheme over an existing section leaves the key with an empty value, so the
    // default "?" is not returned. A logon with it then falls back to the trial.
    EXPECT_EQ(TIniFile(task).ReadString("SourceDB", "EncryptionAlgorithm", "?"), "");
    EXPECT_TRUE(Logon.LogonFromIni(task, "SourceDB"));
    std::filesystem::remove(task);
    writeSection("");
    // In a fresh file an empty scheme writes no key at all.
    EXPECT_EQ(ReadWholeFile(task).find("EncryptionAlgorithm"), std::string::npos) << "no scheme, no key";

    // The command-line option acts like a stored name: the right scheme opens the file, and
    // "sqleet" does not.
    EXPECT_TRUE(Logon.LogonFromParams(
        {"database=" + file, "password=" + std::string(Key), "sqlite_encryption_algorithm=sqlcipher3"}));
    EXPECT_THAT(ErrorOf([&] {
                    Logon.LogonFromParams(
                        {"database=" + file, "password=" + std::string(Key), "sqlite_encryption_algorithm=sqleet"});
                }),
                HasSubstr("file is not a database"));
}
