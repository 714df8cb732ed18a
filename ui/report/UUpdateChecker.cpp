/*
 * Decides whether the automatic update check is due and runs a check. ShouldCheck reads the "not
 * notify" setting, marking a first run when that setting is empty, and then lets IsCheckDue
 * compare the stored check date with now. Check asks the version-check server for the latest
 * version, sets UpdateAvailable and stores today's date. All state lives in the one instance, so
 * the getters report the last ReadNotNotify and Check of the process.
 */
#include "ui/report/UUpdateChecker.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "core/UBoolText.h"
#include "core/UStringUtils.h"
#include "ui/report/UHttpClient.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <charconv>
#include <cmath>

namespace {
// A version answer read as a number without regard to the user's locale;
// false for anything that is not wholly a number.
bool ParseVersionNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars ignores the locale and must consume the whole text, so "1.1" parses but "1.1
    // beta" does not.
    return ec == std::errc() && ptr == end;
}

std::string Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
}
}

TUpdateChecker& TUpdateChecker::Instance()
{
    static TUpdateChecker checker;
    return checker;
}

std::string TUpdateChecker::FullVersion()
{
    return QUILLARY_VERSION;
}

std::string TUpdateChecker::ShortVersion()
{
    const std::string full = FullVersion();
    const size_t first = full.find('.');
    const size_t second = first == std::string::npos ? first : full.find('.', first + 1);
    return second == std::string::npos ? full : full.substr(0, second);
}

std::string TUpdateChecker::VersionCheckUrl()
{
    const std::string server = TrimText(ReadAppSetting(AppSettingVersionCheckServer));
    if (server.empty())
        return std::string();
    return server + "/versioncheck.php?product=" + UrlEncode("SqliteQuillary") + "&os=" + UrlEncode(GetOSName()) +
           "&version=" + UrlEncode(FullVersion());
}

void TUpdateChecker::CheckIfDue()
{
    if (ShouldCheck())
        Check();
}

bool TUpdateChecker::ShouldCheck()
{
    ReadNotNotify();
    // A first run checks whatever NotNotify and the stored date say; FirstRun stays set for the
    // rest of the process.
    if (FirstRun)
        return true;
    if (NotNotify)
        return false;
    return IsCheckDue();
}

void TUpdateChecker::ReadNotNotify()
{
    const std::string value = ReadAppSetting(AppSettingNotNotifyUpdate);
    if (TrimText(value).empty()) {
        try {
            WriteAppSetting(AppSettingNotNotifyUpdate, "False");
        } catch (const std::exception&) {
            // The check goes on; the next start is a first run again.
        }
        NotNotify = false;
        FirstRun = true;
        return;
    }
    NotNotify = TextToBool(value, false);
}

bool TUpdateChecker::IsCheckDue() const
{
    const std::string stored = TrimText(ReadAppSetting(AppSettingCheckUpdateDate));
    // Without a stored date the check is not due; a first run checks anyway, and Check then stores
    // the date.
    if (stored.empty())
        return false;
    const QDate date = QDate::fromString(QString::fromStdString(stored), QStringLiteral("yyyyMMdd"));
    if (stored.size() != 8 || !date.isValid())
        return true;  // a malformed date: check again and store a good one
    const qint64 seconds = QDateTime(date, QTime(0, 0)).secsTo(QDateTime::currentDateTime());
    // The check is due when local midnight of the stored day lies more than 86400 seconds away in
    // either direction: a check stored yesterday, looked at today at 10:00, is 34 hours back
    // (about 1.42 days), so it is due.
    return std::fabs(static_cast<double>(seconds) / 86400.0) > 1.0;
}

void TUpdateChecker::SaveCheckDate() const
{
    try {
        WriteAppSetting(AppSettingCheckUpdateDate, Today());
    } catch (const std::exception&) {
        // Only the next automatic check comes earlier.
    }
}

void TUpdateChecker::FetchLatestVersion()
{
    // Starting from the current version means that no server, or a request that fails to arrive,
    // leaves LatestVersion equal to CurrentVersion, so Check reports no update.
    LatestVersion = CurrentVersion;
    const std::string url = VersionCheckUrl();
    Requested = !url.empty();
    if (!Requested)
        return;
    const THttpResult result = HttpGet(url);
    if (result.Error.empty())
        LatestVersion = result.Status == 200 ? TrimText(result.Body) : std::string();
}

void TUpdateChecker::Check()
{
    CurrentVersion = ShortVersion();
    FetchLatestVersion();
    double number = 0;
    // With CurrentVersion "1.0", an answer of "1.1" sets UpdateAvailable, while "1.0", "0", "" or
    // "n/a" do not; the comparison is made on the texts.
    UpdateAvailable = ParseVersionNumber(LatestVersion, number) && number != 0 && LatestVersion != CurrentVersion;
    // The date is stored even when no server answered, so the next automatic check waits another
    // day.
    SaveCheckDate();
}
