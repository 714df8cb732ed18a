#include "core/UModules.h"

#include "core/UDebugHelper.h"
#include "core/ULog.h"

void InitProgramModules()
{
    TLog::Init();
    TDebugHelper::Init();
}

void DoneProgramModules()
{
    TDebugHelper::Done();
    TLog::Done();
}
