/*
 * Converts a recent-logon entry to and from its line form. Parse splits only at the first two
 * bars, so the description keeps any further bar.
 */
#include "db/UStoreInfoDesc.h"

#include "core/UStringUtils.h"

std::string TStoreInfoDesc::Format() const
{
    return Time + "|" + IniFile + "|" + Description;
}

bool TStoreInfoDesc::Parse(const std::string& text)
{
    Time.clear();
    IniFile.clear();
    Description.clear();
    const std::string line = TrimText(text);
    const size_t first = line.find('|');
    const size_t second = first == std::string::npos ? first : line.find('|', first + 1);
    // second is npos when either bar is missing, so a|b fails.
    if (second == std::string::npos)
        return false;
    Time = line.substr(0, first);
    IniFile = line.substr(first + 1, second - first - 1);
    Description = line.substr(second + 1);
    return true;
}
