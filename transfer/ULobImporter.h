#pragma once
// Imports the files of a folder into a large-object column, one file per
// record: it inserts one row per file, or updates the row whose name column
// matches the file's name. The file's extension and folder can go into two
// further columns.
//
// One run (the settings come from the import session, read anew every run):
//   Prepare  learns the kinds of the large-object and name columns from an
//            empty query on the table (an unknown table or column fails here,
//            with SQLite's message naming it);
//   Start    builds and prepares the one INSERT or UPDATE statement of the
//            run, lists the files (the total is their number; a load folder
//            that is empty or does not exist fails the run), then starts the
//            status; symbolic links to folders are not followed and are
//            named in one notice; Stop or a signal during the listing ends
//            the run as stopped, with no file imported;
//   loop     per file: binds name, extension, folder and large object and
//            runs the statement; an error fails that file alone, except a
//            lock held by another program past the busy time-out, which ends
//            the run (every further file would wait as long); then one failed
//            record per sub-folder that could not be read;
//   Close    commits, frees the per-run helpers and the large-object buffer.
// Table and column names are quoted by the dictionary; every value is a bound
// parameter.
//
// Transactions: the statements run inside a transaction that is committed at
// least once a second and at every end of the run (finish, stop, error limit,
// an error that ends the run), so a failed file fails alone and nothing
// imported is lost. When SQLite undoes the whole transaction after a failed
// file (a full database or disk), the files stored in it are stored again.
// When the run begins inside a transaction that someone else opened, it runs
// in that one and leaves committing to its owner.
#include "platform/sqlite/UFieldType.h"
#include "transfer/ULobConverter.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDateFormatParser;
class TFolderScanner;
class TLobImportSession;

class TLobImporter : public TLobConverter {
public:
    TLobImporter();
    ~TLobImporter() override;

    // The job's settings (not owned); set before every run.
    void SetImportSession(TLobImportSession* session) { ImportSession = session; }
    TLobImportSession* GetImportSession() const { return ImportSession; }

    // What the last run learned: the column kinds, the date format of the
    // names (empty until the first file of a date name column) and the
    // statement text.
    TFieldType GetLobFieldType() const { return LobFieldType; }
    TFieldType GetNameFieldType() const { return NameFieldType; }
    const std::string& GetDateFormat() const { return DateFormat; }
    std::string GetStatementText() const;

    // The hint put in front of the message of a file too large for its column.
    static constexpr const char* SizeHint = "The LOB file size is big then LOB Max Column Size.";

protected:
    // Reads the next piece of a file that goes into the database in pieces
    // (as read(2), EINTR retried).
    virtual ssize_t ReadFilePiece(int fd, char* buffer, size_t size);

    void Prepare() override;
    void Start() override;
    void AfterLoop() override;
    void Close() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    void GetTotalCount() override;

private:
    void LearnFieldTypes();
    void BuildStatement();
    std::string BuildInsertSql() const;
    std::string BuildUpdateSql() const;
    std::string BuildAssignment(const std::string& field) const;
    void ScanFolder();
    // One notice naming the folder links the scan did not follow.
    void ReportSkippedLinks();
    // The files, then the sub-folders that could not be read.
    int GetRecordCount() const;
    // True when the last error of the connection is SQLite's "busy": another
    // program holds a lock past the busy time-out.
    bool IsDatabaseBusy() const;
    [[noreturn]] void RaiseDatabaseBusy(const std::string& path, const std::string& failure);
    // True when the table's triggers, constraints, generated columns or
    // indexes may use the large-object column.
    bool LobValueIsUsedOnInsert();
    void ImportFile(const std::string& path);
    // Inserts the row with the open file fd of this size written into its
    // large object piece by piece; closes fd. No row stays after a failure.
    void InsertStreamed(int fd, const std::string& path, std::uint64_t size);
    // The bytes of a file for a text column, read as BindFile reads one.
    std::string ReadTextFileBytes(const std::string& path) const;
    void BindName(const std::string& fileName);
    void BeginIfNeeded();
    void CommitIfDue();
    // After SQLite undid the transaction because of the failed file: stores
    // the files of that transaction again and commits them; raises a job
    // error when that fails.
    void StorePendingAgain(const std::string& failedPath, const std::string& failure);
    // Commits the transaction this run opened; when that fails, rolls it back
    // and raises an error saying how many files were not stored.
    void CommitImported();

    TFieldType LobFieldType = ftUnknown;
    TFieldType NameFieldType = ftUnknown;
    TLobImportSession* ImportSession = nullptr;
    std::unique_ptr<TFolderScanner> FolderScanner;
    std::string DateFormat;
    std::unique_ptr<TDateFormatParser> DateParser;

    // Fixed by BuildStatement for the run.
    bool WithExtensionColumn = false;
    bool WithFolderColumn = false;
    int NameParam = 0;
    int LobParam = 0;
    int ExtensionParam = 0;  // 0: no extension value
    int FolderParam = 0;     // 0: no folder value
    // Files above the stream threshold go in pieces.
    bool StreamInserts = false;
    std::vector<char> Piece;
    // The last streamed file failed on another program's lock.
    bool StreamBusy = false;

    // The transaction of the run.
    bool OwnTransaction = false;
    double LastCommitTick = 0;
    std::vector<int> Pending;  // files stored since the last commit
};
