#pragma once
// The common base of the large-object importer, exporter and merger: one
// statement or query of the job on the program's connection, a scratch buffer
// for one large object, the position of the current record and the job's
// session for the session log line.
#include "core/UStringUtils.h"
#include "transfer/UIterativeConverter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TDBDictionary;
class TDbConnection;
class TDbQuery;
class TTaskSession;

class TLobConverter : public TIterativeConverter {
public:
    TLobConverter();
    ~TLobConverter() override;

    // The connection the job runs on and the dictionary that quotes its
    // names (the LOB object factory hands in the program's own).
    void SetConnection(TDbConnection* connection);
    TDbConnection* GetConnection() const { return Connection; }
    void SetDictionary(TDBDictionary* dictionary) { Dictionary = dictionary; }
    TDBDictionary* GetDictionary() const { return Dictionary; }

    // Values longer than these many bytes go between file and database in
    // pieces (SQLite's incremental blob I/O) where the job allows it, so that
    // memory does not grow with them. Measured: an export reads in pieces
    // faster than SQLite hands over a whole value from 4 MiB up (about half
    // the time), at 1 MiB the two are even; an import writes every page
    // twice in pieces (zeros, then the file), slower than whole below 32 MiB
    // and faster from 48 MiB up. Shared by all converters.
    static constexpr std::uint64_t DefaultImportStreamThreshold = std::uint64_t(48) << 20;
    static constexpr std::uint64_t DefaultExportStreamThreshold = std::uint64_t(2) << 20;
    static void SetStreamThresholds(std::uint64_t import, std::uint64_t exportBytes)
    {
        ImportStreamThreshold = import;
        ExportStreamThreshold = exportBytes;
    }
    static std::uint64_t GetImportStreamThreshold() { return ImportStreamThreshold; }
    static std::uint64_t GetExportStreamThreshold() { return ExportStreamThreshold; }
    // The size of one piece.
    static constexpr size_t StreamPieceSize = 1 << 20;

protected:
    // In window mode only: logs the session's caption, writes its keys to
    // "recent." + its default extension in the configuration folder and logs
    // that file's text (all at debug level on "Global").
    void LogSession();
    // The dictionary, raising a clear error when none was set.
    TDBDictionary& RequireDictionary() const;

    // Gives Query the text and prepares it. Only one read-only statement that
    // returns columns is accepted (no second statement, nothing that writes,
    // no transaction or ATTACH command); anything else is refused before it
    // runs, with a message that starts with what ("The export statement").
    void PrepareReadOnlyQuery(const std::string& sql, const std::string& what);
    // Status.Total := the number of rows of Query's text, counted by the
    // dictionary; TConvertStatus::UnknownTotal when the count fails.
    void CountQueryRecords();
    // The bytes of a value of Query's current row: a blob as stored, a text
    // as UTF-8, a number as SQLite writes it, NULL as nothing. Valid until
    // the cursor moves.
    std::string_view CurrentValueBytes(int field) const;
    // The database file of the connection and its "-journal", "-wal" and
    // "-shm" files, as canonical paths; empty without a database file.
    TStringList DatabaseFilePaths() const;
    // True when schema.table (schema empty: "main") is a table with a row id
    // that incremental blob I/O can address.
    bool HasRowId(const std::string& schema, const std::string& table) const;
    // The schema name as SQLite's blob functions take it.
    static const char* SchemaName(const std::string& schema) { return schema.empty() ? "main" : schema.c_str(); }
    // The canonical form of a path whose last parts may not exist yet.
    static std::string CanonicalPath(const std::string& path);

    // Scratch buffer for one large object, reused from record to record.
    std::string MemoryStream;
    std::unique_ptr<TDbQuery> Query;
    int RecordIndex = 0;
    TTaskSession* Session = nullptr;

private:
    static std::uint64_t ImportStreamThreshold;
    static std::uint64_t ExportStreamThreshold;
    TDbConnection* Connection = nullptr;
    TDBDictionary* Dictionary = nullptr;
};
