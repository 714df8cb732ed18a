#pragma once
// Byte-order marks and text-encoding names of text files.
#include <string>

// Encoding names: "Unicode" is UTF-16 little-endian, "Unicode Big Endian"
// UTF-16 big-endian.
inline constexpr const char* EncodingUtf8 = "UTF-8";
inline constexpr const char* EncodingUnicode = "Unicode";
inline constexpr const char* EncodingUnicodeBigEndian = "Unicode Big Endian";
// Request of the block reader: take the encoding from the byte-order mark.
inline constexpr const char* EncodingAutoDetect = "Auto Detect";

// Byte-order-mark names.
inline constexpr const char* BomUtf8 = "UTF8_BOM";
inline constexpr const char* BomUnicodeBigEndian = "UNICODE_BE_BOM";
inline constexpr const char* BomUnicode = "UNICODE_LE_BOM";
inline constexpr const char* BomEmpty = "EMPTY_BOM";

// The mark at the start of the file: "UTF8_BOM" (EF BB BF), "UNICODE_BE_BOM"
// (FE FF), "UNICODE_LE_BOM" (FF FE), else "EMPTY_BOM" (also for a file shorter
// than 2 bytes). Raises std::runtime_error naming the file when it cannot be
// opened.
std::string DetectBom(const std::string& fileName);
// The mark name of the first bytes of a text (same rules as DetectBom).
std::string DetectBomOfBytes(const char* data, size_t size);
// "UTF-8", "Unicode Big Endian" or "Unicode" for the three marks; "UTF-8" for
// any other name.
std::string BomToEncodingName(const std::string& bomName);
// Guess for a file without a mark from its first 4 bytes: 00 ?? 00 ?? gives
// "Unicode Big Endian", ?? 00 ?? 00 "Unicode", anything else (also a file
// shorter than 4 bytes) "UTF-8". Raises like DetectBom.
std::string GuessUtf16Encoding(const std::string& fileName);
// "UTF-8", "Unicode" or "Unicode Big Endian": from the byte-order mark, else
// from the zero-byte guess of GuessUtf16Encoding.
std::string GetFileEncodingName(const std::string& fileName);
