/*
 * Implements the logon. The constructor checks the owned connection and configures it, the tunnel
 * and the options. The dialog road hands the connection to a lazily created dialog. The INI and
 * parameter roads load the options and apply them to the connection and tunnel, then finish in
 * ConnectAndFinish, which opens through OpenDatabase and calls AfterLogon. OpenDatabase resolves
 * the stored algorithm name through CipherOfAlgorithm before it touches the connection.
 */
#include "db/UDBLogon.h"

#include "db/UDBLogonDialog.h"
#include "db/UDBLogonOption.h"
#include "db/USSHConnection.h"
#include "db/USSHHostKeyDlg.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbError.h"

#include <stdexcept>

TDBLogon::TDBLogon(const std::string& dbType, std::unique_ptr<TDbConnection> connection,
                   std::unique_ptr<TDBLogonOption> logonOption, TLogonFormCreator logonFormCreator)
    : DBType(dbType), Connection(std::move(connection)), SSHConnection(std::make_unique<TSSHConnection>()),
      LogonOption(std::move(logonOption)), LogonFormCreator(std::move(logonFormCreator))
{
    // Every other method dereferences Connection without a check, so a null one is refused here.
    if (!Connection)
        throw std::runtime_error("A logon needs a connection.");
    SSHConnection->ConfirmHostKey = AskSSHHostKeyTrust;
    if (LogonOption)
        LogonOption->SetConnectionDefaults(*Connection);
}

TDBLogon::~TDBLogon() = default;

TDBLogonOption& TDBLogon::RequireLogonOption() const
{
    if (!LogonOption)
        throw std::runtime_error("There are no logon options for the database kind " + QuotedForMessage(DBType) +
                                 ".");
    return *LogonOption;
}

TDBLogonDialog* TDBLogon::GetLogonForm()
{
    // A creator that returns null leaves the form empty, and the creator is called again on the
    // next request.
    if (!LogonForm && LogonFormCreator)
        SetLogonForm(LogonFormCreator());
    return LogonForm.get();
}

void TDBLogon::SetLogonForm(std::unique_ptr<TDBLogonDialog> form)
{
    LogonForm = std::move(form);
    // The tunnel and options go to every dialog that is set, whether it was created here or passed
    // in; the options pointer is null for a kind without them.
    if (LogonForm) {
        LogonForm->SetSSHConnection(SSHConnection.get());
        LogonForm->SetDBLogonOption(LogonOption.get());
    }
}

bool TDBLogon::LogonWithDialog()
{
    if (TDBLogonDialog* form = GetLogonForm()) {
        form->SetConnection(Connection.get());
        form->SetFormUseMode(TFormUseMode::Logon);
        form->ShowDialog();
    }
    // Read after the dialog closes, or at once when there is no dialog, so a kind without a dialog
    // reports the connection's state as it already was.
    const bool connected = Connection->IsConnected();
    if (LogonOption)
        LogonOption->AfterLogon(*Connection);
    return connected;
}

bool TDBLogon::LogonFromIni(const std::string& iniFile, const std::string& section)
{
    TDBLogonOption& option = RequireLogonOption();
    // Built only from the file and section names, so the messages below carry no option values.
    const std::string where = "section " + section + " of " + iniFile;
    try {
        option.LoadFromIni(iniFile, section);
    } catch (const std::exception& e) {
        throw std::runtime_error("Can not via ini login database. Can not read " + where + ": " + e.what());
    }
    option.ApplyToLogon(*Connection, *SSHConnection);
    // Checked after ApplyToLogon because the database name comes from the section; an empty name
    // stops the logon before any tunnel starts.
    if (Connection->GetDatabase().empty())
        throw std::runtime_error("Can not via ini login database. The " + where + " names no database.");
    if (option.UseSSH) {
        try {
            StartSSHTunnel(*Connection, *SSHConnection);
        } catch (const std::exception& e) {
            throw std::runtime_error("Can not via ini login database " + Connection->GetDatabase() +
                                     ". At SSH connect: " + e.what());
        }
    }
    return ConnectAndFinish("Can not via ini login database ");
}

bool TDBLogon::LogonFromParams(const TStringList& params)
{
    TDBLogonOption& option = RequireLogonOption();
    option.LoadFromParams(params);
    option.ApplyToLogon(*Connection, *SSHConnection);
    return ConnectAndFinish("Can not via cmd login database ");
}

bool TDBLogon::ConnectAndFinish(const std::string& failurePrefix)
{
    try {
        // The algorithm and password are what ApplyToLogon set. With create false, a missing file
        // fails instead of being made.
        OpenDatabase(*Connection, Connection->GetSpecificOption("EncryptionAlgorithm"), Connection->GetPassword(),
                     false);
    } catch (const std::exception& e) {
        throw std::runtime_error(failurePrefix + Connection->GetDatabase() + ". " + e.what());
    }
    const bool connected = Connection->IsConnected();
    // LogonOption is dereferenced unchecked; both callers reach here only after RequireLogonOption
    // has succeeded.
    LogonOption->AfterLogon(*Connection);
    return connected;
}

void TDBLogon::Logoff()
{
    // The connection is closed before the tunnel it may run through, because StartSSHTunnel points
    // the connection at the tunnel's local port.
    Connection->Disconnect();
    SSHConnection->Stop();
}

bool TDBLogon::IsConnected() const
{
    return Connection->IsConnected();
}

void TDBLogon::ChangeDatabase(const std::string& name)
{
    // Other providers ignore the call.
    if (Connection->GetProviderName() == "MySQL")
        Connection->SetDatabase(name);
}

void TDBLogon::StartSSHTunnel(TDbConnection& connection, TSSHConnection& sshConnection)
{
    sshConnection.DestPort = connection.GetPort();
    sshConnection.Start();
    connection.SetServer("127.0.0.1");
    connection.SetPort(sshConnection.LocalPort);
}

std::string TDBLogon::CipherOfAlgorithm(const std::string& algorithm)
{
    static const struct {
        const char* Stored;
        const char* Cipher;
    } names[] = {
        {"", ""}, {"leDefault", ""}, {"leAES128", "aes128cbc"}, {"leAES256", "aes256cbc"}, {"leRC4", "rc4"},
    };
    // The fixed table is checked first: " leAES256 " trims to leAES256 and gives aes256cbc, and
    // empty or leDefault give the empty text. Otherwise a build scheme name matches in any letter
    // case and is returned as the build spells it; the names are collected along the way for the
    // error text.
    const std::string name = TrimText(algorithm);
    for (const auto& entry : names)
        if (SameText(name, entry.Stored))
            return entry.Cipher;
    std::string supported;
    for (const std::string& cipher : TDbConnection::CipherNames()) {
        if (SameText(name, cipher))
            return cipher;
        supported += (supported.empty() ? "" : ", ") + cipher;
    }
    throw std::runtime_error("The encryption algorithm " + QuotedForMessage(name) +
                             " is not supported by this build (supported: " + supported + ").");
}

void TDBLogon::OpenDatabase(TDbConnection& connection, const std::string& algorithm, const std::string& key,
                            bool create)
{
    // Resolved first, so an unsupported name raises while the connection is still open and
    // untouched.
    const std::string cipher = CipherOfAlgorithm(algorithm);
    connection.Disconnect();
    connection.SetSpecificOption("EncryptionAlgorithm", cipher);
    // The key given is the only one: an empty key must not fall back on a
    // password the connection kept from an earlier logon.
    connection.SetPassword(key);
    connection.SetSpecificOption("EncryptionKey", key);
    connection.SetSpecificOption("ForceCreateDatabase", create ? "True" : "False");
    connection.Connect();
}
