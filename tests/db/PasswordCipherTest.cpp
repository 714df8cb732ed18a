/*
 * Checks the DES helpers against fixed single-block vectors, then checks that EncryptPassword and
 * DecryptPassword give and read the stored hex form, including its edge cases and error messages.
 * The pass phrase used as key material is process-wide state read through
 * GetStoredPasswordPassPhrase. Tests that change it set it back before they end, so later tests
 * see the default again.
 */
#include "LogonTestSupport.h"

#include "core/UAppSettings.h"
#include "db/UDesCipher.h"
#include "db/UPasswordCipher.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Turns the hex literals of the tables into raw byte strings, since the DES helpers take raw keys
// and raw plain text.
std::string FromHex(const char* hex)
{
    return QByteArray::fromHex(hex).toStdString();
}
}

// Published DES test vectors (single blocks, raw keys).
TEST(DesCipher, KnownAnswerVectors)
{
    const struct {
        const char* Key;
        const char* Plain;
        const char* Cipher;
    } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    };
    for (const auto& c : cases) {
        // Encryption is checked as upper-case hex text against the table, and decryption takes
        // that hex text back to raw bytes.
        EXPECT_EQ(DesEncryptHex(FromHex(c.Plain), FromHex(c.Key)), c.Cipher) << c.Key;
        EXPECT_EQ(DesDecryptHex(c.Cipher, FromHex(c.Key)), FromHex(c.Plain)) << c.Key;
    }
}

// Values as older versions stored them (key: MD5 of the pass phrase as hex).
TEST(PasswordCipher, StoredFormKeepsItsLengthAndValue)
{
    const struct {
        const char* Password;
        const char* Stored;
    } cases[] = {
        {"secret", "AD4A1A5A5860E1B1"},
        {"password12", "71C244916DF55FD96786CD2A48DE884C"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptPassword(c.Password), c.Stored);
        EXPECT_EQ(DecryptPassword(c.Stored), c.Password);
    }
    // Whole 8-byte blocks set the length: 8 characters fill one block, giving 16 hex digits, and 9
    // characters need a second block, giving 32.
    EXPECT_EQ(EncryptPassword("12345678").size(), 16u);
    EXPECT_EQ(EncryptPassword("123456789").size(), 32u);
    EXPECT_EQ(EncryptPassword("secret"), EncryptPassword("secret"));
}

TEST(PasswordCipher, DecipherEdgeCases)
{
    EXPECT_EQ(DecryptPassword("ad1594a10543eb67"), "secret");       // lower-case digits
    EXPECT_EQ(DecryptPassword("ADDDB6CE19C6E037E"), "secret");      // odd last digit ignored
    // The 20 digits hold one full block of 16 digits plus 4 left over; only the full block
    // decodes, and its 8 bytes give the first 8 characters.
    EXPECT_EQ(DecryptPassword("717DA81A61777F6C15F1"), "password");  // incomplete block dropped
    // A NUL inside the text is kept and comes back on decrypting; only a NUL as the last character
    // is refused, as the second try block below shows.
    EXPECT_EQ(EncryptPassword(std::string("ab\0c", 4)).size(), 16u);
    EXPECT_EQ(DecryptPassword(EncryptPassword(std::string("ab\0c", 4))), std::string("ab\0c", 4));

    try {
        DecryptPassword("AD35MG9GW5X1U7B2");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error: not a Hex String");
    }
    try {
        EncryptPassword(std::string("ab\0", 3));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
    }
}

TEST(PasswordCipher, PassPhraseIsASettingWithTheOldDefault)
{
    EXPECT_EQ(GetStoredPasswordPassPhrase(), "73069");
    SetStoredPasswordPassPhrase("other");
    EXPECT_NE(EncryptPassword("secret"), "AD4A1A5A5860E1B1");
    EXPECT_EQ(DecryptPassword(EncryptPassword("secret")), "secret");
    // An empty pass phrase gives the same result as the default, as the next check shows, and it
    // leaves the shared setting in that state for later tests.
    SetStoredPasswordPassPhrase("");
    EXPECT_EQ(EncryptPassword("secret"), "AD4A1A5A5860E1B1");
}

// The pass phrase comes from "conf.ini" when the setting is there.
TEST(PasswordCipher, PassPhraseSettingReplacesTheDefault)
{
    // A fresh configuration folder has no conf.ini setting, so loading keeps the default phrase;
    // the last line restores the default for later tests.
    TTempConfigHome configHome;
    LoadStoredPasswordPassPhraseSetting();
    EXPECT_EQ(GetStoredPasswordPassPhrase(), DefaultStoredPasswordPassPhrase);

    WriteAppSetting(AppSettingStoredPasswordPassPhrase, "other phrase");
    LoadStoredPasswordPassPhraseSetting();
    EXPECT_EQ(GetStoredPasswordPassPhrase(), "other phrase");
    SetStoredPasswordPassPhrase(DefaultStoredPasswordPassPhrase);
}
