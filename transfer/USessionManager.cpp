/*
 * Holds the saved-task list and routes the dialogs' save operations through TSessionSaver. The
 * list is created once in the constructor; if that throws, SavedTasks stays null and every list
 * operation gives an empty result or false. Saving uses the dialog set with SetSaveDialog and,
 * after a written save that asked for one, calls the batch-file handler.
 */
#include "transfer/USessionManager.h"

#include "core/UAppUtils.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UMRUListFileStore.h"
#include "transfer/UTaskSession.h"

#include <QFileInfo>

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

std::vector<std::string> TSessionManager::GetSavedTaskFiles() const
{
    std::vector<std::string> files;
    if (SavedTasks)
        for (int i = 0; i < SavedTasks->Count(); ++i)
            files.push_back(SavedTasks->GetItem(i));
    return files;
}

bool TSessionManager::RemoveSavedTask(const std::string& fileName)
{
    if (!SavedTasks)
        return false;
    for (int i = 0; i < SavedTasks->Count(); ++i) {
        if (SavedTasks->GetItem(i) != fileName)
            continue;
        // Success is judged by the count dropping after Delete; only the first matching entry is
        // removed.
        const int before = SavedTasks->Count();
        SavedTasks->Delete(i);
        return SavedTasks->Count() < before;
    }
    return false;
}

TSaveAnswer TSessionManager::ConfirmSaveChanges(TTaskSession& session)
{
    return TSessionSaver(session).ConfirmSave();
}

bool TSessionManager::SaveChangedSession(TTaskSession& session)
{
    TSessionSaver saver(session);
    const bool written = saver.Save(SaveDialog);
    // The handler is called only when the write happened, the user asked for a batch file and a
    // handler is set.
    if (written && saver.GetMakeBatch() && BatchFileHandler)
        BatchFileHandler(session.GetFileName());
    return written;
}

bool TSessionManager::SaveSession(TTaskSession& session)
{
    // Its result is ignored: a cancelled dialog still counts as success when the session's
    // existing file is on disk.
    SaveChangedSession(session);
    return !session.GetFileName().empty() && QFileInfo::exists(QString::fromStdString(session.GetFileName()));
}
