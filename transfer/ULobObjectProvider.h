#pragma once
// Creates the bulk-transfer engines on the program's connection and
// dictionary. The application object implements it and hands it to the
// session executors and the job dialogs; the caller owns what it returns.
#include <memory>

class TLobExporter;
class TLobImporter;
class TLobMerger;

class TLobObjectProvider {
public:
    virtual ~TLobObjectProvider() = default;

    virtual std::unique_ptr<TLobImporter> CreateImporter() const = 0;
    virtual std::unique_ptr<TLobExporter> CreateExporter() const = 0;
    virtual std::unique_ptr<TLobMerger> CreateMerger() const = 0;
};
