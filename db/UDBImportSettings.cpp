/*
 * Fills the class's static import settings from the "DBImport" section of an INI file.
 */
#include "db/UDBImportSettings.h"

#include "core/UAppUtils.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UTextConv.h"
#include "core/UIniFile.h"

#include <QFileInfo>

#include <exception>

std::string TDBImportSettings::DefaultFieldType;
char TDBImportSettings::DecimalSeparator = '.';

void TDBImportSettings::Load()
{
    LoadFrom(GetAppDataDir() + "config.ini");
}

void TDBImportSettings::LoadFrom(const std::string& fileName)
{
    // Set before the existence check, so a missing file still leaves the regional separator and
    // not one from an earlier load.
    DecimalSeparator = GetDecimalSeparator();
    if (!QFileInfo::exists(ToQ(fileName)))
        return;
    try {
        const TIniFile ini(fileName);
        DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType");
        const std::string separator = ini.ReadString("DBImport", "DecimalSeparator");
        // Only the first byte is kept, so "," gives ','; an empty value keeps the regional
        // separator.
        if (!separator.empty())
            DecimalSeparator = separator[0];
    } catch (const std::exception& e) {
        TLog::Global()->Error(e.what());
    }
}
