#pragma once
// Runs an export session (TLobExportSession) with the program's exporter.
#include "transfer/USessionExecutor.h"

#include <memory>

class TLobExporter;

class TLobExportSessionExecutor : public TSessionExecutor {
public:
    // Runs its sessions with this exporter (one of the program's, from
    // its large-object provider); raises when there is none.
    explicit TLobExportSessionExecutor(std::unique_ptr<TLobExporter> exporter);
    ~TLobExportSessionExecutor() override;

    // Raises at once when the session is not an export session; a job error
    // is logged as "In TLobExportSessionExecutor.Execute, " + its message and
    // the report text is "Lob Export Has Exception.".
    bool Execute() override;
    void Stop() override;

    TLobExporter& GetConverter() const { return *Converter; }

private:
    std::unique_ptr<TLobExporter> Converter;
};
