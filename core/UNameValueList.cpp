#include "core/UNameValueList.h"

#include <charconv>
#include <cstdint>

namespace {
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string LowerCaseAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = LowerAscii(c);
    return result;
}

std::string NameOfEntry(std::string_view entry)
{
    return std::string(entry.substr(0, entry.find('=')));
}

std::string ValueOfEntry(std::string_view entry)
{
    const size_t pos = entry.find('=');
    return pos == std::string_view::npos ? std::string() : std::string(entry.substr(pos + 1));
}

int IndexOfName(const TStringList& list, std::string_view name)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string_view entry = list[i];
        if (SameTextAscii(entry.substr(0, entry.find('=')), name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string GetListValue(const TStringList& list, std::string_view name)
{
    const int index = IndexOfName(list, name);
    return index < 0 ? std::string() : ValueOfEntry(list[static_cast<size_t>(index)]);
}

void SetListValue(TStringList& list, const std::string& name, const std::string& value)
{
    const int index = IndexOfName(list, name);
    if (index < 0)
        list.push_back(name + "=" + value);
    else
        list[static_cast<size_t>(index)] = name + "=" + value;
}

bool TextToBoolDef(std::string_view text, bool defaultValue)
{
    if (SameTextAscii(text, "True"))
        return true;
    if (SameTextAscii(text, "False"))
        return false;
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return defaultValue;
    return number != 0;
}
