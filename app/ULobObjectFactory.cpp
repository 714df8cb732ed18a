/*
 * Builds the importer, exporter and merger, and wires each one through a shared helper to the DB
 * object factory's connection and dictionary.
 */
#include "app/ULobObjectFactory.h"

#include "app/UDBObjectFactory.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobImporter.h"
#include "transfer/ULobMerger.h"

namespace {
template <typename T>
std::unique_ptr<T> OnProgramConnection(std::unique_ptr<T> converter, TDBObjectFactory* factory)
{
    // With a null factory the engine comes back unwired. With a factory of a kind other than
    // "SQLite", the dictionary it gets is null.
    if (factory) {
        converter->SetConnection(factory->GetConnection());
        converter->SetDictionary(factory->GetDictionary());
    }
    return converter;
}
}

std::unique_ptr<TLobImporter> TLobObjectFactory::CreateImporter() const
{
    return OnProgramConnection(std::make_unique<TLobImporter>(), DBObjectFactory);
}

std::unique_ptr<TLobExporter> TLobObjectFactory::CreateExporter() const
{
    return OnProgramConnection(std::make_unique<TLobExporter>(), DBObjectFactory);
}

std::unique_ptr<TLobMerger> TLobObjectFactory::CreateMerger() const
{
    return OnProgramConnection(std::make_unique<TLobMerger>(), DBObjectFactory);
}
