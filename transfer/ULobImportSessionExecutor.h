#pragma once
// Runs an import session (TLobImportSession) with the program's importer.
#include "transfer/USessionExecutor.h"

#include <memory>

class TLobImporter;

class TLobImportSessionExecutor : public TSessionExecutor {
public:
    // The importer comes from the application object's LOB object factory.
    TLobImportSessionExecutor();
    // Runs the jobs with the given importer (for callers that build it
    // on their own connection).
    explicit TLobImportSessionExecutor(std::unique_ptr<TLobImporter> converter);
    ~TLobImportSessionExecutor() override;

    // Raises at once when the session is not an import session; a job error
    // is logged as "In TLobImportSessionExecutor.Execute, " + its message and
    // the report text is "Lob Import Has Exception.".
    bool Execute() override;
    void Stop() override;

    TLobImporter& GetConverter() const { return *Converter; }

private:
    std::unique_ptr<TLobImporter> Converter;
};
