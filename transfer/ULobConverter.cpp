/*
 * Gives the large-object converters their shared plumbing: the owned query follows whatever
 * connection is set, statements are prepared and checked to be read-only before they run, and rows
 * are counted through the dictionary. It also hands out the raw bytes of the current row's value,
 * tells whether a table can be read in pieces by row id, and lists the database's own files so
 * they are not overwritten. SetConnection must come before any prepare. SetDictionary must come
 * before RequireDictionary or CountQueryRecords, which raise without it.
 */
#include "transfer/ULobConverter.h"

#include "core/UApp.h"
#include "core/UAppUtils.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UTextFileUtils.h"
#include "db/UDBDictionary.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/USqlText.h"
#include "transfer/UTaskSession.h"

#include <sqlite3.h>

#include <climits>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

// These start at the defaults and are process-wide, so SetStreamThresholds changes them for every
// converter at once.
std::uint64_t TLobConverter::ImportStreamThreshold = TLobConverter::DefaultImportStreamThreshold;
std::uint64_t TLobConverter::ExportStreamThreshold = TLobConverter::DefaultExportStreamThreshold;

TLobConverter::TLobConverter() : Query(std::make_unique<TDbQuery>()) {}

TLobConverter::~TLobConverter() = default;

void TLobConverter::SetConnection(TDbConnection* connection)
{
    Connection = connection;
    // The query keeps the same connection as the converter, so later prepares run on it.
    Query->SetConnection(connection);
}

TDBDictionary& TLobConverter::RequireDictionary() const
{
    if (!Dictionary)
        throw std::runtime_error("No database dictionary for the job.");
    return *Dictionary;
}

void TLobConverter::LogSession()
{
    if (!Session || !TApp::IsGuiMode())
        return;
    TLog::Global()->Debug("Session Desc: " + Session->GetCaption());
    const std::string recentFile = GetAppDataDir() + "recent." + Session->GetDefaultExt();
    // The copy of the last job is a convenience: failing to write it never
    // stops the job.
    try {
        EnsureAppDataDir();
        Session->WriteKeys(recentFile);
        TLog::Global()->Debug(LoadTextFile(recentFile));
    } catch (const std::exception& e) {
        TLog::Global()->Info("Copy of the last task not written: " + std::string(e.what()));
    }
}

void TLobConverter::PrepareReadOnlyQuery(const std::string& sql, const std::string& what)
{
    Query->SetSql(sql);
    try {
        Query->Prepare();
    } catch (const std::exception& e) {
        // The SQL text is passed along so secrets in it are masked in the message, e.g. "The
        // export statement cannot run: ...".
        throw std::runtime_error(what + " cannot run: " + MaskSecretsInMessage(e.what(), sql));
    }
    // Transaction commands and ATTACH count as read-only for SQLite but
    // return no columns: a query always does.
    if (!Query->IsReadOnly() || Query->GetFieldCount() == 0) {
        // Clearing the text leaves no refused statement prepared in Query.
        Query->SetSql(std::string());
        throw std::runtime_error(what + " is refused: only one read-only query can run here.");
    }
}

void TLobConverter::CountQueryRecords()
{
    const std::int64_t count = RequireDictionary().GetRecordCount(Query->GetSql());
    // A negative count marks a failed count and becomes UnknownTotal. A count above INT_MAX, such
    // as 3000000000, is clamped to INT_MAX because Total is an int.
    if (count < 0)
        Status.Total = TConvertStatus::UnknownTotal;
    else
        Status.Total = count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

std::string_view TLobConverter::CurrentValueBytes(int field) const
{
    // The value's storage class in this row decides the branch, not the column's declared type, so
    // an integer stored in a blob column comes back as its text.
    switch (Query->GetStorageClass(field)) {
    case SQLITE_NULL:
        return std::string_view();
    case SQLITE_BLOB: {
        const TDbBlobView blob = Query->GetBlob(field);
        return std::string_view(static_cast<const char*>(blob.Data), blob.Size);
    }
    default:
        return Query->GetText(field);
    }
}

bool TLobConverter::HasRowId(const std::string& schema, const std::string& table) const
{
    if (!Connection || !Connection->GetHandle())
        return false;
    // A WITHOUT ROWID table or a view has no such column; a column of the
    // table that only bears the name is no integer key.
    const char* type = nullptr;
    int primaryKey = 0;
    // A null schema name lets SQLite search every attached database in its usual order. The call
    // fails, giving false, when the table has no such column.
    if (sqlite3_table_column_metadata(Connection->GetHandle(), schema.empty() ? nullptr : schema.c_str(),
                                      table.c_str(), "rowid", &type, nullptr, nullptr, &primaryKey,
                                      nullptr) != SQLITE_OK)
        return false;
    // Only a primary key declared INTEGER, compared by SameText, counts as an addressable row id.
    return primaryKey && type && SameText(type, "INTEGER");
}

TStringList TLobConverter::DatabaseFilePaths() const
{
    if (!Connection || Connection->GetDatabase().empty())
        return TStringList();
    // The paths are canonical so they compare equal to canonical target paths. For "/data/a.db"
    // the list is "/data/a.db", "/data/a.db-journal", "/data/a.db-wal" and "/data/a.db-shm".
    const std::string database = CanonicalPath(Connection->GetDatabase());
    return {database, database + "-journal", database + "-wal", database + "-shm"};
}

std::string TLobConverter::CanonicalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    // When weakly_canonical fails, the absolute, lexically normalised path is used instead,
    // without resolving links.
    if (error)
        return std::filesystem::absolute(path, error).lexically_normal().string();
    return canonical.string();
}
