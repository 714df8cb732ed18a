/*
 * Reads and writes the password keys of a logon's INI section, deciphering on read and enciphering
 * on write through the password cipher. Subclasses extend ReadSection and WriteSection with their
 * own keys.
 */
#include "db/ULogonOption.h"

#include "db/UPasswordCipher.h"
#include "core/UIniFile.h"

void TLogonOption::LoadFromIni(const std::string& iniFile, const std::string& section)
{
    const TIniFile ini(iniFile);
    ReadSection(ini, section);
}

void TLogonOption::SaveToIni(const std::string& iniFile, const std::string& section)
{
    TIniFile ini(iniFile);
    WriteSection(ini, section);
    // The check reads the keys back after WriteSection, so a password key written by a subclass,
    // such as "SSHPassword", also makes the file private.
    if (!ini.ReadString(section, "Password").empty() || !ini.ReadString(section, "SSHPassword").empty())
        ini.SetPrivate(true);
    ini.UpdateFile();
}

void TLogonOption::ReadSection(const TIniFile& ini, const std::string& section)
{
    SavePassword = ini.ReadBool(section, "SavePassword", false);
    // With saving off, any password in the file is ignored and the one in memory is cleared.
    if (!SavePassword) {
        PasswordEncrypted = false;
        Password.clear();
        return;
    }
    PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
    const std::string stored = ini.ReadString(section, "Password");
    // An empty stored password is taken as it is, without deciphering.
    Password = PasswordEncrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

void TLogonOption::WriteSection(TIniFile& ini, const std::string& section)
{
    // Every password written is enciphered, so the flag is forced on and stored equal to
    // SavePassword.
    if (SavePassword)
        PasswordEncrypted = true;
    ini.WriteBool(section, "SavePassword", SavePassword);
    ini.WriteBool(section, "PasswordEncrypted", SavePassword);
    ini.WriteString(section, "Password",
                    SavePassword && !Password.empty() ? EncryptPassword(Password) : std::string());
}
