#include "db/UDBLogonOption.h"

#include "core/UAppUtils.h"
#include "core/UBoolText.h"
#include "core/UTimeFormatUtils.h"
#include "db/UDBUtils.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "db/UStoreInfoDesc.h"
#include "db/UStoreInfoMRUList.h"
#include "core/UIniFile.h"

#include <QDateTime>

#include <stdexcept>

TDBLogonOption::TDBLogonOption()
    : StoreInfoDesc(std::make_unique<TStoreInfoDesc>()), SSHOption(std::make_unique<TSSHConnectionOption>())
{
}

TDBLogonOption::~TDBLogonOption() = default;

std::string TDBLogonOption::GetDescription() const
{
    return "DBType: " + GetDBType() + ", UseSSH: " + BoolToText(UseSSH) + ", UseUnicode: " + UseUnicode;
}

void TDBLogonOption::LoadFromLogon(const TDbConnection& connection, const TSSHConnection& sshConnection)
{
    UseSSH = sshConnection.IsConnected();
    SSHOption->LoadFromConnection(sshConnection);
    LoadFromConnection(connection);
}

void TDBLogonOption::ApplyToLogon(TDbConnection& connection, TSSHConnection& sshConnection) const
{
    SSHOption->ApplyToConnection(sshConnection);
    ApplyToConnection(connection);
}

std::string TDBLogonOption::GetConnectionDescription(const TDbConnection& connection) const
{
    return GetConnectionText(connection);
}

void TDBLogonOption::ReadSection(const TIniFile& ini, const std::string& section)
{
    TLogonOption::ReadSection(ini, section);
    UseUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    if (UseSSH)
        SSHOption->LoadFromIni(ini, section);
}

void TDBLogonOption::WriteSection(TIniFile& ini, const std::string& section)
{
    TLogonOption::WriteSection(ini, section);
    ini.WriteBool(section, "UseUnicode", TextToBool(UseUnicode, false));
    ini.WriteBool(section, "UseSSH", UseSSH);
    ini.WriteString(section, "DBType", GetDBType());
    if (UseSSH)
        SSHOption->SaveToIni(ini, section);
}

std::string TDBLogonOption::GetShortTypeName() const
{
    return GetDBTypeShortName(GetDBType());
}

void TDBLogonOption::OpenRecentList(const std::string& prefix)
{
    std::string name = LowerCaseAscii(GetShortTypeName());
    if (!prefix.empty())
        name = LowerCaseAscii(prefix) + "_" + name;
    RecentList = std::make_unique<TStoreInfoMRUList>(name, RecentMaxCount);
}

TStoreInfoMRUList& TDBLogonOption::RequireRecentList() const
{
    if (!RecentList)
        throw std::logic_error("The recent-logon list is not open.");
    return *RecentList;
}

void TDBLogonOption::FillRecentList(TStringList& items) const
{
    const TStoreInfoMRUList& list = RequireRecentList();
    items.clear();
    TStoreInfoDesc entry;
    for (int i = 0; i < list.Count(); ++i) {
        list.GetItem(i, entry);
        items.push_back(entry.Description);
    }
}

void TDBLogonOption::LoadRecent(const std::string& description)
{
    LoadFromIni(RequireRecentList().FindFile(description), GetShortTypeName());
}

void TDBLogonOption::SaveRecent(const std::string& description)
{
    TStoreInfoMRUList& list = RequireRecentList();
    const QDateTime now = QDateTime::currentDateTime();
    const std::string section = GetShortTypeName();
    const std::string fileName = GetAppDataDir() + section + "_" + FormatFileTimestamp(now) + ".ini";
    EnsureAppDataDir();
    SaveToIni(fileName, section);
    StoreInfoDesc->Time = FormatTimestamp(now);
    StoreInfoDesc->IniFile = fileName;
    StoreInfoDesc->Description = description;
    list.Add(*StoreInfoDesc);
}
