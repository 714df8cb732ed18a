#pragma once
// Logon options: what is needed to open one database connection again,
// kept as one section of an INI file (the per-logon files of the recent
// list, and the "SourceDB" and "TargetDB" sections of task files). This
// level holds the password part.
#include "core/UStringUtils.h"

#include <string>

class TIniFile;

class TLogonOption {
public:
    virtual ~TLogonOption() = default;

    std::string Password;  // clear text in memory only
    // The password is written to INI sections (enciphered).
    bool SavePassword = false;
    // The section's password is enciphered; set whenever one is written.
    bool PasswordEncrypted = false;
    // The message of the last failed Validate.
    std::string ErrorText;

    // True when the options can be used for a logon; else false with ErrorText.
    virtual bool Validate() = 0;
    // Reads the section. A missing file reads as a section without keys
    // (defaults); a file that cannot be read, and a stored password that is
    // not cipher text ("Error: not a Hex String"), raise std::runtime_error.
    void LoadFromIni(const std::string& iniFile, const std::string& section);
    // Writes every key of the section (other keys and sections of the file
    // stay) and saves the file at once; a file whose section holds a
    // password is saved readable by its owner only.
    void SaveToIni(const std::string& iniFile, const std::string& section);
    // The database kind ("SQLite").
    virtual std::string GetTypeName() const = 0;
    // Reads the options from command-line parameters (name=value entries).
    virtual void LoadFromParams(const TStringList& params) = 0;
    // The options as command-line parameters. Holds the password in clear
    // text: never log or show it.
    virtual std::string GetCmdLineParams() const = 0;
    // One line for the debug log; never holds a password.
    virtual std::string GetDescription() const { return std::string(); }

protected:
    // Keys "SavePassword", "PasswordEncrypted" and "Password". A subclass
    // reads and writes its own keys after those of its base.
    virtual void ReadSection(const TIniFile& ini, const std::string& section);
    virtual void WriteSection(TIniFile& ini, const std::string& section);
};
