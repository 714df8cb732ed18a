/*
 * Enciphers and deciphers stored passwords as DES hex text, with a key taken from one process-wide
 * pass phrase. The phrase starts as the default and may be replaced from the application settings.
 * The key is derived anew on each encrypt or decrypt call, so a phrase change applies to every
 * later call.
 */
#include "db/UPasswordCipher.h"

#include "core/UAppSettings.h"
#include "db/UDesCipher.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace {
std::string PassPhrase = DefaultStoredPasswordPassPhrase;

// The key text is the MD5 digest of the phrase's bytes as hex digits, so the same phrase always
// gives the same key.
std::string StoredPasswordKeyText()
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(PassPhrase.data(), static_cast<qsizetype>(PassPhrase.size())), QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}
}

void SetStoredPasswordPassPhrase(const std::string& passPhrase)
{
    // An empty phrase restores the default one.
    PassPhrase = passPhrase.empty() ? std::string(DefaultStoredPasswordPassPhrase) : passPhrase;
}

std::string GetStoredPasswordPassPhrase()
{
    return PassPhrase;
}

void LoadStoredPasswordPassPhraseSetting()
{
    const std::string passPhrase = ReadAppSetting(AppSettingStoredPasswordPassPhrase);
    if (!passPhrase.empty())
        SetStoredPasswordPassPhrase(passPhrase);
}

std::string EncryptPassword(const std::string& password)
{
    return DesEncryptHex(password, StoredPasswordKeyText());
}

std::string DecryptPassword(const std::string& hexText)
{
    return DesDecryptHex(hexText, StoredPasswordKeyText());
}
