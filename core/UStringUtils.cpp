/*
 * Byte-level text helpers where a missing delimiter, an empty input or a count outside the text
 * gives an empty or whole result rather than an error.
 */
#include "core/UStringUtils.h"

#include <cctype>

std::string TrimText(std::string_view text)
{
    size_t start = 0;
    size_t end = text.size();
    // Bytes from 128 up, as in UTF-8 sequences, are kept, since the test is on unsigned bytes.
    while (start < end && static_cast<unsigned char>(text[start]) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(start, end - start));
}

void SplitString(const std::string& text, const std::string& delimiter, TStringList& list)
{
    list.clear();
    // Only the whole text is trimmed, not each piece: " a,,b " split at "," gives a, an empty
    // entry and b; an empty delimiter gives the trimmed text alone.
    std::string rest = TrimText(text);
    if (!delimiter.empty()) {
        size_t pos;
        while ((pos = rest.find(delimiter)) != std::string::npos) {
            list.push_back(rest.substr(0, pos));
            rest.erase(0, pos + delimiter.size());
        }
    }
    list.push_back(rest);
}

TStringList SplitString(const std::string& text, const std::string& delimiter)
{
    TStringList list;
    SplitString(text, delimiter, list);
    return list;
}

int CountOccurrences(std::string_view sub, std::string_view text)
{
    if (sub.empty() || text.empty())
        return 0;
    int count = 0;
    size_t pos = 0;
    while ((pos = text.find(sub, pos)) != std::string_view::npos) {
        ++count;
        // The search resumes after each match, so overlaps don't count: "aa" occurs twice in
        // "aaaa".
        pos += sub.size();
    }
    return count;
}

int LastCharPos(char ch, std::string_view text)
{
    const size_t pos = text.rfind(ch);
    // Position from 1: '.' in "a.b.c" gives 4.
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos) + 1;
}

bool StrContains(std::string_view text, std::string_view sub)
{
    // An empty sub is never contained.
    return !sub.empty() && text.find(sub) != std::string_view::npos;
}

std::string TextAfterLastChar(const std::string& text, char ch)
{
    const size_t pos = text.rfind(ch);
    // Without ch the whole text is returned, unlike TextAfter, which then gives an empty text.
    return pos == std::string::npos ? text : text.substr(pos + 1);
}

std::string TextAfter(const std::string& text, const std::string& delimiter)
{
    if (delimiter.empty())
        return std::string();
    const size_t pos = text.find(delimiter);
    return pos == std::string::npos ? std::string() : text.substr(pos + delimiter.size());
}

std::string TextBefore(const std::string& text, const std::string& delimiter)
{
    if (delimiter.empty())
        return std::string();
    const size_t pos = text.find(delimiter);
    return pos == std::string::npos ? std::string() : text.substr(0, pos);
}

std::string TextBetween(const std::string& text, const std::string& start, const std::string& end)
{
    // The end is searched only after the first start; when either is missing the result is empty.
    return TextBefore(TextAfter(text, start), end);
}

std::string PadLeft(const std::string& text, int width, char ch)
{
    const int length = static_cast<int>(text.size());
    // "7" padded to 3 with '0' gives "007"; a text already that long is returned unchanged.
    return length >= width ? text : std::string(static_cast<size_t>(width - length), ch) + text;
}

std::string RightPart(const std::string& text, int count)
{
    if (count <= 0)
        return std::string();
    const size_t n = static_cast<size_t>(count);
    // A count at or above the length returns the whole text.
    return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string CutRight(const std::string& text, int count)
{
    if (count <= 0)
        return text;
    const size_t n = static_cast<size_t>(count);
    // A count at or above the length leaves an empty text.
    return n >= text.size() ? std::string() : text.substr(0, text.size() - n);
}

std::string RemoveTrailingChar(const std::string& text, char ch)
{
    // Only one trailing ch is removed.
    if (!text.empty() && text.back() == ch)
        return text.substr(0, text.size() - 1);
    return text;
}

std::vector<unsigned char> StringToBytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string LowerCaseAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}
