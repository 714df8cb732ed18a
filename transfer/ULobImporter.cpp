#include "transfer/ULobImporter.h"

#include "core/UStringUtils.h"
#include "core/UTextFileUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBUtils.h"
#include "platform/sqlite/UDbBlob.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbSavepoint.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/UDateFormatParser.h"
#include "transfer/UFolderScanner.h"
#include "transfer/ULobImportSession.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {
// Longest time a transaction of the import stays open, in milliseconds.
constexpr double CommitIntervalMs = 1000;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The messages of a value too large for its column: the one a database with
// column size limits gives, and SQLite's own for a value beyond its length
// limit.
bool IsTooLargeError(const std::string& message)
{
    return StrContains(message, "CLI0109E  String data right truncation. SQLSTATE=22001") ||
           StrContains(message, "string or blob too big");
}

// A whole number that fits 64 bits, with an optional sign.
bool TryParseInt64(const std::string& text, std::int64_t& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return first != last && error == std::errc() && end == last;
}
}

TLobImporter::TLobImporter() = default;

TLobImporter::~TLobImporter() = default;

std::string TLobImporter::GetStatementText() const
{
    return Query->GetSql();
}

void TLobImporter::Prepare()
{
    if (!ImportSession)
        throw std::runtime_error("No import settings for the job.");
    Session = ImportSession;
    LogSession();
    RecordIndex = -1;
    FolderScanner = std::make_unique<TFolderScanner>();
    DateParser = std::make_unique<TDateFormatParser>();
    LearnFieldTypes();
}

void TLobImporter::LearnFieldTypes()
{
    const TLobImportSession& s = *ImportSession;
    const TDBDictionary& dictionary = RequireDictionary();
    Query->SetSql("select " + dictionary.QuoteName(s.LobField) + "," + dictionary.QuoteName(s.NameField) +
                  " from " + dictionary.QuoteTableName(s.Schema, s.Table) + " where 1=0");
    try {
        Query->Open();
        LobFieldType = Query->GetFieldType(0);
        NameFieldType = Query->GetFieldType(1);
        Query->Close();
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot read the columns " + Quoted(s.LobField) + " and " + Quoted(s.NameField) +
                                 " of the table " + Quoted(s.Table) + ": " + e.what());
    }
    DateFormat.clear();
}

void TLobImporter::Start()
{
    OwnTransaction = false;
    Pending.clear();
    BuildStatement();
    ScanFolder();
    TLobConverter::Start();
    // The record loop then ends at once.
    if (FolderScanner->IsStopped())
        Stopped = true;
    ReportSkippedLinks();
}

void TLobImporter::ReportSkippedLinks()
{
    const TStringList& links = FolderScanner->GetSkippedLinks();
    if (links.empty())
        return;
    constexpr size_t Named = 10;
    std::string text = "Symbolic links to folders are not followed; passed over " + std::to_string(links.size()) +
                       (links.size() == 1 ? " link:" : " links:");
    for (size_t i = 0; i < links.size() && i < Named; ++i)
        text += "\r\n" + links[i];
    if (links.size() > Named)
        text += "\r\n... and " + std::to_string(links.size() - Named) + " more.";
    Status.AddNotice(text);
}

void TLobImporter::BuildStatement()
{
    const TLobImportSession& s = *ImportSession;
    // SQLite compares column names without regard to letter case: two
    // settings that differ only in case name one column.
    const bool moreOptions = s.UseMoreOptions;
    WithExtensionColumn = moreOptions && !s.ExtensionField.empty() && !SameText(s.ExtensionField, s.NameField) &&
                          !SameText(s.ExtensionField, s.LobField);
    WithFolderColumn = moreOptions && !s.FolderField.empty() && !SameText(s.FolderField, s.NameField) &&
                       !SameText(s.FolderField, s.LobField) &&
                       !(WithExtensionColumn && SameText(s.FolderField, s.ExtensionField));
    // A folder column equal to the extension column shares its parameter,
    // and the folder, bound last, is the value stored.
    const bool bindFolder = moreOptions && !s.FolderField.empty() && !SameText(s.FolderField, s.NameField) &&
                            !SameText(s.FolderField, s.LobField);

    const std::string sql = s.ImportType == TImportType::Insert ? BuildInsertSql() : BuildUpdateSql();
    Query->SetSql(sql);
    try {
        Query->Prepare();
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot prepare the import statement " + Quoted(sql) + ": " + e.what());
    }
    NameParam = Query->ParamIndex(s.NameField);
    LobParam = Query->ParamIndex(s.LobField);
    ExtensionParam = WithExtensionColumn ? Query->ParamIndex(s.ExtensionField) : 0;
    FolderParam = bindFolder ? Query->ParamIndex(s.FolderField) : 0;
    // Large files go in pieces only into a new row of a blob column of a
    // table with a row id; an update, a text column or a WITHOUT ROWID table
    // takes each file whole.
    StreamInserts = s.ImportType == TImportType::Insert && !IsTextFieldType(LobFieldType) &&
                    LobFieldType != ftWideMemo && HasRowId(s.Schema, s.Table) && !LobValueIsUsedOnInsert();
}

bool TLobImporter::LobValueIsUsedOnInsert()
{
    // A trigger, a CHECK constraint, a generated column or an index could
    // read the value while it is still zeros (and a column in an index
    // cannot be written in pieces): such tables take every file whole.
    const TLobImportSession& s = *ImportSession;
    const std::string lob = LowerCaseAscii(s.LobField);
    TDbQuery query(Query->GetConnection());
    query.SetSql("select type, lower(sql) from " +
                 RequireDictionary().QuoteName(s.Schema.empty() ? std::string("main") : s.Schema) +
                 ".sqlite_master where tbl_name = ? collate nocase and sql is not null");
    query.BindText(1, s.Table);
    for (query.Open(); !query.Eof(); query.Next()) {
        const std::string type = query.GetString(0);
        const std::string sql = query.GetString(1);
        if (type == "trigger" || (type == "index" && StrContains(sql, lob)))
            return true;
        if (type == "table" && (StrContains(sql, "check") || StrContains(sql, "generated") ||
                                StrContains(sql, " as(") || StrContains(sql, " as (")))
            return true;
    }
    return false;
}

std::string TLobImporter::BuildInsertSql() const
{
    const TLobImportSession& s = *ImportSession;
    const TDBDictionary& dictionary = RequireDictionary();
    TStringList fields{s.NameField, s.LobField};
    if (WithExtensionColumn)
        fields.push_back(s.ExtensionField);
    if (WithFolderColumn)
        fields.push_back(s.FolderField);
    std::string columns;
    std::string values;
    for (const std::string& field : fields) {
        const std::string separator = columns.empty() ? "" : ",";
        columns.append(separator).append(dictionary.QuoteName(field));
        // The parameter is the quoted name too, bound by the plain name.
        values.append(separator).append(":").append(dictionary.QuoteName(field));
    }
    return "insert into " + dictionary.QuoteTableName(s.Schema, s.Table) + " (" + columns + ") values (" + values +
           ")";
}

std::string TLobImporter::BuildUpdateSql() const
{
    const TLobImportSession& s = *ImportSession;
    std::string sql = "update " + RequireDictionary().QuoteTableName(s.Schema, s.Table) + " set ";
    sql.append(BuildAssignment(s.LobField));
    if (WithExtensionColumn)
        sql.append(",").append(BuildAssignment(s.ExtensionField));
    if (WithFolderColumn)
        sql.append(",").append(BuildAssignment(s.FolderField));
    return sql.append(" where ").append(BuildAssignment(s.NameField));
}

std::string TLobImporter::BuildAssignment(const std::string& field) const
{
    const std::string quoted = RequireDictionary().QuoteName(field);
    return quoted + " = :" + quoted;
}

void TLobImporter::ScanFolder()
{
    const TLobImportSession& s = *ImportSession;
    if (TrimText(s.LoadFolder).empty())
        throw std::runtime_error("No load folder given.");
    struct stat info {};
    if (stat(s.LoadFolder.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        throw std::runtime_error("Load folder " + Quoted(s.LoadFolder) + " not found.");
    FolderScanner->Clear();
    FolderScanner->SetFolder(s.LoadFolder);
    // The extension may be typed as "ext", ".ext", "*.ext" or "*" (every file).
    std::string ext = s.Ext;
    if (!ext.empty() && ext[0] == '*')
        ext.erase(0, 1);
    ext = StripLeadingDot(ext);
    FolderScanner->SetMask(ext.empty() ? std::string("*.*") : "*." + ext);
    FolderScanner->SetIncludeSubFolders(s.IncludeSubFolder);
    // Stop, SIGINT and SIGTERM end a long scan as they end the record loop.
    FolderScanner->SetStopCheck([this] { return StopRequested(); });
    FolderScanner->Scan();
}

int TLobImporter::GetRecordCount() const
{
    return FolderScanner->GetCount() + static_cast<int>(FolderScanner->GetSkippedFolders().size());
}

void TLobImporter::GetTotalCount()
{
    Status.Total = GetRecordCount();
}

bool TLobImporter::HasNext()
{
    return RecordIndex < GetRecordCount() - 1;
}

void TLobImporter::Next()
{
    ++RecordIndex;
}

void TLobImporter::ConvertOneRecord()
{
    if (RecordIndex >= FolderScanner->GetCount()) {
        // A sub-folder that could not be read: one failed record each, after
        // the files.
        const std::string& text =
            FolderScanner->GetSkippedFolders()[static_cast<size_t>(RecordIndex - FolderScanner->GetCount())];
        Status.Failed += 1;
        RecordError(text, "Its files were not imported.");
        return;
    }
    const std::string& path = FolderScanner->GetFiles()[static_cast<size_t>(RecordIndex)];
    try {
        ImportFile(path);
        Pending.push_back(RecordIndex);
    } catch (const std::exception& e) {
        // A lock held by another program outlasted the busy time-out: the
        // next files would only wait as long again.
        if (IsDatabaseBusy())
            RaiseDatabaseBusy(path, e.what());
        // Some errors (a full database or disk, an I/O error) make SQLite undo
        // the whole transaction, with the files stored in it before.
        if (!Pending.empty() && !Query->GetConnection()->InTransaction())
            StorePendingAgain(path, e.what());
        Status.Failed += 1;
        std::string prefix = path;
        if (IsTooLargeError(e.what()))
            prefix += "\r\n" + std::string(SizeHint) + "\r\n";
        RecordError(prefix, e);
    }
    CommitIfDue();
}

bool TLobImporter::IsDatabaseBusy() const
{
    sqlite3* db = Query->GetConnection() ? Query->GetConnection()->GetHandle() : nullptr;
    return StreamBusy || (db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_BUSY);
}

void TLobImporter::RaiseDatabaseBusy(const std::string& path, const std::string& failure)
{
    // Whatever this run stored before is committed by Close when the lock allows.
    const TDbConnection* connection = Query->GetConnection();
    throw std::runtime_error(path + ": " + failure + "\r\nThe database \"" + connection->GetDatabase() +
                             "\" is locked by another program (waited " +
                             std::to_string(connection->GetBusyTimeout()) + " ms); the import ends here with " +
                             std::to_string(FolderScanner->GetCount() - RecordIndex) + " files not imported.");
}

void TLobImporter::StorePendingAgain(const std::string& failedPath, const std::string& failure)
{
    std::vector<int> files;
    files.swap(Pending);
    OwnTransaction = false;
    try {
        for (const int index : files) {
            ImportFile(FolderScanner->GetFiles()[static_cast<size_t>(index)]);
            Pending.push_back(index);
        }
        CommitImported();
    } catch (const std::exception& e) {
        throw std::runtime_error(failedPath + ": " + failure + "\r\nThe database undid the storing of the " +
                                 std::to_string(files.size()) +
                                 " files imported before this one, and storing them again failed: " + e.what());
    }
}

void TLobImporter::ImportFile(const std::string& path)
{
    const TLobImportSession& s = *ImportSession;
    StreamBusy = false;
    const size_t slash = path.rfind('/');
    const std::string fileName = TextAfterLastChar(path, '/');
    const size_t lastDot = fileName.rfind('.');
    const std::string extension = lastDot == std::string::npos ? std::string() : fileName.substr(lastDot + 1);

    BindName(fileName);
    if (ExtensionParam)
        Query->BindText(ExtensionParam, extension);
    if (FolderParam) {
        std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        if (s.AfterLoadFolder)
            folder = TextAfterLastChar(folder, '/');
        Query->BindText(FolderParam, folder);
    }

    if (LobFieldType == ftWideMemo && LowerCaseAscii(extension) != "rtf") {
        // Text decoded by its byte-order mark; SQLite keeps it as UTF-8.
        MemoryStream = DecodeTextBytes(ReadTextFileBytes(path));
        Query->BindTextStatic(LobParam, MemoryStream);
    } else if (StreamInserts) {
        std::uint64_t size = 0;
        const int fd = Query->BindFileOrZeroBlob(LobParam, path, GetImportStreamThreshold(), size);
        if (fd >= 0) {
            InsertStreamed(fd, path, size);
            return;
        }
    } else {
        // The file's bytes, read into the query's buffer for this parameter.
        Query->BindFile(LobParam, path, IsTextFieldType(LobFieldType));
    }
    BeginIfNeeded();
    Query->Execute();
}

ssize_t TLobImporter::ReadFilePiece(int fd, char* buffer, size_t size)
{
    ssize_t got;
    do
        got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

void TLobImporter::InsertStreamed(int fd, const std::string& path, std::uint64_t size)
{
    // The row is inserted with a zero-filled value of the file's size, which
    // is then overwritten piece by piece: memory stays at one piece. A
    // savepoint takes the row back when any step fails.
    struct TFileCloser {
        int Fd;
        ~TFileCloser() { ::close(Fd); }
    } closer{fd};
    const TLobImportSession& s = *ImportSession;
    TDbConnection* connection = Query->GetConnection();
    BeginIfNeeded();
    // Declared before the value, so that the value is closed first.
    TDbSavepoint savepoint(connection, "lob_stream");
    TDbBlob blob(connection);
    try {
        Query->Execute();
        blob.Open(SchemaName(s.Schema), s.Table, s.LobField, connection->GetLastInsertRowId(), true);
        if (Piece.size() < StreamPieceSize)
            Piece.resize(StreamPieceSize);
        std::uint64_t done = 0;
        for (;;) {
            // One byte more than what is left shows a file that grew.
            const size_t want = static_cast<size_t>(std::min<std::uint64_t>(Piece.size(), size - done + 1));
            const ssize_t got = ReadFilePiece(fd, Piece.data(), want);
            if (got < 0)
                throw std::runtime_error(FileReadErrorText(path, std::strerror(errno)));
            if (got == 0)
                break;
            if (done + static_cast<std::uint64_t>(got) > size)
                throw std::runtime_error(FileReadErrorText(path, "The file grew while it was read."));
            blob.Write(static_cast<std::int64_t>(done), Piece.data(), got);
            done += static_cast<std::uint64_t>(got);
        }
        if (done != size)
            throw std::runtime_error(FileReadErrorText(path, "The file shrank while it was read."));
        blob.Finish();
        savepoint.Commit();
    } catch (...) {
        // Taking the row back (the savepoint, when the exception leaves
        // this scope) clears the connection's last error.
        StreamBusy = IsDatabaseBusy();
        throw;
    }
}

std::string TLobImporter::ReadTextFileBytes(const std::string& path) const
{
    // As the query reads a file for a parameter: only a regular file, opened
    // without blocking, and not beyond SQLite's length limit.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw std::runtime_error(FileOpenErrorText(path, std::strerror(errno)));
    const auto fail = [&](const std::string& message) {
        ::close(fd);
        throw std::runtime_error(message);
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(FileReadErrorText(path, std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        fail(FileOpenErrorText(path, "Not a regular file."));
    const auto limit = static_cast<size_t>(sqlite3_limit(Query->GetConnection()->GetHandle(), SQLITE_LIMIT_LENGTH, -1));
    const std::string tooBig = "The file \"" + path + "\" is longer than the database's limit of " +
                               std::to_string(limit) + " bytes: string or blob too big";
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > limit)
        fail(tooBig);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(FileReadErrorText(path, std::strerror(errno)));
        if (got == 0)
            break;
        if (bytes.size() + static_cast<size_t>(got) > limit)
            fail(tooBig);
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

void TLobImporter::BindName(const std::string& fileName)
{
    const TLobImportSession& s = *ImportSession;
    const bool numeric = IsNumericFieldType(NameFieldType);
    const size_t firstDot = fileName.find('.');
    std::string value = firstDot == std::string::npos || (!numeric && s.IncludeNameExt)
                            ? fileName
                            : fileName.substr(0, firstDot);
    if (numeric) {
        std::erase(value, '_');
        std::int64_t number = 0;
        if (!TryParseInt64(value, number))
            throw std::runtime_error(Quoted(value) + " can not insert to field " + Quoted(s.NameField));
        Query->BindInt64(NameParam, number);
        return;
    }
    if (!IsDateTimeFieldType(NameFieldType)) {
        Query->BindText(NameParam, value);
        return;
    }
    // The first file of the run decides the format for all.
    if (DateFormat.empty())
        DateFormat = DateParser->DetectFormat(value);
    const TDateTimeValue date = DateParser->Parse(value, DateFormat);
    Query->BindText(NameParam, NameFieldType == ftDate   ? date.DateText()
                               : NameFieldType == ftTime ? date.TimeText()
                                                         : date.ToText());
}

void TLobImporter::BeginIfNeeded()
{
    TDbConnection* connection = Query->GetConnection();
    if (connection->InTransaction())
        return;
    connection->StartTransaction();
    OwnTransaction = true;
    LastCommitTick = CurrentTick();
}

void TLobImporter::CommitIfDue()
{
    if (OwnTransaction && CurrentTick() - LastCommitTick >= CommitIntervalMs)
        CommitImported();
}

void TLobImporter::CommitImported()
{
    if (!OwnTransaction)
        return;
    OwnTransaction = false;
    const size_t pending = Pending.size();
    Pending.clear();
    TDbConnection* connection = Query->GetConnection();
    try {
        connection->Commit();
    } catch (const std::exception& e) {
        try {
            connection->Rollback();
        } catch (const std::exception&) {
            // The commit's error is the one to report.
        }
        throw std::runtime_error(std::string(e.what()) + "\r\nThe last " + std::to_string(pending) +
                                 " imported files were not stored.");
    }
}

void TLobImporter::AfterLoop()
{
    // Committed before the finish, so that the summary follows the commit.
    CommitImported();
}

void TLobImporter::Close()
{
    DateParser.reset();
    FolderScanner.reset();
    std::string().swap(MemoryStream);
    std::vector<char>().swap(Piece);
    // Finishes the statement and frees its file buffer; the text stays.
    const std::string sql = Query->GetSql();
    Query->SetSql(sql);
    CommitImported();
}
