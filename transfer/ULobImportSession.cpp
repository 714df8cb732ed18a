/*
 * Saves, reads and compares the settings of a large-object import job. WriteKeys and ReadKeys hand
 * ForEachKey a writer or a reader on the session's ini section. SameAs compares the sessions' key
 * texts, and IsBlank needs both an empty file name and a blank LoadFolder.
 */
#include "transfer/ULobImportSession.h"

#include "core/UIniFile.h"
#include "transfer/UTaskKeys.h"

TLobImportSession::TLobImportSession() : TTaskSession("Import Lob Task (*.ilt)|*.ilt", "ilt", "Import") {}

bool TLobImportSession::SameAs(const TTaskSession& other) const
{
    // A session of another type makes the cast null, so SameAs returns false for it.
    const auto* o = dynamic_cast<const TLobImportSession*>(&other);
    return o && TaskKeyTexts(*this) == TaskKeyTexts(*o);
}

void TLobImportSession::WriteKeys(const std::string& fileName) const
{
    TIniFile ini(fileName);
    ForEachKey(*this, TTaskKeyWriter(ini, GetSection()));
    ini.UpdateFile();
}

void TLobImportSession::ReadKeys(const std::string& fileName)
{
    const TIniFile ini(fileName);
    ForEachKey(*this, TTaskKeyReader(ini, GetSection()));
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
