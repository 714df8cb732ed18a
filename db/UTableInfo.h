#pragma once
// One table definition. The lists other than FieldNames are name=value
// lists (core/UNameValueList.h): looked up by name without regard to case,
// the first entry wins. Flags are Boolean texts: "-1", "1", "True" and any
// other non-zero number are true; "0", "False", empty and other texts false.
#include "core/UStringUtils.h"

#include <string>
#include <string_view>

struct TTableInfo {
    std::string Schema;
    std::string Table;          // unquoted
    TStringList FieldNames;     // in column order
    TStringList FieldTypes;     // name=data type text
    TStringList NotNulls;       // name=flag
    TStringList PrimaryKeys;    // name=flag (the dictionary writes the key position)
    TStringList AutoIncrements; // name=flag
    TStringList Defaults;       // name=default value text
    // The Defaults are SQL text as a database stores them ('it''s',
    // current_timestamp, 0), not plain values to be quoted; the dictionary
    // sets this when it reads a table.
    bool DefaultsAreSql = false;
    TStringList Indexes;        // index name=column names joined by ","
    TStringList IndexTypes;     // index name="UNIQUE" or "NON_UNIQUE"
};

// The flag of the first entry with the name (false when there is none).
bool GetListFlag(const TStringList& list, std::string_view name);
