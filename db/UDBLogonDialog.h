#pragma once
// What a logon needs of the logon dialog of its database kind. The dialog
// window implements it; TDBObjectFactory::CreateLogonForm creates it and the
// logon (TDBLogon) owns it, creating it on the first dialog logon only, so
// the window-less command-line mode never builds a window.
class TDbConnection;
class TDBLogonOption;
class TSSHConnection;

// How the dialog is used: Test shows "Test Connection"; Logon is the
// program's logon (caption "Logon - SqliteQuillary", button "Connect", the
// dialog closes after a successful connect); Connect only connects; Embedded
// hides the Connect and Help buttons and the status.
enum class TFormUseMode { Test = 0, Logon = 1, Connect = 2, Embedded = 3 };

class TDBLogonDialog {
public:
    virtual ~TDBLogonDialog() = default;

    // The logon's tunnel and options; set once, right after creation.
    virtual void SetSSHConnection(TSSHConnection* sshConnection) = 0;
    virtual void SetDBLogonOption(TDBLogonOption* option) = 0;
    // The connection to configure and open. The dialog prepares itself for
    // it each time (recent logons, first entry loaded, initial folder).
    virtual void SetConnection(TDbConnection* connection) = 0;
    virtual void SetFormUseMode(TFormUseMode mode) = 0;
    // Shows the dialog modally and returns when it closes; when it is already
    // visible it is only brought to the front. Errors of a connect attempt are
    // reported by the dialog itself; nothing is raised to the caller.
    virtual void ShowDialog() = 0;
};
