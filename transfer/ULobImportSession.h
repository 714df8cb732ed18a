#pragma once
// The settings of an import job, kept in section "Import" of a ".ilt" file.
#include "transfer/UTaskSession.h"

class TLobImportSession : public TTaskSession {
public:
    TLobImportSession();

    bool SameAs(const TTaskSession& other) const override;
    void WriteKeys(const std::string& fileName) const override;
    bool IsBlank() const override;
    std::unique_ptr<TTaskSession> CreateEmpty() const override;
    std::string GetDescription() const override;

    std::string Schema;
    std::string Table;
    std::string LobField;
    std::string LoadFolder;
    bool IncludeSubFolder = false;
    std::string NameField;
    bool IncludeNameExt = false;
    // 0 inserts one row per file; any other value updates the matching row.
    int ImportType = 0;
    int ExtType = 0;
    // Extension of the files to import; empty means every file.
    std::string Ext;
    bool UseMoreOptions = false;
    std::string ExtensionField;
    std::string FolderField;
    bool AfterLoadFolder = false;

protected:
    void ReadKeys(const std::string& fileName) override;
};
