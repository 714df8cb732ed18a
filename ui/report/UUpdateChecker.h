#pragma once
// Asks the version-check server for the latest version of the program.
//
// State in "conf.ini" section "App": "NotNotifyUpdate" (the automatic check
// is off; written "False" on the first run) and "CheckUpdateDate" (the day of
// the last check, "yyyymmdd"). The automatic check runs on the first run and
// then when the last check lies more than a day back; a malformed stored
// date makes the check due. Without a version-check server in the settings
// no request is made and no update is ever reported.
#include <string>

class TUpdateChecker {
public:
    // The one checker of the process.
    static TUpdateChecker& Instance();

    // Check when ShouldCheck.
    void CheckIfDue();
    bool ShouldCheck();
    // Reads "NotNotifyUpdate" into NotNotify; a missing or empty key is the
    // first run: "False" is written and FirstRun set.
    void ReadNotNotify();
    bool IsCheckDue() const;
    void SaveCheckDate() const;
    // One check: LatestVersion from the server, UpdateAvailable when it is a
    // number other than 0 that differs from CurrentVersion; then the date.
    void Check();

    bool IsUpdateAvailable() const { return UpdateAvailable; }
    // Whether the last check asked a server at all (false without a
    // version-check server in the settings).
    bool WasRequested() const { return Requested; }
    bool IsFirstRun() const { return FirstRun; }
    bool GetNotNotify() const { return NotNotify; }
    const std::string& GetCurrentVersion() const { return CurrentVersion; }
    const std::string& GetLatestVersion() const { return LatestVersion; }

    // The request address: the server + "/versioncheck.php?product=...&os=...&version=..."
    // with URL-encoded values; empty without a server.
    static std::string VersionCheckUrl();
    // Major and minor number of the program's version ("1.0").
    static std::string ShortVersion();
    // The four numbers of the program's version ("1.0.0.0").
    static std::string FullVersion();

    // Forgets the state of this run (tests).
    void Reset() { *this = TUpdateChecker(); }

private:
    TUpdateChecker() = default;
    void FetchLatestVersion();

    bool UpdateAvailable = false;
    bool Requested = false;
    bool NotNotify = false;
    bool FirstRun = false;
    std::string CurrentVersion;
    std::string LatestVersion;
};
