#include "transfer/ULobExporter.h"

#include "core/UOrderedWorkers.h"
#include "core/UStringUtils.h"
#include "core/UTextFileUtils.h"
#include "core/UWholeFile.h"
#include "db/UDBDictionary.h"
#include "platform/sqlite/UDbBlob.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UFieldType.h"
#include "transfer/ULobExportSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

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

// WriteLobFile's error for a device, fifo or socket in the file's place.
constexpr int NotRegularFile = -1;

// WriteLobFile's error for a name that is a link to the database.
constexpr int DatabaseFileError = -2;

// WriteLobFile's error for a large object that could not be read.
constexpr int StreamReadError = -3;

// "name.ext" as "name_<n>.ext" (the number before the first "." that
// follows the name).
std::string NumberedFileName(const std::string& name, const std::string& ext, int number)
{
    return name + "_" + std::to_string(number) + "." + ext;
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
    RowPending = false;
    Folders.clear();
    WrittenFiles.clear();
    CurrentFolder.reset();
    DatabaseFiles = DatabaseFilePaths();
    DatabaseFileIds.clear();
    for (const std::string& path : DatabaseFiles) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0)
            DatabaseFileIds.push_back({info.st_dev, info.st_ino});
    }
    CheckUnloadFolder();
    OpenQuery();
}

void TLobExporter::CheckUnloadFolder() const
{
    // Checked once, so a missing folder fails the job and not every row.
    const std::string& folder = ExportSession->UnloadFolder;
    if (ExportSession->GetSubFolderCreateType() != TSubFolderCreateType::None) {
        // The sub-folders are made inside it, and it along with them.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            throw std::runtime_error("Cannot create the unload folder \"" + folder + "\". " + error.message());
        return;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        throw std::runtime_error("The unload folder \"" + folder + "\" cannot be used: " + std::strerror(errno) +
                                 ". No file was written.");
    if (!S_ISDIR(info.st_mode))
        throw std::runtime_error("The unload folder \"" + folder + "\" is not a folder. No file was written.");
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
    // A free query is run as it stands; the statement built for a table can
    // leave its large values to be read in pieces.
    const bool fromTable = s.Query.empty();
    const std::string sql = ExportSession->BuildQuery(RequireDictionary());
    PrepareReadOnlyQuery(sql, "The export statement");
    FindFields();
    StreamRowIdRef = -1;
    // (A column without a declared type takes its kind from the first row:
    // only the query itself can tell.)
    const TFieldType lobType = Query->GetFieldType(LobFieldRef);
    if (fromTable && !Query->GetDeclaredType(LobFieldRef).empty() && IsLobFieldType(lobType) &&
        !IsTextFieldType(lobType) && HasRowId(s.Schema, s.Table)) {
        const std::string lob = RequireDictionary().QuoteName(s.LobField);
        const std::string head = "select " + lob;
        if (sql.compare(0, head.size(), head) == 0) {
            // A large blob is not selected (SQLite would load it whole with
            // the row): its row id is, and the file is written from the
            // table in pieces. length() and typeof() do not load the value.
            const std::string large =
                "typeof(" + lob + ")='blob' and length(" + lob + ")>" + std::to_string(GetExportStreamThreshold());
            PrepareReadOnlyQuery("select case when " + large + " then rowid end,case when " + large +
                                     " then null else " + lob + " end as " + lob + sql.substr(head.size()),
                                 "The export statement");
            FindFields();
            StreamRowIdRef = 0;
            // The kind was checked on the column itself.
            Query->Open();
            return;
        }
    }
    Query->Open();
    // A column without a declared type takes its kind from the first row.
    if (!IsLobFieldType(Query->GetFieldType(LobFieldRef)))
        throw std::runtime_error("The field \"" + s.LobField + "\" is not a large-object field.");
}

void TLobExporter::FindFields()
{
    const TLobExportSession& s = *ExportSession;
    LobFieldRef = Query->FieldIndex(s.LobField);
    NameFieldRef = s.NameType == TExportNameType::FromField ? Query->FieldIndex(s.NameField) : -1;
    ExtFieldRef = s.ExtType == TExportExtType::FromField ? Query->FieldIndex(s.ExtField) : -1;
    SubFieldRef = s.GetSubFolderCreateType() == TSubFolderCreateType::PerValue ? Query->FieldIndex(s.SubField) : -1;
}

void TLobExporter::GetTotalCount()
{
    // Counting costs a second pass over the rows: only done for a display.
    if (CountTotal)
        CountQueryRecords();
    else
        Status.Total = TConvertStatus::UnknownTotal;
}

bool TLobExporter::HasNext()
{
    // The cursor stays on a row until its file is written (the file is
    // written from SQLite's own copy of the value), and moves here.
    if (RowPending) {
        RowPending = false;
        Query->Next();
    }
    return !Query->Eof();
}

void TLobExporter::Next()
{
    ReadCurrentValues();
    RowPending = true;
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
    Streamed = StreamRowIdRef >= 0 && !Query->IsNull(StreamRowIdRef);
    if (Streamed)
        StreamRowId = Query->GetInt64(StreamRowIdRef);
}

void TLobExporter::ConvertOneRecord()
{
    try {
        SaveCurrentLob();
    } catch (const std::exception& e) {
        // After the rows before it.
        TakeFileWrites(true);
        ++Status.Failed;
        RecordError("Serial: " + std::to_string(GetSerial()), e);
    }
}

struct TLobExporter::TFileWrite : TOrderedWorkers::TWork {
    const TLobExporter* Exporter = nullptr;
    TFolderHandle Folder;
    std::string FileName;
    std::string Bytes;
    int Serial = 0;
    std::string ClaimKey;
    std::string Notice;
    bool Failed = false;
    std::string Error;
    // An unnamed file the giving thread has already written the value to:
    // it only has to be linked in. Then an unnamed file opened in the same
    // folder for a later row is handed back.
    TWholeFile File;
    TWholeFile Spare;

    void Run() noexcept override
    {
        try {
            if (File.IsOpen()) {
                int error = File.Commit(FileName, Exporter->ReplaceCheck());
                if (error == TWholeFile::NoUnnamedFiles)
                    error = ENOTSUP;
                if (error != 0)
                    throw std::runtime_error(Exporter->SaveErrorText(Folder->PathOf(FileName), error));
                Spare.BeginUnnamed(*Folder);
                return;
            }
            if (Failed)
                return;
            TLobContent content;
            content.Bytes = Bytes;
            Exporter->WriteLobFile(*Folder, FileName, content);
        } catch (const std::exception& e) {
            Failed = true;
            Error = e.what();
        } catch (...) {
            Failed = true;
            Error = "Unknown error" + std::string(SaveErrorSuffix);
        }
    }
};

int TLobExporter::DefaultWriterThreads()
{
    const unsigned processors = std::thread::hardware_concurrency();
    return processors < 2 ? 0 : static_cast<int>(std::min(processors, 4u));
}

void TLobExporter::GiveFileWrite(TFolderHandle folder, const std::string& fileName, std::string_view bytes,
                                 std::string claimKey, std::string notice)
{
    if (!Writers) {
        const bool large = bytes.size() >= LargeFileBytes;
        Writers = std::make_unique<TOrderedWorkers>(large ? std::min(WriterThreads, 1) : WriterThreads,
                                                    large ? WriterWakeBatch : 1);
    }
    auto write = std::make_unique<TFileWrite>();
    write->Exporter = this;
    write->Folder = std::move(folder);
    write->FileName = fileName;
    write->Serial = GetSerial();
    write->ClaimKey = std::move(claimKey);
    write->Notice = std::move(notice);
    // Once unnamed files are known to work, this thread writes a value of
    // LargeFileBytes or more (from SQLite's copy, still in this processor's
    // cache) into one and the writer only links it in; else the writer gets
    // a copy of the value (cheap for a small one, and this thread goes on).
    int error = 0;
    if (bytes.size() >= LargeFileBytes && TWholeFile::UnnamedFilesLinked && !TWholeFile::UnnamedFilesUnsupported) {
        TWholeFile file;
        if (!SpareFiles.empty() && write->Folder == CurrentFolder) {
            file = std::move(SpareFiles.back());
            SpareFiles.pop_back();
        } else if (error = file.BeginUnnamed(*write->Folder); error == TWholeFile::NoUnnamedFiles) {
            error = 0;
        }
        TLobContent content;
        content.Bytes = bytes;
        if (file.IsOpen() && !WriteContent(file.GetFd(), content, error))
            file.Abandon();
        write->File = std::move(file);
        if (error != 0) {
            write->Failed = true;
            write->Error = SaveErrorText(write->Folder->PathOf(fileName), error);
        }
    }
    if (!write->File.IsOpen() && error == 0)
        write->Bytes.assign(bytes);
    OutstandingBytes += write->Bytes.size();
    Writers->Give(std::move(write));
    TakeFileWrites(false);
    // Bounded memory; and with an error limit, never more rows out than
    // could fail without passing it (the loop then stops where it would
    // have stopped writing one file after another).
    const auto tooMany = [&] {
        const size_t out = Writers->Outstanding();
        return out >= MaxOutstandingFiles || OutstandingBytes > MaxOutstandingBytes ||
               (MaxErrorCount > 0 && static_cast<size_t>(Status.Failed) + out > static_cast<size_t>(MaxErrorCount));
    };
    while (Writers->Outstanding() > 0 && tooMany())
        TakeBackFileWrite(static_cast<TFileWrite&>(*Writers->TakeDone(true)));
}

void TLobExporter::TakeFileWrites(bool wait)
{
    if (!Writers)
        return;
    while (std::unique_ptr<TOrderedWorkers::TWork> done = Writers->TakeDone(wait))
        TakeBackFileWrite(static_cast<TFileWrite&>(*done));
}

void TLobExporter::TakeBackFileWrite(TFileWrite& write)
{
    if (write.Spare.IsOpen() && write.Folder == CurrentFolder)
        SpareFiles.push_back(std::move(write.Spare));
    ReportFileWrite(write);
}

void TLobExporter::CloseSpareFiles()
{
    SpareFiles.clear();
}

void TLobExporter::ReportFileWrite(TFileWrite& write)
{
    OutstandingBytes -= write.Bytes.size();
    if (write.Failed) {
        WrittenFiles.erase(write.ClaimKey);
        ++Status.Failed;
        RecordError("Serial: " + std::to_string(write.Serial), write.Error);
    } else if (!write.Notice.empty()) {
        ReportNotice("Serial: " + std::to_string(write.Serial), write.Notice);
    }
}

void TLobExporter::AfterLoop()
{
    TakeFileWrites(true);
}

void TLobExporter::SaveCurrentLob()
{
    const TLobExportSession& s = *ExportSession;
    std::string name = CleanFileName(s.NameType == TExportNameType::FromField ? NameValue : std::to_string(GetSerial()));
    const std::string ext = CleanExtension(StripLeadingDot(s.ExtType == TExportExtType::FromField ? ExtValue : s.Ext));
    const TExportFolder& folder = GetFolder();
    std::string notice;
    if (name.empty()) {
        // Not a hidden ".ext" file: the row's number names it.
        name = std::to_string(GetSerial());
        notice = "The name is empty; the file is named by the row's number.";
    }
    std::string fileName = name + "." + ext;
    // The name is claimed for this row before the file is written (one
    // lookup per row); a failed row gives its claim back.
    auto [claimed, isNew] = WrittenFiles.try_emplace(JoinPath(folder.CanonicalPath, fileName), GetSerial());
    if (!isNew && Writers && Writers->Outstanding() > 0) {
        // The row that claimed it may still fail and give it back.
        TakeFileWrites(true);
        std::tie(claimed, isNew) = WrittenFiles.try_emplace(JoinPath(folder.CanonicalPath, fileName), GetSerial());
    }
    if (!isNew) {
        // A file of this run is never overwritten: the row gets the first
        // numbered name that this run has not written.
        const int earlier = claimed->second;
        // (A file from before the run is overwritten under a numbered name
        // too, so a repeated run gives the same files.)
        for (int number = 2; !isNew; ++number) {
            fileName = NumberedFileName(name, ext, number);
            std::tie(claimed, isNew) = WrittenFiles.try_emplace(JoinPath(folder.CanonicalPath, fileName), GetSerial());
        }
        notice += std::string(notice.empty() ? "" : " ") + "\"" + name + "." + ext + "\" was written by row " +
                  std::to_string(earlier) + " of this run; this row is written to \"" +
                  JoinPath(folder.Path, fileName) + "\".";
    }
    struct TClaim {
        std::unordered_map<std::string, int>& Files;
        std::unordered_map<std::string, int>::iterator Name;
        bool Kept = false;
        ~TClaim()
        {
            if (!Kept)
                Files.erase(Name);
        }
    } claim{WrittenFiles, claimed};
    CheckNotDatabaseFile(claimed->first, folder, fileName);
    TLobContent content;
    std::optional<TDbBlob> blob;
    if (Streamed) {
        try {
            blob.emplace(Query->GetConnection());
            blob->Open(SchemaName(s.Schema), s.Table, s.LobField, StreamRowId);
        } catch (const std::exception& e) {
            throw std::runtime_error("Cannot read the large object of row id " + std::to_string(StreamRowId) + ": " +
                                     e.what() + SaveErrorSuffix);
        }
        content.Blob = &*blob;
    } else {
        // Read after the other columns: reading them could move SQLite's copy.
        content.Bytes = CurrentValueBytes(LobFieldRef);
    }
    TFolderHandle openFolder = OpenFolder(folder.Path);
    if (!content.Blob && WriterThreads > 0 && content.Bytes.size() <= ParallelWriteLimit) {
        claim.Kept = true;
        GiveFileWrite(std::move(openFolder), fileName, content.Bytes, claimed->first, std::move(notice));
        return;
    }
    // Reported after the rows before it.
    TakeFileWrites(true);
    WriteLobFile(*openFolder, fileName, content);
    claim.Kept = true;
    if (!notice.empty())
        ReportNotice("Serial: " + std::to_string(GetSerial()), notice);
}

void TLobExporter::ReportNotice(const std::string& prefix, const std::string& text)
{
    // The row is not failed and nothing is logged as an error.
    Status.AddNotice(prefix + "\r\n" + text);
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

void TLobExporter::CheckNotDatabaseFile(const std::string& canonicalPath, const TExportFolder& folder,
                                        const std::string& fileName) const
{
    // By name here; a link (symbolic or hard) to one of them is found by
    // ReplaceError once the name turns out to be taken.
    if (std::find(DatabaseFiles.begin(), DatabaseFiles.end(), canonicalPath) != DatabaseFiles.end())
        throw std::runtime_error(DatabaseFileMessage(JoinPath(folder.Path, fileName)));
}

std::string TLobExporter::DatabaseFileMessage(const std::string& path)
{
    return "The file \"" + path + "\" is the database or one of its journal files; it is not overwritten.";
}

int TLobExporter::ReplaceError(const std::string& path) const
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    const auto isDatabase = [&](const struct stat& file) {
        for (const TFileId& id : DatabaseFileIds)
            if (id.Device == file.st_dev && id.Inode == file.st_ino)
                return true;
        return false;
    };
    if (isDatabase(info))
        return DatabaseFileError;
    if (S_ISLNK(info.st_mode)) {
        struct stat target {};
        return ::stat(path.c_str(), &target) == 0 && isDatabase(target) ? DatabaseFileError : 0;
    }
    // A folder is left to the rename, which fails with EISDIR.
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? 0 : NotRegularFile;
}

bool TLobExporter::WriteFilePiece(int fd, std::string_view bytes) const
{
    return TWholeFile::WriteAll(fd, bytes);
}

bool TLobExporter::WriteContent(int fd, const TLobContent& content, int& error) const
{
    if (!content.Blob) {
        if (WriteFilePiece(fd, content.Bytes))
            return true;
        error = errno;
        return false;
    }
    const std::int64_t size = content.Blob->Size();
    if (Piece.size() < StreamPieceSize)
        Piece.resize(StreamPieceSize);
    for (std::int64_t offset = 0; offset < size;) {
        const auto count = std::min<std::int64_t>(size - offset, static_cast<std::int64_t>(Piece.size()));
        try {
            content.Blob->Read(offset, Piece.data(), count);
        } catch (const std::exception& e) {
            StreamErrorText = e.what();
            error = StreamReadError;
            return false;
        }
        if (!WriteFilePiece(fd, std::string_view(Piece.data(), static_cast<size_t>(count)))) {
            error = errno;
            return false;
        }
        offset += count;
    }
    return true;
}

void TLobExporter::WriteLobFile(const TFileFolder& folder, const std::string& fileName,
                                const TLobContent& content) const
{
    // Written whole before it gets its final name: a killed process, a full
    // disk or a write error never leaves a short file under that name, and a
    // failed write leaves an older file of that name as it was.
    int error = 0;
    // A second time when an unnamed file turned out not to be linkable here.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TWholeFile file;
        error = file.Begin(folder, fileName);
        if (error == 0 && WriteContent(file.GetFd(), content, error))
            error = file.Commit(fileName, ReplaceCheck());
        if (error != TWholeFile::NoUnnamedFiles)
            break;
    }
    if (error == TWholeFile::NoUnnamedFiles)
        error = ENOTSUP;
    if (error != 0)
        throw std::runtime_error(SaveErrorText(folder.PathOf(fileName), error));
}

std::function<int(const std::string&)> TLobExporter::ReplaceCheck() const
{
    return [this](const std::string& path) { return ReplaceError(path); };
}

std::string TLobExporter::SaveErrorText(const std::string& path, int error) const
{
    if (error == StreamReadError)
        return "Cannot read the large object: " + StreamErrorText + SaveErrorSuffix;
    if (error == DatabaseFileError)
        return DatabaseFileMessage(path);
    if (error == NotRegularFile)
        return FileOpenErrorText(path, "Not a regular file; it is not replaced") + SaveErrorSuffix;
    // A folder in the file's place cannot be opened as one.
    return (error == EISDIR ? FileOpenErrorText(path, std::strerror(error))
                            : FileWriteErrorText(path, std::strerror(error))) +
           SaveErrorSuffix;
}

TLobExporter::TLobExporter() = default;

TLobExporter::~TLobExporter()
{
    // The writers end before what they use.
    Writers.reset();
    CloseSpareFiles();
}

TLobExporter::TFolderHandle TLobExporter::OpenFolder(const std::string& folder)
{
    if (CurrentFolder && CurrentFolder->GetPath() == folder)
        return CurrentFolder;
    CloseSpareFiles();
    auto opened = std::make_shared<const TFileFolder>(folder);
    // One that failed is tried again for the next row.
    CurrentFolder = opened->GetFd() >= 0 ? opened : nullptr;
    return opened;
}

void TLobExporter::Close()
{
    // Also after an error: the files given are finished and reported.
    TakeFileWrites(true);
    Writers.reset();
    CloseSpareFiles();
    OutstandingBytes = 0;
    Query->Close();
    RowPending = false;
    Folders.clear();
    WrittenFiles.clear();
    CurrentFolder.reset();
    std::vector<char>().swap(Piece);
}
