#pragma once
// The session object factory of this program: an import task (".ilt") or an
// export task (".elt"), told apart by the file's extension compared exactly,
// letter case included ("job.ILT" is no task file).
#include "transfer/USessionObjectFactory.h"

class TQuillarySessionObjectFactory : public TSessionObjectFactory {
public:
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
};
