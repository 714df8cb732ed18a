#pragma once
// The settings of an export job, kept in section "Export" of a ".elt" file.
#include "transfer/UTaskKeys.h"
#include "transfer/UTaskSession.h"

#include <string>

class TDBDictionary;

// Where the rows come from (key "FromType").
enum class TExportFromType { Table = 0, Query = 1 };
// How files are named (key "NameType"); any stored value but FromField names
// them by row number.
enum class TExportNameType { FromField = 0, Serial = 1 };
// Where the extension comes from (key "ExtType"); any stored value but
// FromField takes the fixed Ext.
enum class TExportExtType { FromField = 0, Custom = 1 };
// Sub-folders of the unload folder (key "SubFolderCreateType").
enum class TSubFolderCreateType { None = 0, PerCount = 1, PerValue = 2 };

class TLobExportSession : public TTaskSession {
public:
    TLobExportSession();

    bool SameAs(const TTaskSession& other) const override;
    void WriteKeys(const std::string& fileName) const override;
    bool IsBlank() const override;
    std::unique_ptr<TTaskSession> CreateEmpty() const override;
    std::string GetDescription() const override;

    // Stores PerCount or PerValue as given, any other value as None.
    void SetSubFolderCreateType(TSubFolderCreateType value);
    TSubFolderCreateType GetSubFolderCreateType() const { return SubFolderCreateType; }

    // The export statement, also stored in Query. A free Query is used as it
    // stands, less one ";" at its very end. Otherwise the statement selects
    // LobField, then NameField when NameType is FromField, ExtField when
    // ExtType is FromField and SubField when SubFolderCreateType is PerValue,
    // from the table, with the
    // names quoted by the dictionary; then AppendWhere and
    // TrimTrailingSemicolon. (So after a run in table mode Query holds the
    // statement: whoever runs the session again sets Query first.)
    std::string BuildQuery(const TDBDictionary& dictionary);
    // The statement followed by Where: nothing when Where is blank; after
    // one blank when Where begins, after blanks, with "where" or "limit" (any
    // letter case); after " where " otherwise. Where is used as written.
    std::string AppendWhere(const std::string& statement) const;
    // The text without one ";" when that is its very last character.
    static std::string TrimTrailingSemicolon(const std::string& text);
    // The join of AppendWhere, for any where text; acceptLimit also lets a
    // text that begins with "limit" follow after one blank.
    static std::string AppendWhereText(const std::string& statement, const std::string& where, bool acceptLimit);

    TExportFromType FromType = TExportFromType::Table;
    std::string Schema;
    std::string Table;
    std::string Where;
    std::string Query;
    std::string LobField;
    TExportNameType NameType = TExportNameType::FromField;
    std::string NameField;
    TExportExtType ExtType = TExportExtType::FromField;
    std::string ExtField;
    std::string Ext;
    std::string UnloadFolder;
    int SubCount = 0;
    std::string SubField;

    // The keys of section "Export", in file order: visit(key, member,
    // default). A file without "SubFolderCreateType" takes it from the older
    // Boolean "CreateSubFolder" (ReadKeys).
    template <class Self, class Visit>
    static void ForEachKey(Self& s, Visit&& visit)
    {
        const std::string none;
        visit("FromType", s.FromType, TExportFromType::Table);
        visit("Schema", s.Schema, none);
        visit("Table", s.Table, none);
        visit("Where", s.Where, none, TKeyCoding::Statement);
        visit("Query", s.Query, none, TKeyCoding::Statement);
        visit("LobField", s.LobField, none);
        visit("NameType", s.NameType, TExportNameType::FromField);
        visit("NameField", s.NameField, none);
        visit("ExtType", s.ExtType, TExportExtType::FromField);
        visit("ExtField", s.ExtField, none);
        visit("Ext", s.Ext, none);
        visit("UnloadFolder", s.UnloadFolder, none);
        visit("SubFolderCreateType", s.SubFolderCreateType, TSubFolderCreateType::None);
        visit("SubCount", s.SubCount, 0);
        visit("SubField", s.SubField, none);
    }

protected:
    void ReadKeys(const std::string& fileName) override;

private:
    TSubFolderCreateType SubFolderCreateType = TSubFolderCreateType::None;
};
