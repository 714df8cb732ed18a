#pragma once
// The program's one logon to a database of one kind. It owns the connection
// that every query, script and metadata call uses, the SSH tunnel, the logon
// dialog and the logon options, and offers three roads to a connected
// database: the dialog (window mode), a section of an INI file (a task
// file's "SourceDB" on the command line) and command-line parameters.
//
// Every road opens the database through OpenDatabase, which sets the key and
// the encryption algorithm, never creates a missing file unless asked, and
// proves file and key with a check read. No road writes a password or key
// to a log or into an error message.
#include "core/UStringUtils.h"

#include <functional>
#include <memory>
#include <string>

class TDbConnection;
class TDBLogonDialog;
class TDBLogonOption;
class TSSHConnection;

class TDBLogon {
public:
    // Creates the logon dialog of the kind on first use (none for a kind
    // without one).
    using TLogonFormCreator = std::function<std::unique_ptr<TDBLogonDialog>()>;

    // Takes the connection of the kind (closed) and its logon options (none
    // for a kind without them), which set the connection's defaults; builds
    // the tunnel (an unknown host key is asked about in window mode only).
    TDBLogon(const std::string& dbType, std::unique_ptr<TDbConnection> connection,
             std::unique_ptr<TDBLogonOption> logonOption, TLogonFormCreator logonFormCreator = {});
    ~TDBLogon();
    TDBLogon(const TDBLogon&) = delete;
    TDBLogon& operator=(const TDBLogon&) = delete;

    // Shows the logon dialog; true when the connection is open afterwards.
    // Raises nothing of its own; false for a kind without a dialog.
    bool LogonWithDialog();
    // Reads the options from the section, applies them, starts the tunnel
    // when they say UseSSH, and opens the database. Raises
    // std::runtime_error: "Can not via ini login database <file>. At SSH
    // connect: <reason>" or "Can not via ini login database <file>. <reason>";
    // a section that cannot be read or names no database gets a message
    // naming the INI file and section.
    bool LogonFromIni(const std::string& iniFile, const std::string& section);
    // Reads the options from name=value parameters and opens the database;
    // never starts a tunnel. Raises "Can not via cmd login database <file>.
    // <reason>".
    bool LogonFromParams(const TStringList& params);
    // Closes the connection and stops the tunnel; harmless when closed.
    void Logoff();
    bool IsConnected() const;
    // Sets the connection's database for a "MySQL" provider; nothing else.
    void ChangeDatabase(const std::string& name);

    const std::string& GetDBType() const { return DBType; }
    // The logon options (none for a kind without them).
    TDBLogonOption* GetLogonOption() const { return LogonOption.get(); }
    // The connection; the same object for the logon's whole life.
    TDbConnection* GetConnection() const { return Connection.get(); }
    TSSHConnection* GetSSHConnection() const { return SSHConnection.get(); }
    // The logon dialog, created on the first call (none for a kind without
    // one).
    TDBLogonDialog* GetLogonForm();
    // Puts a dialog in place of the kind's own (and hands it the tunnel and
    // the options).
    void SetLogonForm(std::unique_ptr<TDBLogonDialog> form);

    // Starts the tunnel to the connection's port and points the connection
    // at the tunnel's local end (127.0.0.1, the port it listens on).
    static void StartSSHTunnel(TDbConnection& connection, TSSHConnection& sshConnection);
    // Closes the connection when open, then opens its database with key
    // (empty: a plain file; the key becomes the connection's password) under the encryption algorithm (a stored name,
    // see CipherOfAlgorithm; empty: every scheme of this build in turn, the
    // first that opens wins and the connection's GetOpenedCipher names it).
    // The file is created when missing only when create is true; a new file
    // with a key gets the default scheme (unless one is given) and its
    // encrypted header at once. The connection reads the schema once, so a
    // wrong key or a file that is no database fails here and leaves the file
    // as it was. Raises std::runtime_error.
    static void OpenDatabase(TDbConnection& connection, const std::string& algorithm, const std::string& key,
                             bool create);
    // The connection's scheme name of a stored algorithm name (letter case
    // ignored): "leAES128" aes128cbc, "leAES256" aes256cbc, "leRC4" rc4, the
    // scheme names of this build (TDbConnection::CipherNames, such as
    // "sqlcipher4" or "sqleet") in lower case, "leDefault" or empty the empty
    // text (no scheme chosen: all are tried). Any other name raises "The
    // encryption algorithm "<name>" is not supported by this build ...".
    static std::string CipherOfAlgorithm(const std::string& algorithm);

private:
    TDBLogonOption& RequireLogonOption() const;
    // OpenDatabase with the connection's algorithm and password; a failure
    // raises failurePrefix + database + ". " + reason. Then AfterLogon.
    bool ConnectAndFinish(const std::string& failurePrefix);

    std::string DBType;
    // Destroyed in reverse order: dialog, options, tunnel, connection last.
    std::unique_ptr<TDbConnection> Connection;
    std::unique_ptr<TSSHConnection> SSHConnection;
    std::unique_ptr<TDBLogonOption> LogonOption;
    std::unique_ptr<TDBLogonDialog> LogonForm;
    TLogonFormCreator LogonFormCreator;
};
