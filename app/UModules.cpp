/*
 * Starts the log, the debug helper, the import settings and the stored passphrase setting.
 * Teardown stops only the debug helper and the log, in reverse order.
 */
#include "app/UModules.h"

#include "core/UDebugHelper.h"
#include "core/ULog.h"
#include "db/UDBImportSettings.h"
#include "db/UPasswordCipher.h"

void InitProgramModules()
{
    TLog::Init();
    TDebugHelper::Init();
    TDBImportSettings::Load();
    LoadStoredPasswordPassPhraseSetting();
}

void DoneProgramModules()
{
    TDebugHelper::Done();
    TLog::Done();
}
