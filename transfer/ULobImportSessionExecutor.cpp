#include "transfer/ULobImportSessionExecutor.h"

#include "core/ULobObjectFactory.h"
#include "core/UQuillary.h"
#include "transfer/ULobImportSession.h"
#include "transfer/ULobImporter.h"

#include <stdexcept>
#include <utility>

TLobImportSessionExecutor::TLobImportSessionExecutor()
    : Converter(TQuillary::Instance()->GetLobObjectFactory()->CreateImporter())
{
}

TLobImportSessionExecutor::TLobImportSessionExecutor(std::unique_ptr<TLobImporter> converter)
    : Converter(std::move(converter))
{
    if (!Converter)
        throw std::invalid_argument("The import executor needs an importer.");
}

TLobImportSessionExecutor::~TLobImportSessionExecutor() = default;

bool TLobImportSessionExecutor::Execute()
{
    auto* session = dynamic_cast<TLobImportSession*>(Session);
    if (!session)
        throw std::runtime_error("Invalid session: the import executor runs an import session.");
    Converter->SetImportSession(session);
    return RunConverter(*Converter, "In TLobImportSessionExecutor.Execute, ", "Lob Import Has Exception.");
}

void TLobImportSessionExecutor::Stop()
{
    Converter->Stop();
}
