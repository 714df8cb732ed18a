#pragma once
// The two text forms of a Boolean value.
//
// INI form (task files, logon sections, "config.ini"): written "1" or "0";
// read as true exactly when the value begins with "1", an empty value giving
// the default.
//
// Platform form (the "conf.ini" keys of section "App", the flags of table
// definitions): written "-1" or "0"; read as false for "0" or "False" and as
// true for "True" (letter case ignored) or any other number, such as "1" or
// "2.5"; any other text gives the default.
#include <string>
#include <string_view>

std::string BoolToIniText(bool value);
bool IniTextToBool(std::string_view text, bool defaultValue);

std::string BoolToText(bool value);
bool TextToBool(std::string_view text, bool defaultValue);
