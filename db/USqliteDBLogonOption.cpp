/*
 * Moves SQLite logon settings between the option object and four places: command-line parameters,
 * a connection, an INI section, and the check that the chosen file exists. The connection carries
 * Database, Password and UseUnicode. The INI section stores Database and EncryptionAlgorithm after
 * the common keys.
 */
#include "db/USqliteDBLogonOption.h"

#include "core/UNameValueList.h"
#include "platform/UIniFile.h"
#include "platform/sqlite/UDbConnection.h"

#include <filesystem>
#include <system_error>

bool TSqliteDBLogonOption::Validate()
{
    if (Database.empty()) {
        ErrorText = "Please choose Sqlite file.";
        return false;
    }
    // The error_code overload makes a path that cannot be examined count as missing instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(Database), error)) {
        ErrorText = "File " + Database + " not exists.";
        return false;
    }
    return true;
}

void TSqliteDBLogonOption::LoadFromParams(const TStringList& params)
{
    // The prefixed key wins; a blank sqlite_database with database=a.db gives a.db.
    const auto value = [&params](const char* name, const char* fallback) {
        const std::string text = TrimText(GetListValue(params, name));
        return text.empty() ? TrimText(GetListValue(params, fallback)) : text;
    };
    Database = value("sqlite_database", "database");
    Password = value("sqlite_password", "password");
    const std::string unicode = LowerCaseAscii(TrimText(GetListValue(params, "sqlite_unicode")));
    // The lowered text is kept as it is, so TRUE becomes true and an absent key becomes False.
    UseUnicode = unicode.empty() ? "False" : unicode;
}

std::string TSqliteDBLogonOption::GetCmdLineParams() const
{
    return " sqlite_database=\"" + Database + "\" sqlite_password=\"" + Password + "\" sqlite_unicode=\"" +
           UseUnicode + "\"";
}

void TSqliteDBLogonOption::LoadFromConnection(const TDbConnection& connection)
{
    Database = connection.GetDatabase();
    Password = connection.GetPassword();
    UseUnicode = connection.GetSpecificOption("UseUnicode");
}

void TSqliteDBLogonOption::ApplyToConnection(TDbConnection& connection) const
{
    connection.SetDatabase(Database);
    connection.SetPassword(Password);
    connection.SetSpecificOption("UseUnicode", UseUnicode);
}

void TSqliteDBLogonOption::SetConnectionDefaults(TDbConnection& connection)
{
    // Set regardless of the connection's current values.
    connection.SetSpecificOption("Direct", "True");
    connection.SetSpecificOption("NativeDate", "False");
    connection.SetSpecificOption("LockingMode", "lmNormal");
}

void TSqliteDBLogonOption::ReadSection(const TIniFile& ini, const std::string& section)
{
    // The base class runs first, so the common keys are read before the SQLite ones.
    TDBLogonOption::ReadSection(ini, section);
    Database = ini.ReadString(section, "Database");
    EncryptionAlgorithm = ini.ReadString(section, "EncryptionAlgorithm");
}

void TSqliteDBLogonOption::WriteSection(TIniFile& ini, const std::string& section)
{
    TDBLogonOption::WriteSection(ini, section);
    ini.WriteString(section, "Database", Database);
    ini.WriteString(section, "EncryptionAlgorithm", EncryptionAlgorithm);
}
