#include "db/UDesCipher.h"

// Single DES is a legacy algorithm; OpenSSL keeps its block function behind
// the 1.1 compatibility level.
#define OPENSSL_API_COMPAT 0x10100000L
#include <openssl/des.h>

#include <cstring>
#include <stdexcept>

namespace {
void MakeSchedule(const std::string& keyText, DES_key_schedule& schedule)
{
    DES_cblock key;
    std::memset(key, 0, sizeof key);
    std::memcpy(key, keyText.data(), keyText.size() < 8 ? keyText.size() : 8);
    // The parity bit of each key byte is ignored by DES itself.
    DES_set_key_unchecked(&key, &schedule);
}

void Crypt(const std::string& input, std::string& output, const std::string& keyText, int direction)
{
    DES_key_schedule schedule;
    MakeSchedule(keyText, schedule);
    const size_t blocks = input.size() / 8;
    output.resize(blocks * 8);
    for (size_t i = 0; i < blocks; ++i) {
        DES_cblock in, out;
        std::memcpy(in, input.data() + i * 8, 8);
        DES_ecb_encrypt(&in, &out, &schedule, direction);
        std::memcpy(output.data() + i * 8, out, 8);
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
    padded.resize((text.size() + 7) / 8 * 8, '\0');
    std::string result;
    Crypt(padded, result, keyText, DES_ENCRYPT);
    return result;
}

std::string DesDecryptText(const std::string& cipherBytes, const std::string& keyText)
{
    std::string result;
    Crypt(cipherBytes, result, keyText, DES_DECRYPT);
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
    for (size_t i = 0; i + 1 < hexText.size(); i += 2)
        bytes += static_cast<char>(HexValue(hexText[i]) * 16 + HexValue(hexText[i + 1]));
    return DesDecryptText(bytes, keyText);
}
