/*
 * Keeps the one export option in a static flag and moves it between memory and the configuration
 * folder's "config.ini". Load and Save only add the fixed file name to LoadFrom and SaveTo.
 */
#include "ui/main/UQuillarySettings.h"

#include "core/UAppUtils.h"
#include "core/UIniFile.h"

#include <QFileInfo>

#include "core/UTextConv.h"

namespace {
constexpr const char* Section = "Export";
constexpr const char* KeyUseLobValueAsName = "UseLobValueAsName";
}

bool TQuillarySettings::UseLobValueAsName = false;

std::string TQuillarySettings::ConfigFileName()
{
    return GetAppDataDir() + "config.ini";
}

void TQuillarySettings::Load()
{
    LoadFrom(ConfigFileName());
}

void TQuillarySettings::LoadFrom(const std::string& fileName)
{
    // Without the file the flag keeps its current value instead of being reset.
    if (!QFileInfo::exists(ToQ(fileName)))
        return;
    const TIniFile ini(fileName);
    UseLobValueAsName = ini.ReadBool(Section, KeyUseLobValueAsName, false);
}

void TQuillarySettings::Save()
{
    // The folder is created first so that a new file can be written into it.
    EnsureAppDataDir();
    SaveTo(ConfigFileName());
}

void TQuillarySettings::SaveTo(const std::string& fileName)
{
    TIniFile ini(fileName);
    ini.WriteBool(Section, KeyUseLobValueAsName, UseLobValueAsName);
    ini.UpdateFile();
}
