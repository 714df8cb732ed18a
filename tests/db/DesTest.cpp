/*
 * Tests TDes, a single-DES block cipher built from an 8-byte key. It is checked against
 * known-answer vectors in both directions, against keys that differ only in their parity bits, and
 * with the same buffer used for input and output. The helpers turn hex text into bytes and an
 * 8-byte block back into upper-case hex for comparison.
 */
#include "db/UDes.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Each string in these tests is 16 hex digits, giving the 8 bytes the cipher reads.
QByteArray Bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

const unsigned char* Raw(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// Reads exactly 8 bytes. Upper case lets the result compare directly with the table strings.
std::string Hex(const unsigned char block[8])
{
    return QByteArray(reinterpret_cast<const char*>(block), 8).toHex().toUpper().toStdString();
}
}

// Known answers of single DES: the textbook example and entries of the
// variable-plaintext, variable-key, permutation and substitution tables
// published for validating DES implementations.
TEST(Des, KnownAnswerBlocks)
{
    const struct {
        const char* Key;
        const char* Plain;
        const char* Cipher;
    } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        // variable plaintext
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
        {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
        {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
        // variable key
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
        {"2001010101010101", "0000000000000000", "7AD16FFB79C45926"},
        {"0101010101010102", "0000000000000000", "869EFD7F9F265A09"},
        // permutation operation
        {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
        {"1007103489988020", "0000000000000000", "0C0CC00C83EA48FD"},
        {"10071034C8980120", "0000000000000000", "83BC8EF3A6570183"},
        {"1046103489988020", "0000000000000000", "DF725DCAD94EA2E9"},
        // substitution tables
        {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
        {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
        {"3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A"},
    };
    // Each row is checked both ways with one key object. Decryption starts from the table's cipher
    // text, not from out, so a wrong encryption cannot hide a wrong decryption.
    for (const auto& c : cases) {
        const QByteArray key = Bytes(c.Key);
        const QByteArray plain = Bytes(c.Plain);
        const QByteArray cipherText = Bytes(c.Cipher);
        const TDes des(Raw(key));
        unsigned char out[8];
        des.EncryptBlock(Raw(plain), out);
        EXPECT_EQ(Hex(out), c.Cipher) << c.Key << " " << c.Plain;
        des.DecryptBlock(Raw(cipherText), out);
        EXPECT_EQ(Hex(out), c.Plain) << c.Key << " " << c.Cipher;
    }
}

// The lowest bit of every key byte is parity and takes no part.
TEST(Des, ParityBitsOfTheKeyAreIgnored)
{
    const QByteArray plain = Bytes("0123456789ABCDEF");
    // The three keys differ only in the low bit of some bytes, so each must give the first key's
    // answer.
    const QByteArray keys[] = {Bytes("133457799BBCDFF1"), Bytes("123456789ABCDEF0"), Bytes("123556789ABDDEF0")};
    for (const QByteArray& key : keys) {
        unsigned char out[8];
        TDes(Raw(key)).EncryptBlock(Raw(plain), out);
        EXPECT_EQ(Hex(out), "85E813540F0AB405") << key.toHex().toStdString();
    }
}

TEST(Des, WorksInPlace)
{
    const QByteArray key = Bytes("133457799BBCDFF1");
    const TDes des(Raw(key));
    unsigned char block[8];
    std::memcpy(block, Bytes("0123456789ABCDEF").constData(), 8);
    // Passes only if the cipher does not overwrite input bytes it still needs before the whole
    // block is done.
    des.EncryptBlock(block, block);
    EXPECT_EQ(Hex(block), "85E813540F0AB405");
    des.DecryptBlock(block, block);
    EXPECT_EQ(Hex(block), "0123456789ABCDEF");
}
