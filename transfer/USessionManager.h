#pragma once
// Owner of the saved-task list ("saved_tasks.txt" in the configuration
// folder, at most 5 entries per extension), and the save operations of the
// job dialogs: the question before a changed session's dialog closes, and
// the "Save Session" dialog.
#include "transfer/USessionSaver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMRUListFileStore;
class TTaskSession;

class TSessionManager {
public:
    TSessionManager();
    ~TSessionManager();

    // The saved-task list, or none when its file could not be read.
    TMRUListFileStore* GetSavedTasks() const { return SavedTasks.get(); }
    // The saved task files, newest first (none without a list).
    std::vector<std::string> GetSavedTaskFiles() const;
    // Removes the file from the saved-task list; false when it is not there
    // or the list cannot be rewritten.
    bool RemoveSavedTask(const std::string& fileName);

    // The "Save Session" dialog (not owned; the window layer's). Without one
    // no session is saved.
    void SetSaveDialog(TSessionSaveDialog* dialog) { SaveDialog = dialog; }
    TSessionSaveDialog* GetSaveDialog() const { return SaveDialog; }
    // Called with the saved file's name after "Save && Make Batch File".
    using TBatchFileHandler = std::function<void(const std::string& taskFileName)>;
    void SetBatchFileHandler(TBatchFileHandler handler) { BatchFileHandler = std::move(handler); }

    // Asks whether the changed session is to be saved (see
    // TSessionSaver::ConfirmSave): DontSave without a question for a blank or
    // unchanged session.
    TSaveAnswer ConfirmSaveChanges(TTaskSession& session);
    // The save dialog, then the save and, when asked for, the batch file.
    // True when the session's file exists afterwards, also when the dialog
    // was cancelled for a session that already had its file. A failed write
    // raises.
    bool SaveSession(TTaskSession& session);
    // As SaveSession, but true only when the session was written now.
    bool SaveChangedSession(TTaskSession& session);

    static constexpr int SavedTaskMaxCount = 5;
    static std::string SavedTasksFileName();

private:
    std::unique_ptr<TMRUListFileStore> SavedTasks;
    TSessionSaveDialog* SaveDialog = nullptr;
    TBatchFileHandler BatchFileHandler;
};
