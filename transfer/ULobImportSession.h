#pragma once
// The settings of an import job, kept in section "Import" of a ".ilt" file.
#include "transfer/UTaskSession.h"

#include <string>

// What an import does with each file (key "ImportType"); any stored value
// but Insert updates.
enum class TImportType { Insert = 0, Update = 1 };
// Which files the dialog offers to import (key "ExtType"); the importer
// itself reads only Ext.
enum class TImportExtType { All = 0, Custom = 1 };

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
    // Insert adds one row per file; any other value updates the matching row.
    TImportType ImportType = TImportType::Insert;
    TImportExtType ExtType = TImportExtType::All;
    // Extension of the files to import; empty means every file.
    std::string Ext;
    bool UseMoreOptions = false;
    std::string ExtensionField;
    std::string FolderField;
    bool AfterLoadFolder = false;

    // The keys of section "Import", in file order: visit(key, member, default).
    template <class Self, class Visit>
    static void ForEachKey(Self& s, Visit&& visit)
    {
        const std::string none;
        visit("Schema", s.Schema, none);
        visit("Table", s.Table, none);
        visit("LobField", s.LobField, none);
        visit("LoadFolder", s.LoadFolder, none);
        visit("IncludeSubFolder", s.IncludeSubFolder, false);
        visit("NameField", s.NameField, none);
        visit("IncludeNameExt", s.IncludeNameExt, false);
        visit("ImportType", s.ImportType, TImportType::Insert);
        visit("ExtType", s.ExtType, TImportExtType::All);
        visit("Ext", s.Ext, none);
        visit("UseMoreOptions", s.UseMoreOptions, true);
        visit("ExtensionField", s.ExtensionField, none);
        visit("FolderField", s.FolderField, none);
        visit("AfterLoadFolder", s.AfterLoadFolder, false);
    }

protected:
    void ReadKeys(const std::string& fileName) override;
};
