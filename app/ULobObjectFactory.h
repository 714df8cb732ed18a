#pragma once
// Creates the three bulk-transfer engines on the program's connection and
// dictionary (those of the DB object factory it was given).
#include "transfer/ULobObjectProvider.h"

#include <memory>

class TDBObjectFactory;
class TLobExporter;
class TLobImporter;
class TLobMerger;

class TLobObjectFactory : public TLobObjectProvider {
public:
    explicit TLobObjectFactory(TDBObjectFactory* dbObjectFactory) : DBObjectFactory(dbObjectFactory) {}
    virtual ~TLobObjectFactory() = default;

    std::unique_ptr<TLobImporter> CreateImporter() const override;
    std::unique_ptr<TLobExporter> CreateExporter() const override;
    std::unique_ptr<TLobMerger> CreateMerger() const override;

private:
    TDBObjectFactory* DBObjectFactory;
};
