#include "transfer/ULobMerger.h"

#include "core/UTextFileUtils.h"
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

TLobMerger::~TLobMerger()
{
    if (OutputStream) {
        std::fclose(OutputStream);
        if (!TempFileName.empty())
            ::unlink(TempFileName.c_str());
    }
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
    // A regular file (or a new one) is written under a hidden temporary name
    // beside it and renamed over it when complete: its name never holds a
    // short merge, and a failed run leaves an older file as it was. A link
    // is followed to its file. Anything else (a device, a fifo) is written
    // as it is.
    TempFileName.clear();
    OutputPath = FileName;
    struct stat info {};
    const bool exists = ::stat(FileName.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        OutputStream = std::fopen(FileName.c_str(), "wb");
        if (!OutputStream)
            throw std::runtime_error(FileOpenErrorText(FileName, std::strerror(errno)));
        return;
    }
    if (exists)
        OutputPath = CanonicalPath(FileName);
    const size_t slash = OutputPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : OutputPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? OutputPath : OutputPath.substr(slash + 1);
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        TempFileName = folder + ".~" + name.substr(0, 200) + "." + std::to_string(getpid()) + "." +
                       std::to_string(attempt) + ".tmp";
        fd = ::open(TempFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) {
            const int error = errno;
            TempFileName.clear();
            throw std::runtime_error(FileOpenErrorText(FileName, std::strerror(error)));
        }
    }
    OutputStream = ::fdopen(fd, "wb");
    if (!OutputStream) {
        const int error = errno;
        ::close(fd);
        ::unlink(TempFileName.c_str());
        TempFileName.clear();
        throw std::runtime_error(FileOpenErrorText(FileName, std::strerror(error)));
    }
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
    if (!Complete && !TempFileName.empty())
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
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), OutputStream) != bytes.size()) ||
        std::fwrite("\r\n", 1, 2, OutputStream) != 2) {
        if (OutputError == 0)
            OutputError = errno;
        throw std::runtime_error(FileWriteErrorText(FileName, std::strerror(OutputError)));
    }
}

void TLobMerger::CloseOutput()
{
    if (!OutputStream)
        return;
    std::FILE* file = OutputStream;
    OutputStream = nullptr;
    // After a failed write the stream may have dropped what it buffered for
    // earlier rows: the file is incomplete either way.
    int error = OutputError;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (!TempFileName.empty()) {
        // A stopped or failed run leaves the output file as it was.
        if (error == 0 && Complete && ::rename(TempFileName.c_str(), OutputPath.c_str()) != 0)
            error = errno;
        if (error != 0 || !Complete)
            ::unlink(TempFileName.c_str());
        TempFileName.clear();
    }
    if (error != 0)
        throw std::runtime_error(FileWriteErrorText(FileName, std::strerror(error)));
}

void TLobMerger::Close()
{
    Query->Close();
    CloseOutput();
}
