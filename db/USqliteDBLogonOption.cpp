#include "db/USqliteDBLogonOption.h"

#include "core/UNameValueList.h"
#include "core/UIniFile.h"
#include "platform/sqlite/UDbConnection.h"

#include <filesystem>
#include <system_error>

bool TSqliteDBLogonOption::Validate()
{
    if (Database.empty()) {
        ErrorText = "Please choose Sqlite file.";
        return false;
    }
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(Database), error)) {
        ErrorText = "File " + Database + " not exists.";
        return false;
    }
    return true;
}

void TSqliteDBLogonOption::LoadFromParams(const TStringList& params)
{
    const auto value = [&params](const char* name, const char* fallback) {
        const std::string text = TrimText(GetListValue(params, name));
        return text.empty() ? TrimText(GetListValue(params, fallback)) : text;
    };
    Database = value("sqlite_database", "database");
    Password = value("sqlite_password", "password");
    const std::string unicode = LowerCaseAscii(TrimText(GetListValue(params, "sqlite_unicode")));
    UseUnicode = unicode.empty() ? "False" : unicode;
    EncryptionAlgorithm = TrimText(GetListValue(params, "sqlite_encryption_algorithm"));
}

std::string TSqliteDBLogonOption::GetCmdLineParams() const
{
    std::string params = " sqlite_database=\"" + Database + "\" sqlite_password=\"" + Password +
                         "\" sqlite_unicode=\"" + UseUnicode + "\"";
    if (!EncryptionAlgorithm.empty())
        params += " sqlite_encryption_algorithm=\"" + EncryptionAlgorithm + "\"";
    return params;
}

void TSqliteDBLogonOption::LoadFromConnection(const TDbConnection& connection)
{
    Database = connection.GetDatabase();
    Password = connection.GetPassword();
    UseUnicode = connection.GetSpecificOption("UseUnicode");
    EncryptionAlgorithm = connection.IsConnected() ? connection.GetOpenedCipher()
                                                   : connection.GetSpecificOption("EncryptionAlgorithm");
}

void TSqliteDBLogonOption::ApplyToConnection(TDbConnection& connection) const
{
    connection.SetDatabase(Database);
    connection.SetPassword(Password);
    connection.SetSpecificOption("UseUnicode", UseUnicode);
    connection.SetSpecificOption("EncryptionAlgorithm", EncryptionAlgorithm);
}

void TSqliteDBLogonOption::SetConnectionDefaults(TDbConnection& connection)
{
    connection.SetSpecificOption("Direct", "True");
    connection.SetSpecificOption("NativeDate", "False");
    connection.SetSpecificOption("LockingMode", "lmNormal");
}

void TSqliteDBLogonOption::ReadSection(const TIniFile& ini, const std::string& section)
{
    TDBLogonOption::ReadSection(ini, section);
    Database = ini.ReadString(section, "Database");
    EncryptionAlgorithm = TrimText(ini.ReadString(section, "EncryptionAlgorithm"));
}

void TSqliteDBLogonOption::WriteSection(TIniFile& ini, const std::string& section)
{
    TDBLogonOption::WriteSection(ini, section);
    ini.WriteString(section, "Database", Database);
    // Only an encrypted file has a scheme; a section without the key tries
    // them all.
    if (!EncryptionAlgorithm.empty() || !ini.ReadString(section, "EncryptionAlgorithm").empty())
        ini.WriteString(section, "EncryptionAlgorithm", EncryptionAlgorithm);
}
