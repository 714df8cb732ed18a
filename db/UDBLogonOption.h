#pragma once
// Logon options common to every database kind: the "UseUnicode" switch, the
// SSH tunnel settings and the recent-logon list.
//
// Section keys, in the order written (Booleans "1"/"0"; see TLogonOption for
// the password keys before them): "UseUnicode", "UseSSH", "DBType" (written,
// never read), then the SSH keys of TSSHConnectionOption (written, and read,
// only when "UseSSH" is set), then the keys of the kind.
#include "db/ULogonOption.h"
#include "db/USSHConnectionOption.h"

#include <memory>
#include <string>

class TDbConnection;
class TSSHConnection;
class TStoreInfoDesc;
class TStoreInfoMRUList;

class TDBLogonOption : public TLogonOption {
public:
    static constexpr int RecentMaxCount = 20;

    TDBLogonOption();
    ~TDBLogonOption() override;
    TDBLogonOption(const TDBLogonOption&) = delete;
    TDBLogonOption& operator=(const TDBLogonOption&) = delete;

    // "True" or "False" (any text the connection reads as a Boolean).
    std::string UseUnicode;
    bool UseSSH = false;
    TSSHConnectionOption& GetSSHOption() const { return *SSHOption; }

    std::string GetTypeName() const override { return GetDBType(); }
    // "DBType: SQLite, UseSSH: 0, UseUnicode: True" (UseSSH "-1" when set).
    std::string GetDescription() const override;

    virtual void LoadFromConnection(const TDbConnection& connection) = 0;
    virtual void ApplyToConnection(TDbConnection& connection) const = 0;
    virtual std::string GetDBType() const = 0;
    // UseSSH from the tunnel's state, the SSH settings from the tunnel, then
    // LoadFromConnection.
    virtual void LoadFromLogon(const TDbConnection& connection, const TSSHConnection& sshConnection);
    // The SSH settings to the tunnel (whatever UseSSH says; nothing is
    // started), then ApplyToConnection.
    virtual void ApplyToLogon(TDbConnection& connection, TSSHConnection& sshConnection) const;
    // Provider options of the kind, set once when the logon is built.
    virtual void SetConnectionDefaults(TDbConnection&) {}
    // Runs at the end of every logon.
    virtual void AfterLogon(TDbConnection&) {}
    // The text a recent logon is listed under (for SQLite the file path).
    virtual std::string GetConnectionDescription(const TDbConnection& connection) const;

    // Recent logons. The list is named by the short kind name in lower case
    // ("recent_sqlite_list.txt"), with the prefix in lower case and "_" in
    // front when the prefix is not empty ("recent_source_sqlite_list.txt").
    void OpenRecentList(const std::string& prefix);
    // The list opened by OpenRecentList; none before.
    TStoreInfoMRUList* GetRecentList() const { return RecentList.get(); }
    // Items := the descriptions of the list, newest first.
    void FillRecentList(TStringList& items) const;
    // Reads the options of a listed logon (defaults when it is not listed or
    // its file is gone).
    void LoadRecent(const std::string& description);
    // Writes the options to a new per-logon INI file in the configuration
    // folder (short kind name + "_yyyy_mm_dd_hh_nn_ss.ini", with "_2",
    // "_3", ... before ".ini" for further logons within that second; section
    // named by the short kind name) and puts it at the top of the list.
    void SaveRecent(const std::string& description);
    // GetDBTypeShortName of the kind ("Sqlite").
    std::string GetShortTypeName() const;

protected:
    void ReadSection(const TIniFile& ini, const std::string& section) override;
    void WriteSection(TIniFile& ini, const std::string& section) override;

private:
    TStoreInfoMRUList& RequireRecentList() const;

    std::unique_ptr<TStoreInfoDesc> StoreInfoDesc;
    std::unique_ptr<TStoreInfoMRUList> RecentList;
    std::unique_ptr<TSSHConnectionOption> SSHOption;
};
