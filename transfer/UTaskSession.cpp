/*
 * Keeps the file name, filter, extension and section that every job session shares, and routes
 * loading and saving through the subclass's ReadKeys and WriteKeys. Both loading and saving set
 * FileName and add it to the saved-task list before touching the keys. IsModified reads the stored
 * file into a fresh session from CreateEmpty and compares the two with SameAs.
 */
#include "transfer/UTaskSession.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UMRUListFileStore.h"

#include <QFile>

#include "core/UTextConv.h"

#include <exception>

TTaskSession::TTaskSession(std::string fileFilter, std::string defaultExt, std::string section)
    : FileFilter(std::move(fileFilter)), DefaultExt(std::move(defaultExt)), Section(std::move(section))
{
}

void TTaskSession::SaveToFile(const std::string& fileName)
{
    FileName = fileName;
    const QString name = ToQ(fileName);
    if (QFile::exists(name)) {
        const QString backup = name + QStringLiteral(".bak");
        // The old backup is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(backup);
        QFile::copy(name, backup);
    }
    // The list is updated before writing, so a write that raises still leaves the file listed.
    AddToSavedList();
    WriteKeys(fileName);
}

void TTaskSession::LoadFromFile(const std::string& fileName)
{
    FileName = fileName;
    AddToSavedList();
    ReadKeys(fileName);
}

void TTaskSession::AddToSavedList()
{
    if (!SavedTaskList || FileName.empty())
        return;
    try {
        if (!SavedTaskList->Contains(FileName))
            SavedTaskList->Add(FileName);
    } catch (const std::exception& e) {
        TLog::Global()->Info(std::string("Saved-task list not updated: ") + e.what());
    }
}

bool TTaskSession::IsModified() const
{
    if (FileName.empty())
        return true;
    std::unique_ptr<TTaskSession> stored = CreateEmpty();
    stored->ReadKeys(FileName);
    return !SameAs(*stored);
}

std::string TTaskSession::GetCaption() const
{
    return FileName.empty() ? GetDescription() : FileName;
}

bool TTaskSession::IsBlankFolder(const std::string& folder)
{
    return folder.empty() || folder == FolderPlaceholder;
}
