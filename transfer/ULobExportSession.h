#pragma once
// The settings of an export job, kept in section "Export" of a ".elt" file.
#include "transfer/UTaskSession.h"

class TLobExportSession : public TTaskSession {
public:
    TLobExportSession();

    bool SameAs(const TTaskSession& other) const override;
    void WriteKeys(const std::string& fileName) const override;
    bool IsBlank() const override;
    std::unique_ptr<TTaskSession> CreateEmpty() const override;
    std::string GetDescription() const override;

    // Stores 1 or 2 as given, any other value as 0.
    void SetSubFolderCreateType(int value);
    int GetSubFolderCreateType() const { return SubFolderCreateType; }

    // 0 a table, 1 a free query.
    int FromType = 0;
    std::string Schema;
    std::string Table;
    std::string Where;
    std::string Query;
    std::string LobField;
    // 0 names from NameField; any other value: the row number.
    int NameType = 0;
    std::string NameField;
    // 0 extension from ExtField; any other value: the fixed Ext.
    int ExtType = 0;
    std::string ExtField;
    std::string Ext;
    std::string UnloadFolder;
    int SubCount = 0;
    std::string SubField;

protected:
    void ReadKeys(const std::string& fileName) override;

private:
    // 0 none, 1 one folder per SubCount rows, 2 one per value of SubField.
    int SubFolderCreateType = 0;
};
