/*
 * Runs an import session by giving it to the owned importer and running that through RunConverter;
 * the constructor refuses a null importer, so Execute and Stop use it unchecked.
 */
#include "transfer/ULobImportSessionExecutor.h"

#include "transfer/ULobImportSession.h"
#include "transfer/ULobImporter.h"

#include <stdexcept>
#include <utility>

TLobImportSessionExecutor::TLobImportSessionExecutor(std::unique_ptr<TLobImporter> importer)
    : Converter(std::move(importer))
{
    if (!Converter)
        throw std::runtime_error("The import executor needs an importer.");
}

TLobImportSessionExecutor::~TLobImportSessionExecutor() = default;

bool TLobImportSessionExecutor::Execute()
{
    auto* session = dynamic_cast<TLobImportSession*>(Session);
    if (!session)
        throw std::runtime_error("Invalid session: the import executor runs an import session.");
    // Set before every run, because the importer reads its settings from the session anew each
    // run.
    Converter->SetImportSession(session);
    return RunConverter(*Converter, "In TLobImportSessionExecutor.Execute, ", "Lob Import Has Exception.");
}

void TLobImportSessionExecutor::Stop()
{
    Converter->Stop();
}
