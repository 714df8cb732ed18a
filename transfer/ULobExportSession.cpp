#include "transfer/ULobExportSession.h"

#include "core/UStringUtils.h"
#include "db/UDBDictionary.h"
#include "platform/UIniFile.h"
#include "transfer/UTaskTextValue.h"

TLobExportSession::TLobExportSession() : TTaskSession("Export Lob Task (*.elt)|*.elt", "elt", "Export") {}

void TLobExportSession::SetSubFolderCreateType(int value)
{
    SubFolderCreateType = (value == 1 || value == 2) ? value : 0;
}

bool TLobExportSession::SameAs(const TTaskSession& other) const
{
    const auto* o = dynamic_cast<const TLobExportSession*>(&other);
    return o && FromType == o->FromType && Schema == o->Schema && Table == o->Table && Where == o->Where &&
           Query == o->Query && LobField == o->LobField && NameType == o->NameType && NameField == o->NameField &&
           ExtType == o->ExtType && ExtField == o->ExtField && Ext == o->Ext && UnloadFolder == o->UnloadFolder &&
           SubFolderCreateType == o->SubFolderCreateType && SubCount == o->SubCount && SubField == o->SubField;
}

void TLobExportSession::WriteKeys(const std::string& fileName) const
{
    TIniFile ini(fileName);
    const std::string& s = GetSection();
    ini.WriteInteger(s, "FromType", FromType);
    ini.WriteString(s, "Schema", Schema);
    ini.WriteString(s, "Table", Table);
    // Stored so that a text of many lines reads back unchanged.
    ini.WriteString(s, "Where", EncodeTaskTextValue(Where));
    ini.WriteString(s, "Query", EncodeTaskTextValue(Query));
    ini.WriteString(s, "LobField", LobField);
    ini.WriteInteger(s, "NameType", NameType);
    ini.WriteString(s, "NameField", NameField);
    ini.WriteInteger(s, "ExtType", ExtType);
    ini.WriteString(s, "ExtField", ExtField);
    ini.WriteString(s, "Ext", Ext);
    ini.WriteString(s, "UnloadFolder", UnloadFolder);
    ini.WriteInteger(s, "SubFolderCreateType", SubFolderCreateType);
    ini.WriteInteger(s, "SubCount", SubCount);
    ini.WriteString(s, "SubField", SubField);
    ini.UpdateFile();
}

void TLobExportSession::ReadKeys(const std::string& fileName)
{
    const TIniFile ini(fileName);
    const std::string& s = GetSection();
    FromType = ini.ReadInteger(s, "FromType", 0);
    Schema = ini.ReadString(s, "Schema");
    Table = ini.ReadString(s, "Table");
    Where = DecodeTaskTextValue(ini.ReadString(s, "Where"));
    Query = DecodeTaskTextValue(ini.ReadString(s, "Query"));
    LobField = ini.ReadString(s, "LobField");
    NameType = ini.ReadInteger(s, "NameType", 0);
    NameField = ini.ReadString(s, "NameField");
    ExtType = ini.ReadInteger(s, "ExtType", 0);
    ExtField = ini.ReadString(s, "ExtField");
    Ext = ini.ReadString(s, "Ext");
    UnloadFolder = ini.ReadString(s, "UnloadFolder");
    const int subFolderCreateType = ini.ReadInteger(s, "SubFolderCreateType", -1);
    if (subFolderCreateType == -1)
        SubFolderCreateType = ini.ReadBool(s, "CreateSubFolder", false) ? 1 : 0;
    else
        SetSubFolderCreateType(subFolderCreateType);
    SubCount = ini.ReadInteger(s, "SubCount", 0);
    SubField = ini.ReadString(s, "SubField");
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
    if (FromType == 0)
        from = "From : " + Table;
    else if (FromType == 1)
        from = "From : " + Query;
    return from + "\r\nTo : " + UnloadFolder;
}

std::string TLobExportSession::BuildQuery(const TDBDictionary& dictionary)
{
    if (!Query.empty()) {
        Query = TrimTrailingSemicolon(Query);
        return Query;
    }
    std::string sql = "select " + dictionary.QuoteName(LobField);
    const auto addColumn = [&](const std::string& name) {
        sql += ',';
        sql += dictionary.QuoteName(name);
    };
    if (NameType == 0)
        addColumn(NameField);
    if (ExtType == 0)
        addColumn(ExtField);
    if (SubFolderCreateType == 2)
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
    if (trimmed.rfind("where", 0) == 0 || (acceptLimit && trimmed.rfind("limit", 0) == 0))
        return statement + " " + where;
    return statement + " where " + where;
}

std::string TLobExportSession::TrimTrailingSemicolon(const std::string& text)
{
    return !text.empty() && text.back() == ';' ? text.substr(0, text.size() - 1) : text;
}
