#pragma once
// The session object factory of this program: an import task (".ilt") or an
// export task (".elt"), told apart by the file's extension compared exactly,
// letter case included ("job.ILT" is no task file).
#include "transfer/USessionObjectFactory.h"

class TLobObjectProvider;
class TMRUListFileStore;

class TQuillarySessionObjectFactory : public TSessionObjectFactory {
public:
    // The executors run with engines of lobObjects; the sessions join the
    // saved-task list (none: no list).
    explicit TQuillarySessionObjectFactory(const TLobObjectProvider* lobObjects,
                                           TMRUListFileStore* savedTaskList = nullptr)
        : LobObjects(lobObjects), SavedTaskList(savedTaskList)
    {
    }

    static constexpr const char* ImportTaskExt = ".ilt";
    static constexpr const char* ExportTaskExt = ".elt";

    bool CanHandle(const std::string& fileName) const override;
    // A TLobImportSession or TLobExportSession loaded from the file (its
    // FileName made absolute).
    std::unique_ptr<TTaskSession> CreateSession(const std::string& fileName) const override;
    // A TLobImportSessionExecutor or TLobExportSessionExecutor.
    std::unique_ptr<TSessionExecutor> CreateExecutor(const std::string& fileName) const override;
    // A TLogConvertOutputer on logFile. With no log file its lines go to
    // stderr instead (TStderrConvertOutputer). fileName is not used.
    std::unique_ptr<TOutputer> CreateOutputer(const std::string& fileName, const std::string& logFile) const override;

private:
    const TLobObjectProvider& RequireLobObjects() const;

    const TLobObjectProvider* LobObjects;
    TMRUListFileStore* SavedTaskList;
};
