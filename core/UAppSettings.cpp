/*
 * Reads and writes single keys of section "App" in the configuration ini file through TIniFile,
 * and collects regular-expression matches into a string list through QRegularExpression. Reading
 * swallows any exception, so a missing or broken file gives an empty value. Writing makes sure the
 * folder exists first and saves at once.
 */
#include "core/UAppSettings.h"

#include "core/UAppUtils.h"
#include "core/UTextConv.h"
#include "core/UIniFile.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {
const char* const AppSection = "App";
}

std::string ReadAppSetting(const std::string& key)
{
    try {
        return TIniFile(GetConfIniFileName()).ReadString(AppSection, key);
    } catch (const std::exception&) {
        return std::string();
    }
}

void WriteAppSetting(const std::string& key, const std::string& value)
{
    if (!EnsureAppDataDir())
        throw std::runtime_error("Cannot create folder \"" + GetAppDataDir() + "\".");
    TIniFile ini(GetConfIniFileName());
    ini.WriteString(AppSection, key, value);
    ini.UpdateFile();
}

void RegexFindAll(const std::string& text, const std::string& expression, TStringList& list)
{
    list.clear();
    if (text.empty())
        return;
    const QRegularExpression regex(ToQ(expression), QRegularExpression::DotMatchesEverythingOption);
    // The pattern is checked before any matching, so the error can carry the engine's message and
    // offset; the list was emptied above and stays empty.
    if (!regex.isValid())
        throw std::runtime_error("Invalid regular expression \"" + expression + "\": " +
                                 FromQ(regex.errorString()) + " at offset " +
                                 std::to_string(regex.patternErrorOffset()));
    const int groups = regex.captureCount();
    // The global match goes on behind each match and moves one character on
    // after an empty one, so an expression that matches empty text ends.
    QRegularExpressionMatchIterator matches = regex.globalMatch(ToQ(text));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // With no groups the whole match is taken; otherwise group 0 is skipped, so "(a)(b)" over
        // "abab" yields a, b, a, b.
        if (groups == 0) {
            list.push_back(FromQ(match.captured(0)));
            continue;
        }
        for (int group = 1; group <= groups; ++group)
            list.push_back(FromQ(match.captured(group)));
    }
}
