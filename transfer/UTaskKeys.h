#pragma once
// The keys of a task file's section, listed once per session class.
//
// A session class lists its keys, in file order, in a static function
// template ForEachKey(self, visit) that calls visit(key, member, default) for
// each. The visitors here read the keys from an INI file, write them into
// one, and turn them into texts for comparison. A member is a text, a
// Boolean (stored "1"/"0"), a number, or a mode: an enum class whose values
// are the integers stored in the file (a stored number outside the named
// values is kept as it is).
#include "core/UIniFile.h"
#include "transfer/UTaskTextValue.h"

#include <string>
#include <type_traits>
#include <vector>

// A mode and the integer it is stored as (also the item index of the radio
// group that shows it).
enum class TKeyCoding { Plain, Statement };

template <class E>
constexpr int ModeValue(E mode)
{
    return static_cast<int>(mode);
}
template <class E>
constexpr E ModeFromValue(int value)
{
    return static_cast<E>(value);
}

class TTaskKeyReader {
public:
    TTaskKeyReader(const TIniFile& ini, const std::string& section) : Ini(ini), Section(section) {}

    template <class T>
    void operator()(const char* key, T& value, const T& defaultValue, TKeyCoding coding = TKeyCoding::Plain) const
    {
        if constexpr (std::is_same_v<T, std::string>) {
            value = Ini.ReadString(Section, key, defaultValue);
            if (coding == TKeyCoding::Statement)
                value = DecodeTaskTextValue(value);
        }
        else if constexpr (std::is_same_v<T, bool>)
            value = Ini.ReadBool(Section, key, defaultValue);
        else if constexpr (std::is_enum_v<T>)
            value = static_cast<T>(Ini.ReadInteger(Section, key, static_cast<int>(defaultValue)));
        else
            value = Ini.ReadInteger(Section, key, defaultValue);
    }

private:
    const TIniFile& Ini;
    const std::string& Section;
};

class TTaskKeyWriter {
public:
    TTaskKeyWriter(TIniFile& ini, const std::string& section) : Ini(ini), Section(section) {}

    template <class T>
    void operator()(const char* key, const T& value, const T&, TKeyCoding coding = TKeyCoding::Plain) const
    {
        if constexpr (std::is_same_v<T, std::string>)
            Ini.WriteString(Section, key, coding == TKeyCoding::Statement ? EncodeTaskTextValue(value) : value);
        else if constexpr (std::is_same_v<T, bool>)
            Ini.WriteBool(Section, key, value);
        else if constexpr (std::is_enum_v<T>)
            Ini.WriteInteger(Section, key, static_cast<int>(value));
        else
            Ini.WriteInteger(Section, key, value);
    }

private:
    TIniFile& Ini;
    const std::string& Section;
};

// Every key's value as a text, in the order of the list: two sessions hold
// the same settings when their texts are equal.
template <class Session>
std::vector<std::string> TaskKeyTexts(const Session& session)
{
    std::vector<std::string> texts;
    Session::ForEachKey(session, [&texts]<class T>(const char*, const T& value, const T&, TKeyCoding = TKeyCoding::Plain) {
        if constexpr (std::is_same_v<T, std::string>)
            texts.push_back(value);
        else
            texts.push_back(std::to_string(static_cast<int>(value)));
    });
    return texts;
}
