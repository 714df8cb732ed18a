/*
 * Entries are searched front to back; a name is everything before the first "=", compared with
 * SameText, so an entry without "=" matches on its whole text.
 */
#include "core/UNameValueList.h"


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
        if (SameText(entry.substr(0, entry.find('=')), name))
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
    // For example, {"Port=22"} set with PORT and 23 becomes {"PORT=23"}; an unknown name is
    // appended at the end.
    const int index = IndexOfName(list, name);
    if (index < 0)
        list.push_back(name + "=" + value);
    else
        list[static_cast<size_t>(index)] = name + "=" + value;
}
