#pragma once
// Reads a text file block by block and hands it out line by line, so that
// the beginning of a file of any size can be shown without loading all of it.
//
// Use: Open, optionally SetEncodingName and Seek, then HasNext/Next in a loop,
// reading CurrentLine after each Next.
//
// One decoder runs across all blocks: a character or a CR LF pair split at a
// block edge comes back whole, and a line that crosses blocks is returned
// once. Lines break at CR, LF or CR LF; text behind the last line break is a
// last line, an empty tail is not. A UTF-8 block that is not valid UTF-8 is
// decoded from the fallback code page (Windows-1252) instead.
#include "core/UStringUtils.h"

#include <QFile>
#include <QStringDecoder>

#include <cstdint>
#include <string>

class TBlockTextReader {
public:
    static constexpr int64_t BlockSize = 4194304;  // 4 MiB

    TBlockTextReader();
    virtual ~TBlockTextReader();
    TBlockTextReader(const TBlockTextReader&) = delete;
    TBlockTextReader& operator=(const TBlockTextReader&) = delete;

    // Opens the file (closing one opened before) and takes the encoding from
    // its byte-order mark. Raises std::runtime_error naming the file when it
    // cannot be opened.
    void Open(const std::string& fileName);
    // "Auto Detect" or an empty name: the encoding of the byte-order mark;
    // "Unicode" and "Unicode Big Endian" read UTF-16, any other name UTF-8.
    void SetEncodingName(const std::string& name);
    // The next block is read from this byte offset.
    void Seek(int64_t position);
    // True while a line is left; reads ahead when it must.
    bool HasNext();
    // Takes the next line into CurrentLine (empty when none is left) and
    // counts it. Raises std::runtime_error when the file cannot be read.
    void Next();

    const std::string& CurrentLine() const { return FCurrentLine; }
    int LineNumber() const { return FLineNumber; }
    const std::string& FileName() const { return FFileName; }
    const std::string& EncodingName() const { return FEncodingName; }
    const std::string& BomName() const { return FBomName; }
    int64_t Size() const { return FSize; }

private:
    std::string FFileName;
    std::string FCurrentLine;
    int FLineNumber = 0;
    QFile File;
    int64_t FSize = 0;
    std::string FEncodingName;
    std::string FBomName;
    bool Utf16 = false;
    QStringDecoder Decoder;

    TStringList BlockLines;  // decoded lines not yet handed out
    size_t LineIndex = 0;
    std::string Pending;     // start of a line that may go on in the next block
    bool PendingCR = false;  // the decoded text so far ended with CR
    std::string Utf8Carry;   // bytes of a UTF-8 character cut at the block edge
    QString Utf16Carry;      // a high surrogate at the block edge
    bool FirstBlock = true;
    bool Finished = false;
    std::string Buffer;

    void ResetBlockState();
    void ReadNextBlock();
    // Decoded text of the raw block (UTF-8); last tells that no bytes follow.
    std::string DecodeBlock(std::string_view bytes, bool last);
    void AddText(std::string_view text);
};

// Length of the longest prefix of the bytes that is valid UTF-8 ending on a
// character boundary, and whether what follows is only an incomplete
// character (a valid start cut short by the end of the bytes).
struct TUtf8Check {
    size_t ValidLength = 0;
    bool IncompleteTail = false;
};
TUtf8Check CheckUtf8(std::string_view bytes);
// Windows-1252 bytes as UTF-8 (bytes undefined there map to the same code
// point, as the platform's converter does).
std::string DecodeWindows1252(std::string_view bytes);

// The first count lines through the block reader in the given encoding,
// each without its trailing bytes 0-32 (blanks, tabs, CR).
void ReadFirstLines(const std::string& fileName, int count, TStringList& lines, const std::string& encodingName);
// ReadFirstLines in the file's own encoding, each line followed by CR LF.
std::string ReadFirstLinesText(const std::string& fileName, int count);
