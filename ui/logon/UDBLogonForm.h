#pragma once
// What the logon dialogs of every database kind share: the recent-logon
// combo box, the connect sequence with its status texts, the Help button and
// the use modes. A subclass builds the layout, which must hold the controls
// "lblConnect", "btnConnect", "btnHelp", "btnCancel" (hidden but while a
// connect runs) and "cbbRecentDatabases", and fills in the steps of the kind.
//
// While a connect waits on an SSH server the window stays alive: the status
// says "Connecting to HOST:PORT...", the other controls are disabled, and
// Cancel (or Esc, or closing the window) ends the attempt at once.
//
// Use modes (SetFormUseMode):
//   0 test:  button "Test Connection" (16 pixels wider), no status text
//            before connecting, "Successful!" after;
//   1 logon: caption "Logon - SqliteQuillary", button "Connect", "Not
//            Connected." before, "Connected." after, and the dialog closes
//            after a successful connect;
//   2:       as 1 without the caption and without closing;
//   3:       as 2 with the Connect and Help buttons and the status hidden.
// Status colours: success green, "Cannot Connect." red, the others the
// window-text colour.
#include "db/UDBLogonDialog.h"

#include <QColor>
#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class TLongWork;

class TDBLogonForm : public QDialog, public TDBLogonDialog {
    Q_OBJECT
public:
    explicit TDBLogonForm(QWidget* parent = nullptr);
    ~TDBLogonForm() override;

    void SetSSHConnection(TSSHConnection* sshConnection) override { SSHConnection = sshConnection; }
    void SetDBLogonOption(TDBLogonOption* option) override { DBLogonOption = option; }
    // Stores the connection, then InitForm.
    void SetConnection(TDbConnection* connection) override;
    void SetFormUseMode(TFormUseMode mode) override;
    void ShowDialog() override;

    TDbConnection* GetConnection() const { return Connection; }
    TSSHConnection* GetSSHConnection() const { return SSHConnection; }
    TDBLogonOption* GetDBLogonOption() const { return DBLogonOption; }
    TFormUseMode GetFormUseMode() const { return FormUseMode; }

    // The Connect button's work. Validates the input (false: stop), runs
    // BeforeConnect, shows "Connecting ...", puts the controls into the
    // options and the options to the connection and the tunnel, prepares the
    // database, runs ConnectDatabase, then the recent list, and shows the
    // mode's success text. A failure shows "Cannot Connect." and raises the message
    // followed by GetErrorHint; EAbort (the user declined a question or
    // cancelled) passes on with the status unchanged. A declined SSH host key
    // is no fault: the status says so and nothing is raised. The wait cursor
    // goes in every case. In logon mode a connected connection closes the
    // dialog.
    void Connect();
    // Gives the running connect up (the Cancel button's work).
    void CancelConnect();
    // The status note after the user declined an unknown host key.
    static constexpr const char* HostKeyDeclinedText = "Host key not accepted: nothing was sent.";
    // Esc and closing the window while a connect runs cancel the connect.
    void reject() override;
    // The recent entry of that description into the options and the controls.
    void LoadRecentEntry(const std::string& description);

    // The help page of a provider below the home page: "/database/" + the
    // provider in lower case ("sql server" as "mssql") + "_logon.html".
    static std::string HelpPagePath(const std::string& providerName);
    static constexpr const char* LogonCaption = "Logon - SqliteQuillary";

protected:
    // Prepares the controls for the connection (recent list, folder).
    virtual void InitForm() = 0;
    virtual void BeforeConnect() {}
    // Starts the tunnel when the options say UseSSH, then opens the database
    // with the connection's algorithm and password.
    virtual void ConnectDatabase();
    // False (after telling the user) when the input cannot be used.
    virtual bool ValidateInput() = 0;
    // Runs after the dialog's values reached the connection, before
    // ConnectDatabase.
    virtual void PrepareDatabase() {}
    // Put after the message of a failed connect.
    virtual std::string GetErrorHint() const { return std::string(); }
    virtual void LoadFromOption(TDBLogonOption& option) = 0;
    virtual void SaveToOption(TDBLogonOption& option) = 0;
    // Before the dialog opens: the first page and its first field in front,
    // whatever page the dialog was left on.
    virtual void ShowFirstPage() {}

    // Finds the shared controls by name and hooks their signals; the
    // subclass calls it once its layout stands.
    void BindSharedControls();
    // Opens the recent list under the prefix, fills the combo box, and
    // loads its first entry when there is one.
    void PrepareRecentList(const std::string& prefix);
    TDBLogonOption& RequireOption() const;
    TDbConnection& RequireConnection() const;

private:
    void SetStatus(const QString& text, const QColor& color);
    void ShowModeStatus();
    // Answers the window's events between the tries of a waiting step;
    // false once the connect was cancelled.
    bool KeepWindowAlive();

    TDbConnection* Connection = nullptr;
    TSSHConnection* SSHConnection = nullptr;
    TDBLogonOption* DBLogonOption = nullptr;
    TFormUseMode FormUseMode = TFormUseMode::Connect;
    int ConnectButtonWidth = -1;
    bool Connecting = false;
    // The connect's long work while it runs (Cancel stops it).
    TLongWork* Work = nullptr;

    QLabel* lblConnect = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnCancel = nullptr;
    QComboBox* cbbRecentDatabases = nullptr;
};
