#pragma once
// Stored passwords in logon sections and task files are kept as DES
// hexadecimal text under one key that every installation shares. This only
// obscures a password from a casual look; it is no protection. The files
// that hold such a value are written readable by their owner only.
#include <string>

// The pass phrase whose MD5 digest (32 lower-case hex digits) forms the key.
// Files written by earlier versions use this value; a different phrase
// (SetStoredPasswordPassPhrase) makes those files unreadable.
inline constexpr const char* DefaultStoredPasswordPassPhrase = "73069";

void SetStoredPasswordPassPhrase(const std::string& passPhrase);
std::string GetStoredPasswordPassPhrase();
// Takes the pass phrase from "conf.ini" section "App" key
// "StoredPasswordPassPhrase" when that value is not empty; run at start-up.
void LoadStoredPasswordPassPhraseSetting();

std::string EncryptPassword(const std::string& password);
std::string DecryptPassword(const std::string& hexText);
