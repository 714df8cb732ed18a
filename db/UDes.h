#pragma once
// Single DES (FIPS 46-3) on one 8-byte block at a time, written from the
// standard's tables. Kept only to read and write the stored passwords of
// older files; it is not meant to protect anything and makes no attempt to
// be fast or to run in constant time.
#include <cstdint>

class TDes {
public:
    // An 8-byte key; the lowest bit of each byte (the parity bit) is ignored.
    explicit TDes(const unsigned char key[8]);

    // input and output hold 8 bytes each and may be the same buffer.
    void EncryptBlock(const unsigned char input[8], unsigned char output[8]) const;
    void DecryptBlock(const unsigned char input[8], unsigned char output[8]) const;

private:
    void Crypt(const unsigned char input[8], unsigned char output[8], bool decrypt) const;

    std::uint64_t SubKeys[16]; // 48 bits each, in the low bits
};
