/*
 * Reads each setting again on every call and trims surrounding whitespace, so a value of only
 * spaces counts as unset. OpenHelpPage appends the path to the home page as given, adding no
 * separator.
 */
#include "ui/common/UHelpSettings.h"

#include "core/UAppSettings.h"
#include "core/UStringUtils.h"
#include "core/UUserServices.h"

std::string GetHomePageAddress()
{
    return TrimText(ReadAppSetting(AppSettingHomePage));
}

std::string GetSupportEmailAddress()
{
    return TrimText(ReadAppSetting(AppSettingSupportEmail));
}

std::string GetSchedulerProgram()
{
    return TrimText(ReadAppSetting(AppSettingSchedulerProgram));
}

void OpenHelpPage(const std::string& path)
{
    const std::string home = GetHomePageAddress();
    if (home.empty())
        TUserServices::Get().ShowMessage("No help address is set (\"HomePage\" in section \"App\" of conf.ini).");
    else
        TUserServices::Get().OpenUrl(home + path);
}
