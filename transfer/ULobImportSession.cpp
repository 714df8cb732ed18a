#include "transfer/ULobImportSession.h"

#include "core/UIniFile.h"

TLobImportSession::TLobImportSession() : TTaskSession("Import Lob Task (*.ilt)|*.ilt", "ilt", "Import") {}

bool TLobImportSession::SameAs(const TTaskSession& other) const
{
    const auto* o = dynamic_cast<const TLobImportSession*>(&other);
    return o && Schema == o->Schema && Table == o->Table && LobField == o->LobField &&
           LoadFolder == o->LoadFolder && IncludeSubFolder == o->IncludeSubFolder && NameField == o->NameField &&
           IncludeNameExt == o->IncludeNameExt && ImportType == o->ImportType && ExtType == o->ExtType &&
           Ext == o->Ext && UseMoreOptions == o->UseMoreOptions && ExtensionField == o->ExtensionField &&
           FolderField == o->FolderField && AfterLoadFolder == o->AfterLoadFolder;
}

void TLobImportSession::WriteKeys(const std::string& fileName) const
{
    TIniFile ini(fileName);
    const std::string& s = GetSection();
    ini.WriteString(s, "Schema", Schema);
    ini.WriteString(s, "Table", Table);
    ini.WriteString(s, "LobField", LobField);
    ini.WriteString(s, "LoadFolder", LoadFolder);
    ini.WriteBool(s, "IncludeSubFolder", IncludeSubFolder);
    ini.WriteString(s, "NameField", NameField);
    ini.WriteBool(s, "IncludeNameExt", IncludeNameExt);
    ini.WriteInteger(s, "ImportType", ImportType);
    ini.WriteInteger(s, "ExtType", ExtType);
    ini.WriteString(s, "Ext", Ext);
    ini.WriteBool(s, "UseMoreOptions", UseMoreOptions);
    ini.WriteString(s, "ExtensionField", ExtensionField);
    ini.WriteString(s, "FolderField", FolderField);
    ini.WriteBool(s, "AfterLoadFolder", AfterLoadFolder);
    ini.UpdateFile();
}

void TLobImportSession::ReadKeys(const std::string& fileName)
{
    const TIniFile ini(fileName);
    const std::string& s = GetSection();
    Schema = ini.ReadString(s, "Schema");
    Table = ini.ReadString(s, "Table");
    LobField = ini.ReadString(s, "LobField");
    LoadFolder = ini.ReadString(s, "LoadFolder");
    IncludeSubFolder = ini.ReadBool(s, "IncludeSubFolder", false);
    NameField = ini.ReadString(s, "NameField");
    IncludeNameExt = ini.ReadBool(s, "IncludeNameExt", false);
    ImportType = ini.ReadInteger(s, "ImportType", 0);
    ExtType = ini.ReadInteger(s, "ExtType", 0);
    Ext = ini.ReadString(s, "Ext");
    UseMoreOptions = ini.ReadBool(s, "UseMoreOptions", true);
    ExtensionField = ini.ReadString(s, "ExtensionField");
    FolderField = ini.ReadString(s, "FolderField");
    AfterLoadFolder = ini.ReadBool(s, "AfterLoadFolder", false);
}

bool TLobImportSession::IsBlank() const
{
    return GetFileName().empty() && IsBlankFolder(LoadFolder);
}

std::unique_ptr<TTaskSession> TLobImportSession::CreateEmpty() const
{
    return std::make_unique<TLobImportSession>();
}

std::string TLobImportSession::GetDescription() const
{
    return "From : " + LoadFolder + "\r\nTo : " + Table;
}
