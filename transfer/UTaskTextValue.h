#pragma once
// A statement text (an export's Where or Query) as one value of a task file
// and back. A task file keeps every value on one line; joining the lines of
// a text would change what it selects (a "--" comment would swallow the rest,
// a line break inside a string literal would become a blank). So a text that
// holds a line break is stored escaped:
//   "\" + the text with "\" written "\\", CR written "\r", LF written "\n".
// So is a text that begins with "\", a blank or a control character (the INI
// file would trim the one and misread the other). Any other text is stored
// as it stands. A value read back that begins with
// "\" is unescaped (no statement or condition begins with "\"), any other
// value is used as written, so hand-written task files keep working.
#include <string>

std::string EncodeTaskTextValue(const std::string& text);
std::string DecodeTaskTextValue(const std::string& value);
