#pragma once
// Whole-file reading and writing of texts, file-name helpers, folder chains,
// file-error texts.
//
// File names are UTF-8 texts with "/" as the folder delimiter. A file that
// cannot be opened raises std::runtime_error with
// 'Cannot open file "<name>". <reason>'.
#include "core/UFileErrors.h"
#include "core/UStringUtils.h"

#include <functional>
#include <string>
#include <string_view>

class TWholeFile;

// The text of the file: every line followed by CR LF, the last one included;
// lines break at CR, LF or CR LF. A UTF-8, UTF-16 LE or UTF-16 BE byte-order
// mark selects the decoding and is dropped; a file without a mark is taken as
// UTF-8 and its bytes are kept as they stand.
std::string LoadTextFile(const std::string& fileName);
// The same for bytes already read.
std::string DecodeTextBytes(std::string_view bytes);
// Writes the text byte for byte (no mark, no line end added) in place of the
// file's contents; does nothing for an empty file name. The file is replaced
// atomically: when writing fails the old contents stay whole, and the error
// raises std::runtime_error naming the file.
void WriteStringToFile(const std::string& text, const std::string& fileName);
// The atomic replacement behind WriteStringToFile; ownerOnly gives the new
// file mode 0600 (files that may hold a password). An existing file keeps its
// permissions otherwise.
void SaveFileAtomically(const std::string& fileName, std::string_view bytes, bool ownerOnly);
// The same for bytes given by parts: write adds them with the file's Write
// and raises to give up (the file then stays as it was).
void SaveFileAtomically(const std::string& fileName, const std::function<void(TWholeFile&)>& write, bool ownerOnly);
// Creates or empties the file; returns the error message instead of raising
// (empty on success and for an empty file name).
std::string TryCreateEmptyFile(const std::string& fileName);

// The extension of the file-name part (behind the last "/"): from its last
// "." to the end, dot included; empty when the name has no dot or its only
// dot is its first character (".profile").
std::string ExtractFileExt(const std::string& fileName);
// The file-name part with the first occurrence of its extension removed
// ("a.gz.b.gz" gives "a.b.gz"); case-sensitive.
std::string ExtractFileNameWithoutExt(const std::string& fileName);
// The text without a leading ".".
std::string StripLeadingDot(const std::string& text);
// Creates every missing folder along the path, shortest first; failures are
// passed over (the caller meets them when it writes into the folder).
void CreateNestedFolders(const std::string& path);

// Splits a text into lines at CR, LF or CR LF; text behind the last line
// break is a last line, an empty tail is not.
void SplitTextLines(std::string_view text, TStringList& lines);
// Each line followed by CR LF.
std::string JoinTextLines(const TStringList& lines);
// The whole file as bytes.
std::string ReadFileBytes(const std::string& fileName);
