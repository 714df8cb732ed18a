/*
 * Moves the SSH settings of a logon between a tunnel object and an ini section. The password is
 * kept in clear text in memory and enciphered on disk with the stored-password cipher.
 */
#include "db/USSHConnectionOption.h"

#include "db/UPasswordCipher.h"
#include "db/USSHConnection.h"
#include "core/UIniFile.h"

// Only host, port, user and password are copied; the tunnel's other fields keep their values.
void TSSHConnectionOption::LoadFromConnection(const TSSHConnection& sshConnection)
{
    SSHHost = sshConnection.HostName;
    SSHPort = sshConnection.Port;
    SSHUserName = sshConnection.UserName;
    SSHPassword = sshConnection.Password;
}

void TSSHConnectionOption::ApplyToConnection(TSSHConnection& sshConnection) const
{
    sshConnection.HostName = SSHHost;
    sshConnection.Port = SSHPort;
    sshConnection.UserName = SSHUserName;
    sshConnection.Password = SSHPassword;
}

void TSSHConnectionOption::LoadFromIni(const TIniFile& ini, const std::string& section)
{
    SSHHost = ini.ReadString(section, "SSHHost");
    SSHPort = ini.ReadInteger(section, "SSHPort", 22);
    SSHUserName = ini.ReadString(section, "SSHUserName");
    SSHSavePassword = ini.ReadBool(section, "SSHSavePassword", false);
    SSHPasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
    const std::string stored = ini.ReadString(section, "SSHPassword");
    // A stored value is deciphered only when the section marks it as encrypted. An empty value
    // stays empty, and an unmarked value is taken as clear text.
    SSHPassword = SSHPasswordEncrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

void TSSHConnectionOption::SaveToIni(TIniFile& ini, const std::string& section) const
{
    // Without the save flag the password the section already holds stays
    // (enciphered from now on when it was written there in clear text).
    std::string stored;
    // With the save flag, the current password replaces whatever the section held; an empty
    // password writes an empty value.
    if (SSHSavePassword) {
        stored = SSHPassword.empty() ? std::string() : EncryptPassword(SSHPassword);
    } else {
        stored = ini.ReadString(section, "SSHPassword");
        // A value without the encrypted flag was written in clear text, so it is enciphered here;
        // an already enciphered value is copied unchanged.
        if (!stored.empty() && !ini.ReadBool(section, "SSHPasswordEncrypted", false))
            stored = EncryptPassword(stored);
    }
    ini.WriteString(section, "SSHHost", SSHHost);
    ini.WriteInteger(section, "SSHPort", SSHPort);
    ini.WriteString(section, "SSHUserName", SSHUserName);
    ini.WriteBool(section, "SSHSavePassword", SSHSavePassword);
    // Always true, because each non-empty value written here has gone through EncryptPassword.
    ini.WriteBool(section, "SSHPasswordEncrypted", true);
    ini.WriteString(section, "SSHPassword", stored);
}
