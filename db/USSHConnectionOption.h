#pragma once
// The SSH part of a logon section: host, port, user and password of the
// tunnel (see TDBLogonOption for the whole section).
#include <string>

class TIniFile;
class TSSHConnection;

class TSSHConnectionOption {
public:
    std::string SSHHost;
    int SSHPort = 0;
    std::string SSHUserName;
    bool SSHSavePassword = false;
    std::string SSHPassword;  // clear text in memory only
    bool SSHPasswordEncrypted = false;

    // The tunnel's HostName, Port, UserName and Password.
    void LoadFromConnection(const TSSHConnection& sshConnection);
    void ApplyToConnection(TSSHConnection& sshConnection) const;

    // Keys "SSHHost", "SSHPort" (22 when missing), "SSHUserName",
    // "SSHSavePassword", "SSHPasswordEncrypted", "SSHPassword". The password
    // is written enciphered when SSHSavePassword is set (the logon dialog
    // sets it from its own choice); otherwise the password the section
    // already holds is kept, so that saving a hand-written section again
    // does not lose it. A stored one is read back whatever
    // "SSHSavePassword" says.
    void LoadFromIni(const TIniFile& ini, const std::string& section);
    void SaveToIni(TIniFile& ini, const std::string& section) const;
};
