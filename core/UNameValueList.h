#pragma once
// Small maps kept as lists of "name=value" entries. An entry is found by its
// name without regard to ASCII letter case; the first matching entry wins.
#include "core/UStringUtils.h"

#include <string>
#include <string_view>

// The name part of an entry (before the first "="; the whole entry without one).
std::string NameOfEntry(std::string_view entry);
// The value part of an entry (after the first "="; empty without one).
std::string ValueOfEntry(std::string_view entry);
// Position (from 0) of the first entry with the name; -1 when there is none.
int IndexOfName(const TStringList& list, std::string_view name);
// The value of the first entry with the name; empty when there is none.
std::string GetListValue(const TStringList& list, std::string_view name);
// Replaces the first entry with the name by name=value (the name as given
// now), or appends such an entry. An empty value is kept as "name=".
void SetListValue(TStringList& list, const std::string& name, const std::string& value);
