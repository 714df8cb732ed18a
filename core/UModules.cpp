#include "core/UModules.h"

#include "core/UDebugHelper.h"
#include "core/ULog.h"
#include "db/UPasswordCipher.h"

void InitProgramModules()
{
    TLog::Init();
    TDebugHelper::Init();
    LoadStoredPasswordPassPhraseSetting();
}

void DoneProgramModules()
{
    TDebugHelper::Done();
    TLog::Done();
}
