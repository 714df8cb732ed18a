#pragma once
// DES (FIPS 46) in electronic-codebook mode over byte strings, with
// hexadecimal wrappers. Used only to keep stored passwords readable in the
// files that older versions wrote: it obscures, it does not protect.
#include <string>

// The key is the first 8 bytes of keyText (padded with zero bytes); the text
// is padded with zero bytes to a multiple of 8. Throws when the text ends in
// a zero byte.
std::string DesEncryptText(const std::string& text, const std::string& keyText);
// Deciphers every complete 8-byte block and removes trailing zero bytes.
std::string DesDecryptText(const std::string& cipherBytes, const std::string& keyText);
// DesEncryptText written as upper-case hexadecimal digits.
std::string DesEncryptHex(const std::string& text, const std::string& keyText);
// Hexadecimal digits (either case) to bytes, then DesDecryptText; an odd last
// digit is ignored.
std::string DesDecryptHex(const std::string& hexText, const std::string& keyText);
