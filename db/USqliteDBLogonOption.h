#pragma once
// The logon options of a SQLite database file. Section keys "Database" (the
// file path) and "EncryptionAlgorithm" (the cipher that opened the file last
// time, empty for a plain file) after the common keys; command-line keys
// "sqlite_database" (or "database"), "sqlite_password" (or "password") and
// "sqlite_unicode".
#include "db/UDBLogonOption.h"

#include <string>

class TSqliteDBLogonOption : public TDBLogonOption {
public:
    std::string Database;
    // The cipher name that opened the file at the last logon (empty: plain
    // or not known); the logon dialog tries it first.
    std::string EncryptionAlgorithm;

    // False with ErrorText "Please choose Sqlite file." for an empty file
    // name, or "File <path> not exists." when no such file exists (links
    // followed).
    bool Validate() override;
    // Values looked up by name (letter case ignored), blanks and control
    // characters around them removed: Database from "sqlite_database", or
    // "database" when that is empty; Password likewise from
    // "sqlite_password" or "password"; UseUnicode from "sqlite_unicode" in
    // lower case, "False" when empty. The other options stay as they are.
    void LoadFromParams(const TStringList& params) override;
    // ' sqlite_database="<Database>" sqlite_password="<Password>"
    // sqlite_unicode="<UseUnicode>"', values as they stand.
    std::string GetCmdLineParams() const override;
    std::string GetDBType() const override { return "SQLite"; }
    // Database, Password and the provider option "UseUnicode".
    void LoadFromConnection(const TDbConnection& connection) override;
    void ApplyToConnection(TDbConnection& connection) const override;
    // Provider options "Direct" = "True", "NativeDate" = "False",
    // "LockingMode" = "lmNormal".
    void SetConnectionDefaults(TDbConnection& connection) override;

protected:
    void ReadSection(const TIniFile& ini, const std::string& section) override;
    void WriteSection(TIniFile& ini, const std::string& section) override;
};
