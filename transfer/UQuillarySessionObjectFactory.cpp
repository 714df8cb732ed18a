/*
 * Maps a task file to its import or export session, executor and outputer by its extension.
 * CreateSession picks the session type, attaches the saved-task list, checks the file and loads it
 * under an absolute, normalised path. CreateExecutor builds the matching executor around a fresh
 * engine from the provider. CreateOutputer picks a log-file or stderr outputer. The provider is
 * needed only by CreateExecutor, which raises when it is missing.
 */
#include "transfer/UQuillarySessionObjectFactory.h"

#include "core/UTextFileUtils.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobExportSessionExecutor.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobImportSession.h"
#include "transfer/ULobImportSessionExecutor.h"
#include "transfer/ULobImporter.h"
#include "transfer/ULobObjectProvider.h"
#include "transfer/ULogConvertOutputer.h"
#include "transfer/UStderrConvertOutputer.h"
#include "transfer/UTaskFileCheck.h"

#include <filesystem>
#include <stdexcept>

namespace {
bool IsImportTask(const std::string& fileName)
{
    return ExtractFileExt(fileName) == TQuillarySessionObjectFactory::ImportTaskExt;
}

bool IsExportTask(const std::string& fileName)
{
    return ExtractFileExt(fileName) == TQuillarySessionObjectFactory::ExportTaskExt;
}
}

bool TQuillarySessionObjectFactory::CanHandle(const std::string& fileName) const
{
    return IsImportTask(fileName) || IsExportTask(fileName);
}

std::unique_ptr<TTaskSession> TQuillarySessionObjectFactory::CreateSession(const std::string& fileName) const
{
    // Stays null for an unknown extension, so the caller gets none and nothing is checked or
    // loaded.
    std::unique_ptr<TTaskSession> session;
    if (IsImportTask(fileName))
        session = std::make_unique<TLobImportSession>();
    else if (IsExportTask(fileName))
        session = std::make_unique<TLobExportSession>();
    if (session)
        session->SetSavedTaskList(SavedTaskList);
    // As an absolute path: the saved-task list that the file joins is used
    // later from another working folder. A file that cannot serve as a task
    // says why instead of giving a job of empty settings.
    if (session) {
        // The check runs before loading, with the session's own section name, so a file that
        // cannot serve as this kind of task is rejected before any setting is read.
        CheckTaskFile(fileName, session->GetSection());
        session->LoadFromFile(std::filesystem::absolute(fileName).lexically_normal().string());
    }
    return session;
}

std::unique_ptr<TSessionExecutor> TQuillarySessionObjectFactory::CreateExecutor(const std::string& fileName) const
{
    // Each executor is handed a new engine of its own; RequireLobObjects raises before anything is
    // built when no provider was given.
    if (IsImportTask(fileName))
        return std::make_unique<TLobImportSessionExecutor>(RequireLobObjects().CreateImporter());
    if (IsExportTask(fileName))
        return std::make_unique<TLobExportSessionExecutor>(RequireLobObjects().CreateExporter());
    return nullptr;
}

std::unique_ptr<TOutputer> TQuillarySessionObjectFactory::CreateOutputer(const std::string&,
                                                                         const std::string& logFile) const
{
    if (logFile.empty())
        return std::make_unique<TStderrConvertOutputer>();
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->SetLogFileName(logFile);
    return outputer;
}

const TLobObjectProvider& TQuillarySessionObjectFactory::RequireLobObjects() const
{
    if (!LobObjects)
        throw std::runtime_error("No large-object engines to run the task with.");
    return *LobObjects;
}
