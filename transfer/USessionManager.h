#pragma once
// Owner of the saved-task list ("saved_tasks.txt" in the configuration
// folder, at most 5 entries per extension).
#include <memory>
#include <string>

class TMRUListFileStore;

class TSessionManager {
public:
    TSessionManager();
    ~TSessionManager();

    // The saved-task list, or none when its file could not be read.
    TMRUListFileStore* GetSavedTasks() const { return SavedTasks.get(); }

    static constexpr int SavedTaskMaxCount = 5;
    static std::string SavedTasksFileName();

private:
    std::unique_ptr<TMRUListFileStore> SavedTasks;
};
