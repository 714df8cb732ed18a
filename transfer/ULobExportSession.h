#pragma once
// The settings of an export job, kept in section "Export" of a ".elt" file.
#include "transfer/UTaskSession.h"

class TDBDictionary;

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

    // The export statement, also stored in Query. A free Query is used as it
    // stands, less one ";" at its very end. Otherwise the statement selects
    // LobField, then NameField when NameType is 0, ExtField when ExtType is
    // 0 and SubField when SubFolderCreateType is 2, from the table, with the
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
