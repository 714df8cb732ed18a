/*
 * Reads the home page, support address and scheduler program from the application settings,
 * trimmed, so a blank setting comes back empty.
 */
#include "ui/UHelpSettings.h"

#include "core/UAppSettings.h"
#include "core/UStringUtils.h"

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
