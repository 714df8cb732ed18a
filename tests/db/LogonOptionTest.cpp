/*
 * Tests for TSqliteDBLogonOption, which moves the SQLite logon settings and the nested SSH tunnel
 * settings between INI sections, parameter lists, command lines and live connection and tunnel
 * objects. Each file test works in a fresh TTempDir and checks either the exact text written or
 * what a new option reads back. ErrorOf captures the message of a raised error. EncryptPassword
 * builds the expected enciphered SSH password, so no ciphertext for it is hard-coded.
 */
#include "LogonTestSupport.h"

#include "core/UNameValueList.h"
#include "db/UPasswordCipher.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "db/USqliteDBLogonOption.h"
#include "core/UIniFile.h"

#include <gtest/gtest.h>

// SaveToIni adds a new section after the text already in the file and keeps the comment and the
// other section unchanged. Keys are written in a fixed order, with DBType placed between the
// general keys and the SSH keys.
TEST(SqliteLogonOption, SectionIsWrittenInKeyOrderAndReadBack)
{
    TTempDir dir;
    const std::string file = dir.File("task.ilt");
    // The comment line and the [Import] section must survive the save; the expected text shows one
    // blank line added before the new section.
    WriteWholeFile(file, "; kept\n[Import]\nFolder=/in\n");

    TSqliteDBLogonOption option;
    option.Password = "secret";
    option.SavePassword = true;
    option.UseUnicode = "True";
    option.UseSSH = true;
    TSSHConnectionOption& ssh = option.GetSSHOption();
    ssh.SSHHost = "ssh.example";
    ssh.SSHPort = 2222;
    ssh.SSHUserName = "me";
    ssh.SSHSavePassword = true;
    ssh.SSHPassword = "ssh-secret";
    option.Database = "/data/a.db";
    option.EncryptionAlgorithm = "sqlcipher";
    option.SaveToIni(file, "SourceDB");

    // Both passwords are written enciphered, each flagged by its own Encrypted key. The UseUnicode
    // text "True" is written as 1.
    EXPECT_EQ(ReadWholeFile(file), "; kept\n[Import]\nFolder=/in\n\n"
                                   "[SourceDB]\n"
                                   "SavePassword=1\nPasswordEncrypted=1\nPassword=AD4A1A5A5860E1B1\n"
                                   "UseUnicode=1\nUseSSH=1\nDBType=SQLite\n"
                                   "SSHHost=ssh.example\nSSHPort=2222\nSSHUserName=me\nSSHSavePassword=1\n"
                                   "SSHPasswordEncrypted=1\nSSHPassword=" +
                                       EncryptPassword("ssh-secret") +
                                       "\nDatabase=/data/a.db\nEncryptionAlgorithm=sqlcipher\n");
    // FileMode keeps only the permission bits, so 0600 means the file is readable and writable by
    // its owner alone.
    EXPECT_EQ(FileMode(file), 0600u);

    TSqliteDBLogonOption read;
    // The lowercase name still finds the [SourceDB] section, so section lookup ignores case.
    read.LoadFromIni(file, "sourcedb");
    EXPECT_EQ(read.Password, "secret");
    EXPECT_TRUE(read.SavePassword);
    // PasswordEncrypted is taken from the file's flag on load.
    EXPECT_TRUE(read.PasswordEncrypted);
    EXPECT_EQ(read.UseUnicode, "True");
    EXPECT_TRUE(read.UseSSH);
    EXPECT_EQ(read.GetSSHOption().SSHHost, "ssh.example");
    EXPECT_EQ(read.GetSSHOption().SSHPort, 2222);
    EXPECT_EQ(read.GetSSHOption().SSHUserName, "me");
    EXPECT_TRUE(read.GetSSHOption().SSHSavePassword);
    EXPECT_EQ(read.GetSSHOption().SSHPassword, "ssh-secret");
    EXPECT_EQ(read.Database, "/data/a.db");
    EXPECT_EQ(read.EncryptionAlgorithm, "sqlcipher");
}

// Nothing secret reaches the file unless its save flag asks for it.
TEST(SqliteLogonOption, PasswordsAreWrittenOnlyWhenTheirSaveFlagIsSet)
{
    TTempDir dir;
    const std::string file = dir.File("logon.ini");
    // SavePassword and SSHSavePassword keep their defaults here, which the reads below show are
    // false.
    TSqliteDBLogonOption option;
    option.Password = "secret";
    option.UseUnicode = "yes";  // not a Boolean: written as false
    option.UseSSH = true;
    option.GetSSHOption().SSHPassword = "ssh-secret";
    option.Database = "/data/a.db";
    option.SaveToIni(file, "Sqlite");

    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Sqlite", "SavePassword"), "0");
    EXPECT_EQ(ini.ReadString("Sqlite", "PasswordEncrypted"), "0");
    // The "?" default tells a missing key from an empty one: getting "" back means the Password
    // key is written with an empty value.
    EXPECT_EQ(ini.ReadString("Sqlite", "Password", "?"), "");
    EXPECT_EQ(ini.ReadString("Sqlite", "UseUnicode"), "0");
    EXPECT_EQ(ini.ReadString("Sqlite", "SSHSavePassword"), "0");
    EXPECT_EQ(ini.ReadString("Sqlite", "SSHPassword", "?"), "");

    TSqliteDBLogonOption read;
    // This stale value must be cleared, so a load never keeps a password that the section does not
    // store.
    read.Password = "left over";
    read.LoadFromIni(file, "Sqlite");
    EXPECT_EQ(read.Password, "");
    EXPECT_EQ(read.GetSSHOption().SSHPassword, "");
    EXPECT_EQ(read.Database, "/data/a.db");
}

// When the save flag is off but the section already holds an SSH password, saving keeps that
// password and stores it enciphered. This holds whether the password was enciphered or stored as
// clear text.
TEST(SqliteLogonOption, SavingKeepsTheSSHPasswordTheSectionHolds)
{
    TTempDir dir;
    const std::string file = dir.File("task.ilt");
    const struct {
        const char* What;
        std::string Lines;
    } cases[] = {
        {"enciphered, save flag off", "SSHPasswordEncrypted=1\nSSHPassword=" + EncryptPassword("ssh-secret") + "\n"},
        {"clear text, no flags", "SSHPassword=ssh-secret\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteWholeFile(file, "[SourceDB]\nUseSSH=1\nSSHHost=h\nSSHUserName=u\n" + c.Lines + "Database=/a.db\n");
        // The second round loads what the first round saved, so the rewritten form must read back
        // the same and stay stable.
        for (int round = 0; round < 2; ++round) {
            TSqliteDBLogonOption option;
            option.LoadFromIni(file, "SourceDB");
            EXPECT_EQ(option.GetSSHOption().SSHPassword, "ssh-secret");
            // The flag stays false after loading even though a password is present.
            EXPECT_FALSE(option.GetSSHOption().SSHSavePassword);
            option.SaveToIni(file, "SourceDB");
        }
        // The clear-text case must also be enciphered after saving.
        EXPECT_EQ(ReadWholeFile(file).find("ssh-secret"), std::string::npos) << "never stored in clear text";
        TSqliteDBLogonOption read;
        read.LoadFromIni(file, "SourceDB");
        EXPECT_EQ(read.GetSSHOption().SSHPassword, "ssh-secret");
    }

    // With the flag set the new password replaces the stored one.
    TSqliteDBLogonOption option;
    // Loads the section left by the last loop case, which holds the enciphered password with the
    // flag off.
    option.LoadFromIni(file, "SourceDB");
    option.GetSSHOption().SSHPassword = "new-secret";
    option.GetSSHOption().SSHSavePassword = true;
    option.SaveToIni(file, "SourceDB");
    TSqliteDBLogonOption read;
    read.LoadFromIni(file, "SourceDB");
    EXPECT_EQ(read.GetSSHOption().SSHPassword, "new-secret");
    EXPECT_TRUE(read.GetSSHOption().SSHSavePassword);
}

TEST(SqliteLogonOption, HandWrittenSectionsReadAsTheFormatSays)
{
    TTempDir dir;
    const std::string file = dir.File("hand.ini");
    WriteWholeFile(file,
                   "[NoSave]\nSavePassword=0\nPasswordEncrypted=1\nPassword=AD4A1A5A5860E1B1\nUseUnicode=True\n"
                   "UseSSH=0\nSSHHost=ignored\nDatabase=/a.db\n"
                   "[Clear]\nSavePassword=1\nPasswordEncrypted=0\nPassword=plain\nUseUnicode=1\nUseSSH=1\n"
                   "SSHHost=h\nSSHSavePassword=0\nSSHPasswordEncrypted=1\nSSHPassword=" +
                       EncryptPassword("ssh-secret") +
                       "\n"
                       "[BadHex]\nSavePassword=1\nPasswordEncrypted=1\nPassword=XYZ0\n");

    // NoSave: with SavePassword=0 the stored password is ignored and PasswordEncrypted reads
    // false, even though the file says 1.
    TSqliteDBLogonOption option;
    option.LoadFromIni(file, "NoSave");
    EXPECT_EQ(option.Password, "");
    EXPECT_FALSE(option.PasswordEncrypted);
    EXPECT_EQ(option.UseUnicode, "False");  // only a value beginning with 1 is true
    EXPECT_FALSE(option.UseSSH);
    EXPECT_EQ(option.GetSSHOption().SSHHost, "");  // SSH keys are read only with UseSSH
    EXPECT_EQ(option.Database, "/a.db");

    // The same object is reloaded, and every field read comes from the new section.
    option.LoadFromIni(file, "Clear");
    EXPECT_EQ(option.Password, "plain");
    EXPECT_EQ(option.UseUnicode, "True");
    EXPECT_EQ(option.GetSSHOption().SSHHost, "h");
    // No SSHPort key is present, so the port falls back to 22.
    EXPECT_EQ(option.GetSSHOption().SSHPort, 22);
    EXPECT_EQ(option.GetSSHOption().SSHPassword, "ssh-secret");  // files of older versions keep working

    // With PasswordEncrypted=1, the value XYZ0 is parsed as hex and fails; the error surfaces from
    // LoadFromIni.
    EXPECT_EQ(ErrorOf([&] { option.LoadFromIni(file, "BadHex"); }), "Error: not a Hex String");

    TSqliteDBLogonOption missing;
    // A file that does not exist raises no error and leaves every field at its default.
    missing.LoadFromIni(dir.File("no-such.ini"), "Sqlite");
    EXPECT_EQ(missing.Database, "");
    EXPECT_FALSE(missing.SavePassword);
    EXPECT_EQ(missing.UseUnicode, "False");
}

TEST(SqliteLogonOption, UnreadableFileRaisesNamingIt)
{
    TTempDir dir;
    TSqliteDBLogonOption option;
    const std::string folder = dir.Path();  // a folder is no readable file
    // The error message must contain the path that could not be read.
    EXPECT_NE(ErrorOf([&] { option.LoadFromIni(folder, "Sqlite"); }).find(folder), std::string::npos);
}

// LoadFromParams matches key names without regard to case and trims spaces and tabs from values. A
// non-empty sqlite_ key wins; an empty one falls back to the plain name, as in the third case. The
// plain password key is used only when present, so the fourth case gets "". sqlite_unicode=TRUE
// becomes "true", and a missing key gives "False".
TEST(SqliteLogonOption, ParametersWithFallbackNames)
{
    const struct {
        TStringList Params;
        const char* Database;
        const char* Password;
        const char* UseUnicode;
    } cases[] = {
        {{"sqlite_database= /a.db ", "sqlite_password=\tpw ", "sqlite_unicode=TRUE"}, "/a.db", "pw", "true"},
        {{"database=/b.db", "password=pw2"}, "/b.db", "pw2", "False"},
        {{"SQLITE_DATABASE=", "Database=/c.db", "sqlite_password=", "PASSWORD=pw3"}, "/c.db", "pw3", "False"},
        {{"sqlite_database=/d.db", "database=/other.db"}, "/d.db", "", "False"},
        {{}, "", "", "False"},
    };
    for (const auto& c : cases) {
        TSqliteDBLogonOption option;
        // Preset so the test can check that LoadFromParams leaves fields it does not read
        // unchanged.
        option.SavePassword = true;
        option.UseSSH = true;
        option.LoadFromParams(c.Params);
        EXPECT_EQ(option.Database, c.Database);
        EXPECT_EQ(option.Password, c.Password);
        EXPECT_EQ(option.UseUnicode, c.UseUnicode);
        EXPECT_TRUE(option.SavePassword);  // untouched
        EXPECT_TRUE(option.UseSSH);
    }
}

TEST(SqliteLogonOption, ValidationDescriptionAndCommandLine)
{
    TTempDir dir;
    TSqliteDBLogonOption option;
    // An empty Database fails first with the choose-file text; a path that does not exist fails
    // with a message naming it.
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorText, "Please choose Sqlite file.");
    option.Database = dir.File("missing.db");
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorText, "File " + dir.File("missing.db") + " not exists.");
    CreateDatabaseFile(dir.File("a.db"));
    option.Database = dir.File("a.db");
    EXPECT_TRUE(option.Validate());

    option.Password = "pw";
    option.UseUnicode = "True";
    EXPECT_EQ(option.GetTypeName(), "SQLite");
    // UseSSH is shown as 0 when false and -1 when true.
    EXPECT_EQ(option.GetDescription(), "DBType: SQLite, UseSSH: 0, UseUnicode: True");
    option.UseSSH = true;
    EXPECT_EQ(option.GetDescription(), "DBType: SQLite, UseSSH: -1, UseUnicode: True");
    // Each parameter starts with a space and has its value in double quotes, using the sqlite_
    // names that LoadFromParams also reads.
    EXPECT_EQ(option.GetCmdLineParams(),
              " sqlite_database=\"" + dir.File("a.db") + "\" sqlite_password=\"pw\" sqlite_unicode=\"True\"");
}

TEST(SqliteLogonOption, CopiesToAndFromTheLogon)
{
    TSqliteDBLogonOption option;
    TDbConnection connection("SQLite");
    option.SetConnectionDefaults(connection);
    // The defaults are written as name=value specific options on the connection.
    EXPECT_EQ(connection.SpecificOptions(), (TStringList{"Direct=True", "NativeDate=False", "LockingMode=lmNormal"}));

    TSSHConnection tunnel;
    option.Database = "/a.db";
    option.Password = "pw";
    option.UseUnicode = "True";
    option.GetSSHOption().SSHHost = "h";
    option.GetSSHOption().SSHPort = 2200;
    option.GetSSHOption().SSHUserName = "u";
    option.GetSSHOption().SSHPassword = "sp";
    option.ApplyToLogon(connection, tunnel);  // SSH settings go over even without UseSSH
    EXPECT_EQ(connection.GetDatabase(), "/a.db");
    EXPECT_EQ(connection.GetPassword(), "pw");
    EXPECT_TRUE(connection.GetUseUnicode());
    EXPECT_EQ(tunnel.HostName, "h");
    EXPECT_EQ(tunnel.Port, 2200);
    EXPECT_EQ(tunnel.UserName, "u");
    EXPECT_EQ(tunnel.Password, "sp");
    EXPECT_FALSE(tunnel.IsConnected());

    TSqliteDBLogonOption loaded;
    loaded.UseSSH = true;
    // LoadFromLogon takes UseSSH from the tunnel's connection state, so the preset true becomes
    // false here, while the SSH fields are still copied back.
    loaded.LoadFromLogon(connection, tunnel);
    EXPECT_FALSE(loaded.UseSSH);  // the tunnel does not run
    EXPECT_EQ(loaded.Database, "/a.db");
    EXPECT_EQ(loaded.Password, "pw");
    EXPECT_EQ(loaded.UseUnicode, "True");
    EXPECT_EQ(loaded.GetSSHOption().SSHHost, "h");
    EXPECT_EQ(loaded.GetSSHOption().SSHPassword, "sp");
    // For this option the connection description is just the database path.
    EXPECT_EQ(loaded.GetConnectionDescription(connection), "/a.db");
}
