/*
 * Implements the logon options shared by every kind: loading them from a connection and its
 * tunnel, applying them back, the common INI keys, and the recent-logon list. A recent logon is
 * saved as its own INI file claimed in the configuration folder, then added to the list with its
 * time and description; LoadRecent finds that file by description and reads it back. The list
 * methods need OpenRecentList first and raise std::logic_error otherwise.
 */
#include "db/UDBLogonOption.h"

#include "core/UAppUtils.h"
#include "core/UBoolText.h"
#include "core/UTextConv.h"
#include "core/UTimeFormatUtils.h"
#include "db/UDBUtils.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "db/UStoreInfoDesc.h"
#include "db/UStoreInfoMRUList.h"
#include "core/UIniFile.h"

#include <QDateTime>
#include <QFile>

#include <stdexcept>

TDBLogonOption::TDBLogonOption()
    : StoreInfoDesc(std::make_unique<TStoreInfoDesc>()), SSHOption(std::make_unique<TSSHConnectionOption>())
{
}

TDBLogonOption::~TDBLogonOption() = default;

std::string TDBLogonOption::GetDescription() const
{
    // UseUnicode is appended as stored, so an unset value leaves the tail empty.
    return "DBType: " + GetDBType() + ", UseSSH: " + BoolToText(UseSSH) + ", UseUnicode: " + UseUnicode;
}

void TDBLogonOption::LoadFromLogon(const TDbConnection& connection, const TSSHConnection& sshConnection)
{
    // UseSSH reflects whether the tunnel is connected now, not what was configured.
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
    // Normalised to "True" or "False" whatever spelling the file used; a missing key means False.
    UseUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    // SSH keys are read only when enabled, so a section without UseSSH keeps the SSH settings from
    // before.
    if (UseSSH)
        SSHOption->LoadFromIni(ini, section);
}

void TDBLogonOption::WriteSection(TIniFile& ini, const std::string& section)
{
    TLogonOption::WriteSection(ini, section);
    // An unreadable UseUnicode text falls back to false and is written as 0.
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
    // The prefix is lower-cased as well: prefix "Source" with kind SQLite names the list
    // "source_sqlite".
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
    // Cleared first, so items end up holding only the list's descriptions; one entry object is
    // reused for each read.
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

namespace {
// Claims a per-logon file of its own: stem + ".ini", or stem + "_2.ini",
// "_3.ini", ... when a logon of the same second (in this program or another)
// holds the name already. The file is made empty, owner-only.
std::string ClaimLogonFile(const std::string& stem)
{
    constexpr int MaxTries = 1000;
    for (int n = 1; n <= MaxTries; ++n) {
        std::string name = stem;
        if (n > 1)
            name.append("_").append(std::to_string(n));
        name.append(".ini");
        QFile file(ToQ(name));
        // NewOnly makes the open fail when the name already exists, so two logons never share a
        // file. A failure on a name that does not exist is a real write error and ends the search.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The owner-only permission is applied right after the empty file is created, before
            // any options are written to it.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return name;
        }
        if (!file.exists())
            throw std::runtime_error("Can not write the logon file " + name + ": " + FromQ(file.errorString()));
    }
    throw std::runtime_error("Can not write a logon file " + stem + ".ini: " + std::to_string(MaxTries) +
                             " logons within one second.");
}
}

void TDBLogonOption::SaveRecent(const std::string& description)
{
    TStoreInfoMRUList& list = RequireRecentList();
    // Taken once, so the file name stamp and the recorded Time describe the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const std::string section = GetShortTypeName();
    // The folder must exist before a file can be claimed in it.
    EnsureAppDataDir();
    const std::string fileName = ClaimLogonFile(GetAppDataDir() + section + "_" + FormatFileTimestamp(now));
    SaveToIni(fileName, section);
    StoreInfoDesc->Time = FormatTimestamp(now);
    StoreInfoDesc->IniFile = fileName;
    StoreInfoDesc->Description = description;
    // StoreInfoDesc is reused across saves, and the list receives its current field values.
    list.Add(*StoreInfoDesc);
}
