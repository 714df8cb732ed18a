/*
 * Starts the log, the debug helper and the import settings in that order; the end stops the helper
 * before the log.
 */
#include "core/UModules.h"

#include "core/UDebugHelper.h"
#include "core/ULog.h"
#include "db/UDBImportSettings.h"

void InitProgramModules()
{
    TLog::Init();
    TDebugHelper::Init();
    TDBImportSettings::Load();
}

void DoneProgramModules()
{
    TDebugHelper::Done();
    TLog::Done();
}
