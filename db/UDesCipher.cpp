/*
 * Enciphers and deciphers byte strings with TDes in electronic-codebook mode, each 8-byte block on
 * its own with the same key. The text functions pad with zero bytes before enciphering and strip
 * trailing zero bytes after deciphering. This is why enciphering refuses a text that already ends
 * in a zero byte: that byte could not survive the round trip. The hex functions wrap the text
 * functions, two digits per byte.
 */
#include "db/UDesCipher.h"

#include "db/UDes.h"

#include <cstring>
#include <stdexcept>

namespace {
TDes MakeCipher(const std::string& keyText)
{
    unsigned char key[8] = {};
    // A key text longer than 8 bytes is cut to its first 8; a shorter one leaves the rest of the
    // key zero, so "ab" and "ab\0" give the same key.
    std::memcpy(key, keyText.data(), keyText.size() < 8 ? keyText.size() : 8);
    return TDes(key);
}

void Crypt(const std::string& input, std::string& output, const std::string& keyText, bool decrypt)
{
    const TDes cipher = MakeCipher(keyText);
    // Only whole blocks are processed: 13 input bytes give 8 output bytes, the last 5 being
    // dropped.
    const size_t blocks = input.size() / 8;
    output.resize(blocks * 8);
    for (size_t i = 0; i < blocks; ++i) {
        const auto* in = reinterpret_cast<const unsigned char*>(input.data() + i * 8);
        auto* out = reinterpret_cast<unsigned char*>(output.data() + i * 8);
        if (decrypt)
            cipher.DecryptBlock(in, out);
        else
            cipher.EncryptBlock(in, out);
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw std::runtime_error("Error: not a Hex String");
}
}

std::string DesEncryptText(const std::string& text, const std::string& keyText)
{
    if (!text.empty() && text.back() == '\0')
        throw std::runtime_error("Error: the last char is NULL char.");
    std::string padded = text;
    // Rounds up to a multiple of 8: 5 bytes become 8, 8 stay 8, and an empty text stays empty and
    // enciphers to an empty result.
    padded.resize((text.size() + 7) / 8 * 8, '\0');
    std::string result;
    Crypt(padded, result, keyText, false);
    return result;
}

std::string DesDecryptText(const std::string& cipherBytes, const std::string& keyText)
{
    std::string result;
    Crypt(cipherBytes, result, keyText, true);
    while (!result.empty() && result.back() == '\0')
        result.pop_back();
    return result;
}

std::string DesEncryptHex(const std::string& text, const std::string& keyText)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::string bytes = DesEncryptText(text, keyText);
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::string DesDecryptHex(const std::string& hexText, const std::string& keyText)
{
    std::string bytes;
    bytes.reserve(hexText.size() / 2);
    // The bound i + 1 < size stops before a lone last digit; any character that is not a hex digit
    // throws from HexValue.
    for (size_t i = 0; i + 1 < hexText.size(); i += 2)
        bytes += static_cast<char>(HexValue(hexText[i]) * 16 + HexValue(hexText[i + 1]));
    return DesDecryptText(bytes, keyText);
}
