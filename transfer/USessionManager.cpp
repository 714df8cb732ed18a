#include "transfer/USessionManager.h"

#include "core/UAppUtils.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UMRUListFileStore.h"

#include <exception>

TSessionManager::TSessionManager()
{
    try {
        SavedTasks = std::make_unique<TMRUListFileStore>(SavedTasksFileName(), SavedTaskMaxCount);
    } catch (const std::exception& e) {
        // The list is a convenience; without it every job still runs.
        TLog::Global()->Info(std::string("Saved-task list not available: ") + e.what());
    }
}

TSessionManager::~TSessionManager() = default;

std::string TSessionManager::SavedTasksFileName()
{
    return GetAppDataDir() + "saved_tasks.txt";
}
