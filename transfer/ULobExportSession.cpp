/*
 * Holds the export task's settings: it reads and writes the "Export" section through the
 * ForEachKey visitor, compares two sessions by the texts of their keys, describes the job, and
 * builds the SQL statement the exporter runs. BuildQuery needs the dictionary for quoting names
 * and writes its result back into Query.
 */
#include "transfer/ULobExportSession.h"

#include "core/UIniFile.h"
#include "core/UStringUtils.h"
#include "db/UDBDictionary.h"
#include "transfer/UTaskKeys.h"

TLobExportSession::TLobExportSession() : TTaskSession("Export Lob Task (*.elt)|*.elt", "elt", "Export") {}

void TLobExportSession::SetSubFolderCreateType(TSubFolderCreateType value)
{
    // A number read from a file outside 0 to 2 thus becomes None.
    SubFolderCreateType = (value == TSubFolderCreateType::PerCount || value == TSubFolderCreateType::PerValue)
                              ? value
                              : TSubFolderCreateType::None;
}

bool TLobExportSession::SameAs(const TTaskSession& other) const
{
    const auto* o = dynamic_cast<const TLobExportSession*>(&other);
    // The other session must also be an export session. Then every key's text must match for the
    // two to be the same.
    return o && TaskKeyTexts(*this) == TaskKeyTexts(*o);
}

void TLobExportSession::WriteKeys(const std::string& fileName) const
{
    TIniFile ini(fileName);
    ForEachKey(*this, TTaskKeyWriter(ini, GetSection()));
    // The keys are only written to the file here.
    ini.UpdateFile();
}

void TLobExportSession::ReadKeys(const std::string& fileName)
{
    const TIniFile ini(fileName);
    const std::string& s = GetSection();
    ForEachKey(*this, TTaskKeyReader(ini, s));
    // A value of -1 means the key is absent: an older file's CreateSubFolder true becomes
    // PerCount. Otherwise the value read is passed through the setter so an out-of-range number
    // becomes None.
    if (ini.ReadInteger(s, "SubFolderCreateType", -1) == -1)
        SubFolderCreateType = ini.ReadBool(s, "CreateSubFolder", false) ? TSubFolderCreateType::PerCount
                                                                         : TSubFolderCreateType::None;
    else
        SetSubFolderCreateType(SubFolderCreateType);
}

bool TLobExportSession::IsBlank() const
{
    return GetFileName().empty() && IsBlankFolder(UnloadFolder);
}

std::unique_ptr<TTaskSession> TLobExportSession::CreateEmpty() const
{
    return std::make_unique<TLobExportSession>();
}

std::string TLobExportSession::GetDescription() const
{
    std::string from;
    // Any other FromType gives no "From" part, only "\r\nTo : " and the folder.
    if (FromType == TExportFromType::Table)
        from = "From : " + Table;
    else if (FromType == TExportFromType::Query)
        from = "From : " + Query;
    return from + "\r\nTo : " + UnloadFolder;
}

std::string TLobExportSession::BuildQuery(const TDBDictionary& dictionary)
{
    // A non-empty Query wins even when FromType is Table.
    if (!Query.empty()) {
        Query = TrimTrailingSemicolon(Query);
        return Query;
    }
    // With NameType FromField, Where "id > 5" gives select <LobField>,<NameField> from
    // <schema.table> where id > 5, each name quoted by the dictionary.
    std::string sql = "select " + dictionary.QuoteName(LobField);
    const auto addColumn = [&](const std::string& name) {
        sql += ',';
        sql += dictionary.QuoteName(name);
    };
    if (NameType == TExportNameType::FromField)
        addColumn(NameField);
    if (ExtType == TExportExtType::FromField)
        addColumn(ExtField);
    if (SubFolderCreateType == TSubFolderCreateType::PerValue)
        addColumn(SubField);
    sql += " from ";
    sql += dictionary.QuoteTableName(Schema, Table);
    Query = TrimTrailingSemicolon(AppendWhere(sql));
    return Query;
}

std::string TLobExportSession::AppendWhere(const std::string& statement) const
{
    return AppendWhereText(statement, Where, true);
}

std::string TLobExportSession::AppendWhereText(const std::string& statement, const std::string& where,
                                               bool acceptLimit)
{
    const std::string trimmed = LowerCaseAscii(TrimText(where));
    if (trimmed.empty())
        return statement;
    // The prefix test runs on the trimmed, lower-cased text, but the original text is appended.
    // For example "  LIMIT 10" yields statement + " " + "  LIMIT 10".
    if (trimmed.rfind("where", 0) == 0 || (acceptLimit && trimmed.rfind("limit", 0) == 0))
        return statement + " " + where;
    return statement + " where " + where;
}

std::string TLobExportSession::TrimTrailingSemicolon(const std::string& text)
{
    // Only one ";" is removed: "x;;" becomes "x;", and "x; " is kept as it is.
    return !text.empty() && text.back() == ';' ? text.substr(0, text.size() - 1) : text;
}
