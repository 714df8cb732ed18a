#pragma once
#include <string>

// One column of a table definition, the one the table builder works on.
struct TFieldInfo {
    std::string Name;
    std::string FieldType;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    std::string Default;
};
