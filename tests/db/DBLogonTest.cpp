/*
 * Tests TDBLogon, which opens a SQLite connection from an INI section written by
 * TSqliteDBLogonOption, from name=value parameters, or through a dialog object given with
 * SetLogonForm. The fixture creates one plain and one encrypted database file for every test, and
 * each test expects table t to hold 42. The failure cases check three things: the message starts
 * with the road that was used and the file name, nothing is left connected, and a missing file is
 * never created. Other tests cover the mapping of stored cipher names, the SSH tunnel on the INI
 * road, and that the password never reaches the log, a message or the saved ini.
 */
#include "LogonTestSupport.h"
#include "TestSshd.h"

#include "core/UDebugHelper.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonDialog.h"
#include "db/USSHConnection.h"
#include "db/USqliteDBLogonOption.h"
#include "platform/sqlite/UDbConnection.h"
#include "core/UIniFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Writes a logon section; password saved when not empty.
void WriteSection(const std::string& iniFile, const std::string& database, const std::string& password,
                  const std::string& section = "SourceDB")
{
    // SavePassword follows the password, so an empty password writes a section with no key, which
    // the no-key failure case relies on.
    TSqliteDBLogonOption option;
    option.Database = database;
    option.Password = password;
    option.SavePassword = !password.empty();
    // Checked after an INI logon through GetUseUnicode.
    option.UseUnicode = "True";
    option.SaveToIni(iniFile, section);
}

// The value in table t of the logon's database.
std::string ValueOfT(TDBLogon& logon)
{
    // Reads only the first column of the first row of t.
    TDbQuery query(logon.GetConnection());
    query.SetSql("select x from t");
    query.Open();
    return query.GetString(0);
}

class DBLogon : public ::testing::Test {
protected:
    // Logon takes ownership of the connection and the option; the fixture reaches both only
    // through Logon's getters.
    DBLogon() : Logon("SQLite", std::make_unique<TDbConnection>("SQLite"), std::make_unique<TSqliteDBLogonOption>())
    {
        CreateDatabaseFile(Plain());
        // The encrypted file can only be read with TopSecret-Key, which the wrong-key and no-key
        // cases rely on.
        CreateDatabaseFile(Encrypted(), "TopSecret-Key", "aes256cbc");
    }

    std::string Plain() const { return Dir.File("plain.db"); }
    std::string Encrypted() const { return Dir.File("encrypted.db"); }
    std::string Task() const { return Dir.File("task.ilt"); }

    TTempDir Dir;
    TDBLogon Logon;
};

// Counts the calls of the logon and connects when told to.
class TFakeLogonDialog : public TDBLogonDialog {
public:
    // The setters only record the pointers, so tests can compare them with the logon's own
    // objects.
    void SetSSHConnection(TSSHConnection* sshConnection) override { SSHConnection = sshConnection; }
    void SetDBLogonOption(TDBLogonOption* option) override { Option = option; }
    void SetConnection(TDbConnection* connection) override { Connection = connection; }
    void SetFormUseMode(TFormUseMode mode) override { Mode = mode; }
    // Acts in place of the user. With FileToOpen empty it returns without connecting, which
    // LogonWithDialog reports as a cancel. Otherwise it opens that file on the connection it was
    // given, without the create flag.
    void ShowDialog() override
    {
        ++Shown;
        if (!FileToOpen.empty()) {
            Connection->SetDatabase(FileToOpen);
            TDBLogon::OpenDatabase(*Connection, "", "", false);
        }
    }

    TSSHConnection* SSHConnection = nullptr;
    TDBLogonOption* Option = nullptr;
    TDbConnection* Connection = nullptr;
    // The default differs from Logon, so finding Logon afterwards proves the mode was set.
    TFormUseMode Mode = TFormUseMode::Test;
    int Shown = 0;
    std::string FileToOpen;
};
}

// Stored names match regardless of case and surrounding blanks, as "LEAES256" and " SQLCipher "
// show, and with or without the le prefix. An empty name and leDefault both mean no cipher.
TEST(DBLogonCipher, StoredAlgorithmNamesMapToThisBuildsCiphers)
{
    const struct {
        const char* Stored;
        const char* Cipher;
    } known[] = {
        {"", ""},
        {"leDefault", ""},
        {"leAES128", "aes128cbc"},
        {"LEAES256", "aes256cbc"},
        {"leRC4", "rc4"},
        {"chacha20", "chacha20"},
        {" SQLCipher ", "sqlcipher"},
        {"ascon128", "ascon128"},
    };
    for (const auto& c : known)
        EXPECT_EQ(TDBLogon::CipherOfAlgorithm(c.Stored), c.Cipher) << c.Stored;
    // Names with no cipher in this build throw, and the message quotes the stored name.
    for (const char* name : {"leTripleDES", "leBlowfish", "leAES192", "leCast128", "des"}) {
        EXPECT_THAT(ErrorOf([&] { TDBLogon::CipherOfAlgorithm(name); }),
                    StartsWith(std::string("The encryption algorithm \"") + name + "\" is not supported"));
    }
}

TEST_F(DBLogon, NewLogonIsClosedWithTheKindsDefaults)
{
    EXPECT_EQ(Logon.GetDBType(), "SQLite");
    EXPECT_FALSE(Logon.IsConnected());
    EXPECT_EQ(Logon.GetConnection()->GetProviderName(), "SQLite");
    EXPECT_EQ(Logon.GetConnection()->GetSpecificOption("Direct"), "True");
    ASSERT_NE(Logon.GetLogonOption(), nullptr);
    EXPECT_EQ(Logon.GetLogonOption()->GetDBType(), "SQLite");
    EXPECT_TRUE(Logon.GetSSHConnection()->ConfirmHostKey != nullptr);
    Logon.Logoff();  // never connected: nothing happens
    // ChangeDatabase on a logon that never connected does not set the connection's database name.
    Logon.ChangeDatabase("other.db");
    EXPECT_EQ(Logon.GetConnection()->GetDatabase(), "");
}

TEST_F(DBLogon, LogsOnFromIniToPlainAndEncryptedFiles)
{
    const struct {
        std::string Database;
        std::string Password;
    } cases[] = {{Plain(), ""}, {Encrypted(), "TopSecret-Key"}};
    // The same logon is reused, so the second case logs on over the first. The password read back
    // shows the option was loaded from the section.
    for (const auto& c : cases) {
        WriteSection(Task(), c.Database, c.Password);
        EXPECT_TRUE(Logon.LogonFromIni(Task(), "SourceDB")) << c.Database;
        EXPECT_EQ(ValueOfT(Logon), "42");
        EXPECT_EQ(Logon.GetConnection()->GetDatabase(), c.Database);
        EXPECT_TRUE(Logon.GetConnection()->GetUseUnicode());
        EXPECT_EQ(Logon.GetLogonOption()->Password, c.Password);
    }
    Logon.Logoff();
    EXPECT_FALSE(Logon.IsConnected());
}

TEST_F(DBLogon, LogsOnFromParameters)
{
    // Both the bare and the sqlite_-prefixed parameter names are accepted.
    EXPECT_TRUE(Logon.LogonFromParams({"database=" + Plain()}));
    EXPECT_EQ(ValueOfT(Logon), "42");
    // A second logon replaces the first.
    EXPECT_TRUE(Logon.LogonFromParams({"sqlite_database=" + Encrypted(), "sqlite_password=TopSecret-Key"}));
    EXPECT_EQ(Logon.GetConnection()->GetDatabase(), Encrypted());
    EXPECT_EQ(ValueOfT(Logon), "42");
}

TEST_F(DBLogon, IniRoadFailuresNameTheFileAndCreateNothing)
{
    const std::string missing = Dir.File("missing.db");
    // A folder used as the ini file makes the section unreadable.
    const std::string unreadable = Dir.Path();
    const std::string badHex = Dir.File("bad.ilt");
    // A password marked as encrypted that is not hex makes reading the section fail before any
    // database name is known.
    WriteWholeFile(badHex, "[SourceDB]\nSavePassword=1\nPasswordEncrypted=1\nPassword=NOTHEX\nDatabase=x.db\n");
    const struct {
        std::string Database;  // written to the section when not empty
        std::string Password;
        std::string IniFile;
        std::string Expected;  // the start of the message
        std::string Contains;
    } cases[] = {
        {Encrypted(), "wrong", Task(), "Can not via ini login database " + Encrypted() + ". data-access: ",
         "wrong key"},
        {Encrypted(), "", Task(), "Can not via ini login database " + Encrypted() + ". data-access: ", "without its key"},
        {missing, "", Task(), "Can not via ini login database " + missing + ". data-access: ", "does not exist"},
        {"", "", Dir.File("no-task.ilt"),
         "Can not via ini login database. The section SourceDB of " + Dir.File("no-task.ilt") + " names no database.",
         ""},
        {"", "", unreadable, "Can not via ini login database. Can not read section SourceDB of " + unreadable + ": ",
         unreadable},
        {"", "", badHex, "Can not via ini login database. Can not read section SourceDB of " + badHex + ": ",
         "Error: not a Hex String"},
    };
    for (const auto& c : cases) {
        if (!c.Database.empty())
            WriteSection(c.IniFile, c.Database, c.Password);
        const std::string message = ErrorOf([&] { Logon.LogonFromIni(c.IniFile, "SourceDB"); });
        EXPECT_THAT(message, StartsWith(c.Expected));
        EXPECT_THAT(message, HasSubstr(c.Contains));
        EXPECT_FALSE(Logon.IsConnected());
    }
    // None of the failed opens created the missing file.
    EXPECT_FALSE(Exists(missing));
}

TEST_F(DBLogon, CmdRoadFailuresNameTheFileAndCreateNothing)
{
    const std::string missing = Dir.File("missing.db");
    const struct {
        TStringList Params;
        std::string Expected;
        std::string Contains;
    } cases[] = {
        {{"database=" + Encrypted(), "password=wrong"}, "Can not via cmd login database " + Encrypted() + ". ",
         "wrong key"},
        {{"database=" + missing}, "Can not via cmd login database " + missing + ". ", "does not exist"},
        {{}, "Can not via cmd login database . ", "no database file name"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { Logon.LogonFromParams(c.Params); });
        EXPECT_THAT(message, StartsWith(c.Expected));
        EXPECT_THAT(message, HasSubstr(c.Contains));
        EXPECT_FALSE(Logon.IsConnected());
    }
    EXPECT_FALSE(Exists(missing));
}

TEST_F(DBLogon, StoredAlgorithmThisBuildCannotOpenIsNamed)
{
    WriteSection(Task(), Encrypted(), "TopSecret-Key");
    TIniFile ini(Task());
    // The algorithm entry is overwritten with a name this build rejects. The error names it before
    // any open is tried.
    ini.WriteString("SourceDB", "EncryptionAlgorithm", "leBlowfish");
    ini.UpdateFile();
    EXPECT_THAT(ErrorOf([&] { Logon.LogonFromIni(Task(), "SourceDB"); }),
                StartsWith("Can not via ini login database " + Encrypted() +
                           ". The encryption algorithm \"leBlowfish\" is not supported by this build"));
    // The same section with leAES256 maps to aes256cbc, both as the connection option and as the
    // cipher actually used to open the file.
    ini.WriteString("SourceDB", "EncryptionAlgorithm", "leAES256");
    ini.UpdateFile();
    EXPECT_TRUE(Logon.LogonFromIni(Task(), "SourceDB"));
    EXPECT_EQ(Logon.GetConnection()->GetSpecificOption("EncryptionAlgorithm"), "aes256cbc");
    EXPECT_EQ(Logon.GetConnection()->GetOpenedCipher(), "aes256cbc");
}

TEST_F(DBLogon, OpenDatabaseCreatesOnlyWhenAsked)
{
    TDbConnection& connection = *Logon.GetConnection();
    const std::string created = Dir.File("created.db");
    connection.SetDatabase(created);
    // Without the create flag an absent file is an error and is not made, even when a key is
    // given.
    EXPECT_THROW(TDBLogon::OpenDatabase(connection, "", "new-key", false), std::runtime_error);
    EXPECT_FALSE(Exists(created));

    TDBLogon::OpenDatabase(connection, "", "new-key", true);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_TRUE(Exists(created));
    TDbScript script(&connection);
    script.SetSql("create table t(x)");
    script.Execute();
    // Reopened with the key it was made with; without it the check read fails.
    TDBLogon::OpenDatabase(connection, "", "new-key", false);
    // After this failed open the connection is left closed.
    EXPECT_THROW(TDBLogon::OpenDatabase(connection, "", "", false), std::runtime_error);
    EXPECT_FALSE(connection.IsConnected());

    // The key given is the only one: an empty key makes a plain file even
    // when the connection still holds the password of an earlier logon.
    const std::string plain = Dir.File("plain.db");
    connection.SetDatabase(plain);
    // The stale password shows that OpenDatabase uses only its key argument. The new file has the
    // standard plain SQLite header, and the connection's password is cleared.
    connection.SetPassword("earlier password");
    TDBLogon::OpenDatabase(connection, "", "", true);
    connection.Disconnect();
    EXPECT_EQ(ReadWholeFile(plain).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(connection.GetPassword(), "");

    // Creation stays a choice of one call.
    const std::string other = Dir.File("other.db");
    // The parameter road never passes the create flag, so an unknown file name fails.
    EXPECT_THROW(Logon.LogonFromParams({"database=" + other}), std::runtime_error);
    EXPECT_FALSE(Exists(other));
}

TEST_F(DBLogon, ParameterRoadNeverOpensATunnel)
{
    // UseSSH together with a port nobody listens on would fail if a tunnel were tried. Success and
    // an empty server show the parameter road ignores both.
    Logon.GetLogonOption()->UseSSH = true;
    TSSHConnectionOption& ssh = Logon.GetLogonOption()->GetSSHOption();
    ssh.SSHHost = "127.0.0.1";
    ssh.SSHPort = FreeLoopbackPort();
    EXPECT_TRUE(Logon.LogonFromParams({"database=" + Plain()}));
    EXPECT_FALSE(Logon.GetSSHConnection()->IsConnected());
    EXPECT_EQ(Logon.GetConnection()->GetServer(), "");
}

TEST_F(DBLogon, IniRoadTunnelFailureStopsBeforeTheConnect)
{
    TSqliteDBLogonOption option;
    option.Database = Plain();
    option.UseSSH = true;
    option.GetSSHOption().SSHHost = "127.0.0.1";
    option.GetSSHOption().SSHPort = FreeLoopbackPort();  // nobody listens
    option.SaveToIni(Task(), "SourceDB");
    const std::string message = ErrorOf([&] { Logon.LogonFromIni(Task(), "SourceDB"); });
    const std::string expected = "Can not via ini login database " + Plain() + ". At SSH connect: ";
    EXPECT_THAT(message, StartsWith(expected));
    // The text of the tunnel's own failure follows the prefix, hence the size check.
    EXPECT_GT(message.size(), expected.size());
    EXPECT_FALSE(Logon.IsConnected());
}

TEST_F(DBLogon, NoPasswordReachesTheLogOrAMessage)
{
    TDebugHelper::ClearLog();
    std::string messages;
    // A key given for the plain file and a near-miss key for the encrypted file both fail. A later
    // INI logon with a saved password succeeds. Even so, TopSecret must appear nowhere, not even
    // in the saved ini in clear text.
    messages += ErrorOf([&] { Logon.LogonFromParams({"database=" + Plain(), "password=TopSecret-Key"}); });
    messages += ErrorOf([&] { Logon.LogonFromParams({"database=" + Encrypted(), "password=TopSecret-Kez"}); });
    WriteSection(Task(), Encrypted(), "TopSecret-Key");
    EXPECT_TRUE(Logon.LogonFromIni(Task(), "SourceDB"));
    EXPECT_THAT(TDebugHelper::GetLog(), Not(HasSubstr("TopSecret")));
    EXPECT_THAT(messages, Not(HasSubstr("TopSecret")));
    EXPECT_THAT(ReadWholeFile(Task()), Not(HasSubstr("TopSecret")));
}

TEST_F(DBLogon, DialogRoadShowsTheKindsDialog)
{
    // A logon built without an option object has no dialog, and LogonWithDialog returns false
    // without throwing.
    TDBLogon withoutDialog("MySQL", std::make_unique<TDbConnection>("MySQL"), nullptr);
    EXPECT_FALSE(withoutDialog.LogonWithDialog());  // a kind without a dialog: nothing to show, nothing raised

    auto owned = std::make_unique<TFakeLogonDialog>();
    TFakeLogonDialog* dialog = owned.get();
    // SetLogonForm hands the dialog the SSH connection and the option at once. The connection and
    // the mode follow only when the dialog is shown.
    Logon.SetLogonForm(std::move(owned));
    EXPECT_EQ(dialog->SSHConnection, Logon.GetSSHConnection());
    EXPECT_EQ(dialog->Option, Logon.GetLogonOption());

    // The first show opens nothing and counts as a cancel. The second opens Plain, so Shown ends
    // at 2 and the logon still holds the same dialog.
    EXPECT_FALSE(Logon.LogonWithDialog());  // cancelled
    EXPECT_EQ(dialog->Connection, Logon.GetConnection());
    EXPECT_EQ(dialog->Mode, TFormUseMode::Logon);
    dialog->FileToOpen = Plain();
    EXPECT_TRUE(Logon.LogonWithDialog());
    EXPECT_EQ(dialog->Shown, 2);
    EXPECT_EQ(Logon.GetLogonForm(), dialog);
}

// The INI road through a real tunnel: the connection points at the tunnel's
// local end and the database opens.
TEST_F(DBLogon, IniRoadStartsTheTunnel)
{
    // Skipped where no test SSH server can be run.
    SKIP_WITHOUT_SSHD();
    TTestSshd sshd;
    sshd.Start();
    TSqliteDBLogonOption option;
    option.Database = Plain();
    option.UseSSH = true;
    option.GetSSHOption().SSHHost = "127.0.0.1";
    option.GetSSHOption().SSHPort = sshd.Port();
    option.GetSSHOption().SSHUserName = sshd.UserName();
    option.SaveToIni(Task(), "SourceDB");

    // Authentication is set on the logon's tunnel object, not in the section. A ConfirmHostKey
    // that accepts any key lets the first connect go ahead without asking.
    TSSHConnection& tunnel = *Logon.GetSSHConnection();
    tunnel.Authentication = "PublicKey";
    tunnel.PrivateKeyFile = sshd.UserKeyFile();
    tunnel.KeyStoragePath = Dir.Path();
    tunnel.LocalPort = FreeLoopbackPort();
    tunnel.ConfirmHostKey = [](const std::string&) { return true; };
    EXPECT_TRUE(Logon.LogonFromIni(Task(), "SourceDB"));
    EXPECT_TRUE(tunnel.IsConnected());
    // The connection points at the tunnel's local end: the loopback address and LocalPort.
    EXPECT_EQ(Logon.GetConnection()->GetServer(), "127.0.0.1");
    EXPECT_EQ(Logon.GetConnection()->GetPort(), tunnel.LocalPort);
    EXPECT_EQ(ValueOfT(Logon), "42");
    // LoadFromLogon reads the state back from the live connection and tunnel, and finds SSH in
    // use.
    Logon.GetLogonOption()->LoadFromLogon(*Logon.GetConnection(), tunnel);
    EXPECT_TRUE(Logon.GetLogonOption()->UseSSH);

    // Logoff closes the tunnel as well as the connection.
    Logon.Logoff();
    EXPECT_FALSE(tunnel.IsConnected());
    EXPECT_FALSE(Logon.IsConnected());
}
