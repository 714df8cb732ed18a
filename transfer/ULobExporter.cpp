#include "transfer/ULobExporter.h"

#include "core/UStringUtils.h"
#include "core/UTextFileUtils.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UFieldType.h"
#include "transfer/ULobExportSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {
const char* const SaveErrorSuffix = ". On Save LOB to file.";

// Control characters (bytes below 32) that the rules before left become "_".
void ReplaceControlChars(std::string& text)
{
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 32)
            ch = '_';
}

// folder + "/" + name, without doubling the "/" of a folder that ends in one.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}
}

std::string TLobExporter::CleanFileName(const std::string& name)
{
    std::string result;
    result.reserve(name.size());
    for (char ch : name) {
        if (ch == '\n' || ch == '\r' || ch == '"')
            continue;
        result += (ch == '?' || ch == ':' || ch == '\\' || ch == '/') ? '_' : ch;
    }
    ReplaceControlChars(result);
    return result;
}

std::string TLobExporter::CleanExtension(const std::string& ext)
{
    std::string result;
    result.reserve(ext.size());
    for (char ch : ext) {
        if (ch != '\\')
            result += ch == '/' ? '.' : ch;
    }
    ReplaceControlChars(result);
    return result;
}

std::string TLobExporter::CleanSubFolderName(const std::string& value)
{
    std::string result = value;
    std::replace(result.begin(), result.end(), '/', '_');
    ReplaceControlChars(result);
    if (!result.empty() && result.find_first_not_of('.') == std::string::npos)
        std::replace(result.begin(), result.end(), '.', '_');
    return result;
}

std::string TLobExporter::GroupFolderName(int serial, int count)
{
    const std::int64_t n = count;
    const std::int64_t first = (serial - 1) / n * n;
    return std::to_string(first + 1) + "-" + std::to_string(first + n);
}

void TLobExporter::Prepare()
{
    if (!ExportSession)
        throw std::runtime_error("The export has no task session.");
    Session = ExportSession;
    LogSession();
    CheckSettings();
    RecordIndex = 0;
    Folders.clear();
    DatabaseFiles = DatabaseFilePaths();
    OpenQuery();
}

void TLobExporter::CheckSettings() const
{
    if (TrimText(ExportSession->UnloadFolder).empty())
        throw std::runtime_error("The export has no folder to save the files to.");
    if (ExportSession->GetSubFolderCreateType() == TSubFolderCreateType::PerCount && ExportSession->SubCount < 1)
        throw std::runtime_error("The number of files per sub-folder must be at least 1 (it is " +
                                 std::to_string(ExportSession->SubCount) + ").");
}

void TLobExporter::OpenQuery()
{
    const TLobExportSession& s = *ExportSession;
    PrepareReadOnlyQuery(ExportSession->BuildQuery(RequireDictionary()), "The export statement");
    LobFieldRef = Query->FieldIndex(s.LobField);
    NameFieldRef = s.NameType == TExportNameType::FromField ? Query->FieldIndex(s.NameField) : -1;
    ExtFieldRef = s.ExtType == TExportExtType::FromField ? Query->FieldIndex(s.ExtField) : -1;
    SubFieldRef = s.GetSubFolderCreateType() == TSubFolderCreateType::PerValue ? Query->FieldIndex(s.SubField) : -1;
    Query->Open();
    // A column without a declared type takes its kind from the first row.
    if (!IsLobFieldType(Query->GetFieldType(LobFieldRef)))
        throw std::runtime_error("The field \"" + s.LobField + "\" is not a large-object field.");
}

void TLobExporter::GetTotalCount()
{
    CountQueryRecords();
}

bool TLobExporter::HasNext()
{
    return !Query->Eof();
}

void TLobExporter::Next()
{
    // The cursor only moves forward: the row's values are read before it moves.
    ReadCurrentValues();
    Query->Next();
    ++RecordIndex;
}

void TLobExporter::ReadCurrentValues()
{
    if (NameFieldRef >= 0)
        NameValue = Query->GetString(NameFieldRef);
    if (ExtFieldRef >= 0)
        ExtValue = Query->GetString(ExtFieldRef);
    if (SubFieldRef >= 0)
        SubValue = Query->GetString(SubFieldRef);
    MemoryStream.assign(CurrentValueBytes(LobFieldRef));
}

void TLobExporter::ConvertOneRecord()
{
    try {
        SaveCurrentLob();
    } catch (const std::exception& e) {
        ++Status.Failed;
        RecordError("Serial: " + std::to_string(GetSerial()), e);
    }
}

void TLobExporter::SaveCurrentLob()
{
    const TLobExportSession& s = *ExportSession;
    const std::string name = CleanFileName(s.NameType == TExportNameType::FromField ? NameValue : std::to_string(GetSerial()));
    const std::string ext = CleanExtension(StripLeadingDot(s.ExtType == TExportExtType::FromField ? ExtValue : s.Ext));
    const TExportFolder& folder = GetFolder();
    const std::string fileName = name + "." + ext;
    CheckNotDatabaseFile(folder, fileName);
    WriteLobFile(JoinPath(folder.Path, fileName), MemoryStream);
}

const TLobExporter::TExportFolder& TLobExporter::GetFolder()
{
    switch (ExportSession->GetSubFolderCreateType()) {
    case TSubFolderCreateType::PerCount:
        return MakeSubFolder(GroupFolderName(GetSerial(), ExportSession->SubCount), true);
    case TSubFolderCreateType::PerValue:
        return MakeSubFolder(CleanSubFolderName(SubValue), true);
    default:
        return MakeSubFolder(std::string(), false);
    }
}

const TLobExporter::TExportFolder& TLobExporter::MakeSubFolder(const std::string& name, bool create)
{
    const auto known = Folders.find(name);
    if (known != Folders.end())
        return known->second;
    TExportFolder folder;
    folder.Path = name.empty() ? ExportSession->UnloadFolder : JoinPath(ExportSession->UnloadFolder, name);
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(folder.Path, error);
        if (error)
            throw std::runtime_error("Cannot create folder \"" + folder.Path + "\". " + error.message());
    }
    folder.CanonicalPath = CanonicalPath(folder.Path);
    return Folders.emplace(name, std::move(folder)).first->second;
}

void TLobExporter::CheckNotDatabaseFile(const TExportFolder& folder, const std::string& fileName) const
{
    if (DatabaseFiles.empty())
        return;
    const std::string path = JoinPath(folder.CanonicalPath, fileName);
    if (std::find(DatabaseFiles.begin(), DatabaseFiles.end(), path) != DatabaseFiles.end())
        throw std::runtime_error("The file \"" + JoinPath(folder.Path, fileName) +
                                 "\" is the database or one of its journal files; it is not overwritten.");
}

void TLobExporter::WriteLobFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error(FileOpenErrorText(path, std::strerror(errno)) + SaveErrorSuffix);
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        throw std::runtime_error(FileWriteErrorText(path, std::strerror(error)) + SaveErrorSuffix);
}

void TLobExporter::Close()
{
    Query->Close();
    Folders.clear();
    // A large object of this run is not kept after it.
    MemoryStream.clear();
    MemoryStream.shrink_to_fit();
}
