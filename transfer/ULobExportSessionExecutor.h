#pragma once
// Runs an export session (TLobExportSession) with the program's exporter.
#include "transfer/USessionExecutor.h"

#include <memory>

class TLobExporter;

class TLobExportSessionExecutor : public TSessionExecutor {
public:
    // The exporter comes from the application object's LOB object factory.
    TLobExportSessionExecutor();
    // Runs the jobs with the given exporter (for callers that build it
    // on their own connection).
    explicit TLobExportSessionExecutor(std::unique_ptr<TLobExporter> converter);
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
