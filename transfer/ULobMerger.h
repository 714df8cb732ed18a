#pragma once
// Merge of the large objects of one column of a table into one file: every
// non-null value, in the order of the query, followed by CR LF; null rows
// leave nothing, not even a line end. Each run rewrites the file from its
// beginning. Used directly by the merge dialog (no task session).
//
// One run (see TIterativeConverter):
//   Prepare: refuses an output file that is the database itself or one of
//     its journal, WAL or shared-memory files, or a link (symbolic or hard)
//     to one of them; builds "select LobField from
//     table" with the where text (after one blank when it begins with
//     "where", after " where " otherwise), which must be one read-only
//     query; opens it, then begins the output file, written whole before it
//     gets its name (TWholeFile; a device or fifo is written directly);
//   GetTotalCount: the rows counted by the dictionary, or unknown;
//   per pass: one row, appended by ConvertOneRecord, so the count of
//     records is the count of rows merged. A row that cannot be appended
//     fails alone as "Serial: " + its number (from 1).
//   Close: closes the query and gives the file its name, over an older one.
//     A run that did not reach the last row (Stop, a signal, the error
//     limit, an error) removes what it wrote and leaves the output file as
//     it was (an older one untouched, none created), and says so in the
//     status's FinishNote; when a write of the run failed or the close
//     cannot flush, what it wrote is removed too and it raises.
// Values are written as their bytes: a blob unchanged, a text as UTF-8.
#include "core/UWholeFile.h"
#include "transfer/ULobConverter.h"

#include <memory>
#include <string>
#include <string_view>

class TLobMerger : public TLobConverter {
public:
    TLobMerger();
    ~TLobMerger() override;

    void SetSchema(const std::string& schema) { Schema = schema; }
    void SetTable(const std::string& table) { Table = table; }
    // Optional filter, with or without a leading "where"; line ends allowed.
    void SetWhere(const std::string& where) { Where = where; }
    void SetLobField(const std::string& lobField) { LobField = lobField; }
    void SetFileName(const std::string& fileName) { FileName = fileName; }
    const std::string& GetFileName() const { return FileName; }

protected:
    void Prepare() override;
    void Close() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    void GetTotalCount() override;
    void AfterLoop() override;

private:
    void CheckOutputFile() const;
    void OpenSource();
    void AppendCurrentLob();
    void CloseOutput();
    bool IsWriting() const;
    // false with errno set when a write failed.
    bool AppendOutput(std::string_view bytes);
    bool FlushOutput();
    bool WriteOutput(std::string_view bytes);

    std::string Schema;
    std::string Table;
    std::string Where;
    std::string LobField;
    std::string FileName;
    // The file of the run, named OutputName in OutputFolder by Close:
    // OutputPath is FileName, or the file a link named FileName leads to.
    std::unique_ptr<TFileFolder> OutputFolder;
    TWholeFile Output;
    std::string OutputPath;
    std::string OutputName;
    // FileName itself when it is a device or a fifo (-1 otherwise).
    int DirectFd = -1;
    // Values gathered for one write, up to BufferSize bytes.
    static constexpr size_t BufferSize = 1 << 16;
    std::string Buffer;
    // errno of the first failed write of this run; 0 when none failed.
    int OutputError = 0;
    // The cursor has not left the first row yet.
    bool OnFirstRow = true;
    // The loop went through every row without a stop.
    bool Complete = false;
};
