#include "transfer/ULobMerger.h"

#include "core/UTextFileUtils.h"
#include "core/UWholeFile.h"
#include "db/UDBDictionary.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/ULobExportSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

TLobMerger::TLobMerger() = default;

TLobMerger::~TLobMerger()
{
    if (DirectFd >= 0)
        ::close(DirectFd);
}

void TLobMerger::Prepare()
{
    RecordIndex = 0;
    OnFirstRow = true;
    Complete = false;
    CheckOutputFile();
    OpenSource();
}

void TLobMerger::CheckOutputFile() const
{
    const TStringList databaseFiles = DatabaseFilePaths();
    bool isDatabase =
        std::find(databaseFiles.begin(), databaseFiles.end(), CanonicalPath(FileName)) != databaseFiles.end();
    // A link to one of them (symbolic or hard) counts as the file itself.
    struct stat target {};
    struct stat linkTarget {};
    const bool exists = ::lstat(FileName.c_str(), &target) == 0;
    const bool linked = exists && S_ISLNK(target.st_mode) && ::stat(FileName.c_str(), &linkTarget) == 0;
    for (const std::string& path : databaseFiles) {
        struct stat info {};
        if (exists && ::stat(path.c_str(), &info) == 0 &&
            ((info.st_dev == target.st_dev && info.st_ino == target.st_ino) ||
             (linked && info.st_dev == linkTarget.st_dev && info.st_ino == linkTarget.st_ino)))
            isDatabase = true;
    }
    if (isDatabase)
        throw std::runtime_error("The file \"" + FileName +
                                 "\" is the database or one of its journal files: choose another file to merge into.");
}

void TLobMerger::OpenSource()
{
    const TDBDictionary& dictionary = RequireDictionary();
    const std::string sql = "select " + dictionary.QuoteName(LobField) + " from " +
                            dictionary.QuoteTableName(Schema, Table);
    PrepareReadOnlyQuery(TLobExportSession::AppendWhereText(sql, Where, false), "The merge statement");
    Query->Open();
    OutputError = 0;
    Buffer.clear();
    // A regular file (or a new one) is written whole (TWholeFile) and named
    // when complete: its name never holds a short merge, and a failed run
    // leaves an older file as it was. A link is followed to its file.
    // Anything else (a device, a fifo) is written as it is.
    OutputPath = FileName;
    struct stat info {};
    const bool exists = ::stat(FileName.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        DirectFd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (DirectFd < 0)
            throw std::runtime_error(FileOpenErrorText(FileName, std::strerror(errno)));
        return;
    }
    if (exists)
        OutputPath = CanonicalPath(FileName);
    const size_t slash = OutputPath.rfind('/');
    OutputFolder = std::make_unique<TFileFolder>(slash == std::string::npos ? std::string()
                                                                             : OutputPath.substr(0, slash + 1));
    OutputName = slash == std::string::npos ? OutputPath : OutputPath.substr(slash + 1);
    if (const int error = Output.Begin(*OutputFolder, OutputName); error != 0)
        throw std::runtime_error(FileOpenErrorText(FileName, std::strerror(error)));
}

bool TLobMerger::IsWriting() const
{
    return DirectFd >= 0 || Output.IsOpen();
}

bool TLobMerger::WriteOutput(std::string_view bytes)
{
    const int fd = DirectFd >= 0 ? DirectFd : Output.GetFd();
    return TWholeFile::WriteAll(fd, bytes);
}

bool TLobMerger::AppendOutput(std::string_view bytes)
{
    // Small values are gathered into fewer writes; a large one is written
    // from where it is, not copied.
    if (Buffer.size() + bytes.size() <= BufferSize) {
        Buffer.append(bytes);
        return true;
    }
    if (!FlushOutput())
        return false;
    if (bytes.size() < BufferSize) {
        Buffer.append(bytes);
        return true;
    }
    return WriteOutput(bytes);
}

bool TLobMerger::FlushOutput()
{
    const bool written = Buffer.empty() || WriteOutput(Buffer);
    Buffer.clear();
    return written;
}

void TLobMerger::GetTotalCount()
{
    CountQueryRecords();
}

bool TLobMerger::HasNext()
{
    // The cursor stands on the first row after the query opened; later ones
    // are reached when the loop asks for them, so that one pass is one row.
    if (!OnFirstRow)
        Query->Next();
    OnFirstRow = false;
    return !Query->Eof();
}

void TLobMerger::Next()
{
    ++RecordIndex;
}

void TLobMerger::AfterLoop()
{
    // Only a merge of every row replaces the output file.
    Complete = !Stopped && Query->Eof();
    if (!Complete && Output.IsOpen())
        Status.FinishNote = "The merge is incomplete: \"" + FileName + "\" was not written (as it was before).";
}

void TLobMerger::ConvertOneRecord()
{
    try {
        AppendCurrentLob();
    } catch (const std::exception& e) {
        ++Status.Failed;
        RecordError("Serial: " + std::to_string(RecordIndex), e);
    }
}

void TLobMerger::AppendCurrentLob()
{
    if (Query->IsNull(0))
        return;
    const std::string_view bytes = CurrentValueBytes(0);
    if (!AppendOutput(bytes) || !AppendOutput("\r\n")) {
        if (OutputError == 0)
            OutputError = errno;
        throw std::runtime_error(FileWriteErrorText(FileName, std::strerror(OutputError)));
    }
}

void TLobMerger::CloseOutput()
{
    if (!IsWriting())
        return;
    // After a failed write what was gathered for earlier rows may be lost:
    // the file is incomplete either way.
    int error = OutputError;
    if (error == 0 && !FlushOutput())
        error = errno;
    std::string().swap(Buffer);
    if (DirectFd >= 0) {
        if (::close(std::exchange(DirectFd, -1)) != 0 && error == 0)
            error = errno;
    } else if (error == 0 && Complete) {
        error = Output.Commit(OutputName);
    } else {
        // A stopped or failed run leaves the output file as it was.
        Output.Abandon();
    }
    OutputFolder.reset();
    if (error != 0)
        throw std::runtime_error(FileWriteErrorText(FileName, std::strerror(error)));
}

void TLobMerger::Close()
{
    Query->Close();
    CloseOutput();
}
