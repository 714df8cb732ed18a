#pragma once
// The per-user settings of section "App" in "conf.ini", and the shared
// regular-expression search.
#include "core/UStringUtils.h"

#include <string>

// Keys of section "App". Boolean values use the platform text form of
// core/UBoolText.h ("-1"/"0", read with TextToBool).
inline constexpr const char* AppSettingShowTaskListOnLaunch = "ShowTaskListOnLaunch";
inline constexpr const char* AppSettingNotNotifyUpdate = "NotNotifyUpdate";
inline constexpr const char* AppSettingCheckUpdateDate = "CheckUpdateDate";  // "yyyymmdd"
inline constexpr const char* AppSettingFont = "Font";
// The pass phrase of the stored-password cipher (db/UPasswordCipher.h).
inline constexpr const char* AppSettingStoredPasswordPassPhrase = "StoredPasswordPassPhrase";
// Addresses of the maker's servers ("http://host[:port]", no path); empty
// turns the feature off, and no request is made.
inline constexpr const char* AppSettingReportServer = "ReportServer";              // + "/report_exception.php"
inline constexpr const char* AppSettingVersionCheckServer = "VersionCheckServer";  // + "/versioncheck.php"
inline constexpr const char* AppSettingUpdateNewsServer = "UpdateNewsServer";      // + "/update_news.php"
// The product's web page, shown when an update is available.
inline constexpr const char* AppSettingProductPage = "ProductPage";

// The value of the key in section "App" of "conf.ini"; empty when the file,
// the section or the key is missing, and when the file cannot be read.
// The file is read anew on every call.
std::string ReadAppSetting(const std::string& key);
// Writes key=value into section "App" and saves "conf.ini" at once, creating
// the folder and the file when they are missing; other keys and sections stay
// as they are. Raises std::runtime_error when the file cannot be written.
void WriteAppSetting(const std::string& key, const std::string& value);

// Empties the list, then adds, for every match of the expression in the text
// in order, the text of each capture group (group 1 first; empty for a group
// that took no part), or the whole match when the expression has no group.
// Matching is case-sensitive, "." also matches line breaks, "^" and "$"
// anchor at the start and end of the whole text, quantifiers are greedy.
// A search always moves on after an empty match. An expression that does not
// compile raises std::runtime_error with the engine's message (the list is
// empty then).
void RegexFindAll(const std::string& text, const std::string& expression, TStringList& list);
