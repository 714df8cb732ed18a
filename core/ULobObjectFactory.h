#pragma once
// Creates the two bulk-transfer engines on the program's connection and
// dictionary (those of the DB object factory it was given).
#include <memory>

class TDBObjectFactory;
class TLobExporter;
class TLobImporter;

class TLobObjectFactory {
public:
    explicit TLobObjectFactory(TDBObjectFactory* dbObjectFactory) : DBObjectFactory(dbObjectFactory) {}
    virtual ~TLobObjectFactory() = default;

    virtual std::unique_ptr<TLobImporter> CreateImporter() const;
    std::unique_ptr<TLobExporter> CreateExporter() const;

private:
    TDBObjectFactory* DBObjectFactory;
};
