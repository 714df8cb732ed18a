#include "transfer/ULobMerger.h"

#include "core/UTextFileUtils.h"
#include "db/UDBDictionary.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/ULobExportSession.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

TLobMerger::~TLobMerger()
{
    if (OutputStream)
        std::fclose(OutputStream);
}

void TLobMerger::Prepare()
{
    RecordIndex = 0;
    CheckOutputFile();
    OpenSource();
}

void TLobMerger::CheckOutputFile() const
{
    const TStringList databaseFiles = DatabaseFilePaths();
    if (std::find(databaseFiles.begin(), databaseFiles.end(), CanonicalPath(FileName)) != databaseFiles.end())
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
    OutputStream = std::fopen(FileName.c_str(), "wb");
    if (!OutputStream)
        throw std::runtime_error(FileOpenErrorText(FileName, std::strerror(errno)));
    AppendCurrentLob();
}

void TLobMerger::GetTotalCount()
{
    CountQueryRecords();
}

bool TLobMerger::HasNext()
{
    return !Query->Eof();
}

void TLobMerger::Next()
{
    Query->Next();
    ++RecordIndex;
}

void TLobMerger::ConvertOneRecord()
{
    try {
        AppendCurrentLob();
    } catch (const std::exception& e) {
        ++Status.Failed;
        RecordError("Serial: " + std::to_string(RecordIndex + 1), e);
    }
}

void TLobMerger::AppendCurrentLob()
{
    // The pass that moved past the last row appends nothing.
    if (Query->Eof() || Query->IsNull(0))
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
    if (error != 0)
        throw std::runtime_error(FileWriteErrorText(FileName, std::strerror(error)));
}

void TLobMerger::Close()
{
    Query->Close();
    CloseOutput();
}
