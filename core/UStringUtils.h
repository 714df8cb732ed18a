#pragma once
// Splitting and cutting of UTF-8 texts. Lengths, positions and counts are in
// bytes; positions start at 1.
#include <string>
#include <string_view>
#include <vector>

using TStringList = std::vector<std::string>;

// Trims bytes 0-32 at both ends, then splits at every delimiter; the rest is
// always added (an empty text gives one empty entry).
void SplitString(const std::string& text, const std::string& delimiter, TStringList& list);
TStringList SplitString(const std::string& text, const std::string& delimiter);
int CountOccurrences(std::string_view sub, std::string_view text);
// Position (from 1) of the last ch; -1 when there is none.
int LastCharPos(char ch, std::string_view text);
bool StrContains(std::string_view text, std::string_view sub);
std::string TextAfterLastChar(const std::string& text, char ch);
std::string TextAfter(const std::string& text, const std::string& delimiter);
std::string TextBefore(const std::string& text, const std::string& delimiter);
std::string TextBetween(const std::string& text, const std::string& start, const std::string& end);
std::string PadLeft(const std::string& text, int width, char ch);
std::string RightPart(const std::string& text, int count);
std::string CutRight(const std::string& text, int count);
std::string RemoveTrailingChar(const std::string& text, char ch);
std::vector<unsigned char> StringToBytes(const std::string& text);

// Removes bytes 0-32 at both ends (the trim of the texts above).
std::string TrimText(std::string_view text);
// Equal without regard to ASCII letter case.
bool SameText(std::string_view a, std::string_view b);
// The text with ASCII letters A-Z lowered.
std::string LowerCaseAscii(std::string_view text);
