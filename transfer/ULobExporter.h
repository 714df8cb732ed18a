#pragma once
// Export of large objects to files: one file per row of a table or of a free
// query, named from a column or by the row number, with an extension from a
// column or a fixed one, optionally in sub-folders per group of rows or per
// value of a column. The job's settings come from a TLobExportSession.
//
// One run (see TIterativeConverter):
//   Prepare: checks the settings, builds the statement (the session's
//     BuildQuery), which must be one read-only query, looks up its columns,
//     opens it and checks that LobField is a large-object column;
//   GetTotalCount: the rows counted by the dictionary (a second pass over
//     them, so only when CountTotal is set, for a progress display), or
//     unknown;
//   per row: Next reads the row's name values; ConvertOneRecord writes the
//     file straight from SQLite's copy of the large object; HasNext then
//     moves the forward-only cursor. A row that cannot be written fails alone, identified
//     as "Serial: " + its number (from 1, in the order of the query).
//
// File names, from the row's values:
//   Name: the name column's text (NameType 0) or the row number; line feeds,
//     carriage returns and '"' removed; "?", ":", "\" and "/" made "_".
//   Extension: the extension column's text (ExtType 0) or the fixed Ext,
//     without a leading "."; "\" removed, "/" made ".".
//   Any other control character (a byte below 32) in either becomes "_".
//   A Name that is empty after cleaning becomes the row number (no hidden
//   ".Ext" file), with a notice.
//   The file is Folder/Name.Ext, the "." written also for an empty Ext.
//   A file that existed before the run is overwritten. A file written by
//   this run is not: a later row of the same file name gets the first of
//   "Name_2.Ext", "Name_3.Ext", ... that this run has not written, with a
//   notice (so a repeated run writes the same files again).
// Notices reach the outputers through the status's notice event with the
//   row's "Serial: " prefix, and do not fail the row.
// Files of values up to ParallelWriteLimit bytes are finished by a few writer
// threads while the cursor goes on (written from a copy of the value, or, for
// a value of LargeFileBytes or more, written by the job's thread into an
// unnamed file that a writer links in and opens the next one); their results
// (record errors, notices, the counts) are reported in the order of the
// rows, as if written one after another: a row whose name an earlier row
// still being written has claimed waits for that row, and with an error limit
// no more rows are out than could still fail within it. Larger values are
// written from SQLite's own copy after the files before them are done.
// Every file is written whole before it gets its final name (TWholeFile); a
// row that fails removes what it wrote.
// UnloadFolder must exist when no sub-folders are made (else the run fails
// before its first row); with sub-folders it is created with them.
// Sub-folders, inside UnloadFolder, created once per run each:
//   SubFolderCreateType 1: one per SubCount rows, named "1-100", "101-200".
//   SubFolderCreateType 2: one per value of SubField, made one harmless
//     folder name: "/" and control characters become "_", and a value made
//     only of dots ("." or "..") has each dot made "_". So "a/b" is the
//     folder "a_b", "../x" is ".._x" and "/abs" is "_abs"; "\" is an
//     ordinary character here. An empty value puts the files in UnloadFolder.
// A file that would be the database itself (or its journal, WAL or shared
// memory file) is refused for that row, also when the name in the folder is
// a symbolic or hard link to one of them (same device and inode).
//
// Values are written as their bytes: a blob unchanged, a text (memo and wide
// memo columns alike) as its UTF-8 bytes, NULL as an empty file.
#include "core/UWholeFile.h"
#include "transfer/ULobConverter.h"

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TLobExportSession;
class TOrderedWorkers;
class TDbBlob;

class TLobExporter : public TLobConverter {
public:
    TLobExporter();
    ~TLobExporter() override;
    // The job's settings (not owned); set before each run.
    void SetExportSession(TLobExportSession* session) { ExportSession = session; }
    TLobExportSession* GetExportSession() const { return ExportSession; }
    // Whether a run counts its rows first (for a progress display); set by
    // default. Without it the total is unknown.
    void SetCountTotal(bool count) { CountTotal = count; }
    bool GetCountTotal() const { return CountTotal; }
    // The number of writer threads; 0 writes every file on the job's thread.
    // By default up to 4, as the processors allow (see LargeFileBytes).
    void SetWriterThreads(int count) { WriterThreads = count < 0 ? 0 : count; }
    int GetWriterThreads() const { return WriterThreads; }
    static int DefaultWriterThreads();
    // Values up to this many bytes go to the writer threads, and at most
    // MaxOutstandingBytes of them (MaxOutstandingFiles files) at a time.
    static constexpr size_t ParallelWriteLimit = 1 << 20;
    static constexpr size_t MaxOutstandingBytes = 16 << 20;
    static constexpr size_t MaxOutstandingFiles = 64;
    // A run whose first file for the writer threads has at least this many
    // bytes uses one of them: the job's thread writes such values itself
    // and is the slower side; the writer only links the files in (measured:
    // files of 64 KiB were exported faster with one writer than with two,
    // files of 1 and 4 KiB faster with four).
    static constexpr size_t LargeFileBytes = 16 << 10;
    // In such a run, a sleeping writer thread is woken once this many files
    // wait for it (measured: a wake-up per file cost more than linking the
    // file); with smaller files, the busier side, every file wakes one.
    static constexpr size_t WriterWakeBatch = 8;

    // The name cleaning rules above, one part at a time.
    static std::string CleanFileName(const std::string& name);
    static std::string CleanExtension(const std::string& ext);
    static std::string CleanSubFolderName(const std::string& value);
    // The group folder of the row with this serial number: "1-100" for rows
    // 1 to 100 when count is 100. count must be at least 1.
    static std::string GroupFolderName(int serial, int count);

protected:
    void Prepare() override;
    void AfterLoop() override;
    void Close() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    void GetTotalCount() override;
    // Writes one piece of a file (as WriteAll: false with errno set). Also
    // called on the writer threads.
    virtual bool WriteFilePiece(int fd, std::string_view bytes) const;
    // True while the current row's value is read from the table in pieces.
    bool IsStreamingRow() const { return Streamed; }

private:
    struct TExportFolder {
        std::string Path;
        std::string CanonicalPath;
    };

    // What a file is written from: bytes, or a large object read in pieces.
    struct TLobContent {
        std::string_view Bytes;
        const TDbBlob* Blob = nullptr;
    };

    struct TFileId {
        dev_t Device;
        ino_t Inode;
    };

    using TFolderHandle = std::shared_ptr<const TFileFolder>;
    struct TFileWrite;

    void CheckSettings() const;
    void CheckUnloadFolder() const;
    void ReportNotice(const std::string& prefix, const std::string& text);
    void OpenQuery();
    void FindFields();
    void ReadCurrentValues();
    void SaveCurrentLob();
    // The folder of the current row, made when first met in this run.
    const TExportFolder& GetFolder();
    const TExportFolder& MakeSubFolder(const std::string& name, bool create);
    int GetSerial() const { return RecordIndex; }
    // canonicalPath: the file's path in the folder's canonical path.
    void CheckNotDatabaseFile(const std::string& canonicalPath, const TExportFolder& folder,
                              const std::string& fileName) const;
    static std::string DatabaseFileMessage(const std::string& path);
    // For a name that is taken: 0 when a new file may replace what is there
    // (a regular file, a link, or a folder, which the rename then refuses);
    // else the error for WriteLobFile: a link to the database, or a device,
    // fifo or socket.
    int ReplaceError(const std::string& path) const;
    // Throws the row's error. Only reads the exporter's run settings (the
    // writer threads call it).
    void WriteLobFile(const TFileFolder& folder, const std::string& fileName, const TLobContent& content) const;
    // ReplaceError for TWholeFile.
    std::function<int(const std::string&)> ReplaceCheck() const;
    // Hands the file to the writer threads; it owns the claim of its name.
    void GiveFileWrite(TFolderHandle folder, const std::string& fileName, std::string_view bytes,
                       std::string claimKey, std::string notice);
    // Reports the files done so far (wait: every file given).
    void TakeFileWrites(bool wait);
    void ReportFileWrite(TFileWrite& write);
    // Keeps the unnamed file the writer opened ahead, then reports.
    void TakeBackFileWrite(TFileWrite& write);
    void CloseSpareFiles();
    // The message of a failed file for WriteLobFile's error.
    std::string SaveErrorText(const std::string& path, int error) const;
    // Writes the content to the open file; false with error set on failure.
    bool WriteContent(int fd, const TLobContent& content, int& error) const;
    TLobExportSession* ExportSession = nullptr;
    bool CountTotal = true;
    // The cursor is on a row whose file was handled: HasNext moves it.
    bool RowPending = false;
    // Result columns of the open query; -1 when not used.
    int LobFieldRef = -1;
    int NameFieldRef = -1;
    int ExtFieldRef = -1;
    int SubFieldRef = -1;
    // The column of the row id of a value read in pieces (NULL for others).
    int StreamRowIdRef = -1;
    bool Streamed = false;
    std::int64_t StreamRowId = 0;
    mutable std::vector<char> Piece;
    // The folder files are being made in, held open while rows keep going
    // there: each file is made and linked relative to it.
    TFolderHandle CurrentFolder;
    // Unnamed files the writers opened ahead in CurrentFolder, for the next
    // values.
    std::vector<TWholeFile> SpareFiles;
    TFolderHandle OpenFolder(const std::string& folder);
    int WriterThreads = DefaultWriterThreads();
    std::unique_ptr<TOrderedWorkers> Writers;
    // Bytes of the values given to the writers and not yet taken back.
    size_t OutstandingBytes = 0;
    mutable std::string StreamErrorText;
    std::string NameValue;
    std::string ExtValue;
    std::string SubValue;
    // The folders of this run, by their name inside UnloadFolder.
    std::unordered_map<std::string, TExportFolder> Folders;
    TStringList DatabaseFiles;
    // Device and inode of those that exist.
    std::vector<TFileId> DatabaseFileIds;
    // The files written in this run (canonical folder + name) => row number.
    std::unordered_map<std::string, int> WrittenFiles;
};
