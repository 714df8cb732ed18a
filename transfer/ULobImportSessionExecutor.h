#pragma once
// Runs an import session (TLobImportSession) with the program's importer.
#include "transfer/USessionExecutor.h"

#include <memory>

class TLobImporter;

class TLobImportSessionExecutor : public TSessionExecutor {
public:
    // Runs its sessions with this importer (one of the program's, from
    // its large-object provider); raises when there is none.
    explicit TLobImportSessionExecutor(std::unique_ptr<TLobImporter> importer);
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
