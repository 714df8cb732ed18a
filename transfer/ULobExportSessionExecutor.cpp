/*
 * Runs an export session through the exporter it owns. Execute checks the session's type, hands
 * the session to the exporter, decides whether rows are counted first, and runs it via
 * RunConverter. The constructor refuses a null exporter, so Execute and Stop can dereference it.
 */
#include "transfer/ULobExportSessionExecutor.h"

#include "transfer/ULobExportSession.h"
#include "transfer/ULobExporter.h"

#include <stdexcept>
#include <utility>

TLobExportSessionExecutor::TLobExportSessionExecutor(std::unique_ptr<TLobExporter> exporter)
    : Converter(std::move(exporter))
{
    if (!Converter)
        throw std::runtime_error("The export executor needs an exporter.");
}

TLobExportSessionExecutor::~TLobExportSessionExecutor() = default;

bool TLobExportSessionExecutor::Execute()
{
    auto* session = dynamic_cast<TLobExportSession*>(Session);
    if (!session)
        throw std::runtime_error("Invalid session: the export executor runs an export session.");
    Converter->SetExportSession(session);
    // Nothing shows the progress of a command-line run: no counting pass.
    Converter->SetCountTotal(RunMode != TRunMode::CommandLine);
    return RunConverter(*Converter, "In TLobExportSessionExecutor.Execute, ", "Lob Export Has Exception.");
}

void TLobExportSessionExecutor::Stop()
{
    Converter->Stop();
}
