#pragma once
// Section "DBImport" of "config.ini": settings of table creation, read once
// when the program's modules start and never written by the program.
#include <string>

class TDBImportSettings {
public:
    TDBImportSettings() = delete;

    // Key "DefaultFieldType": when not empty, the type every table creator
    // gives columns without a type. Empty at first.
    static std::string DefaultFieldType;
    // Key "DecimalSeparator": its first byte when not empty; the regional
    // separator otherwise. Nothing reads it.
    static char DecimalSeparator;

    // DecimalSeparator := the regional separator, then the section of
    // "config.ini" in the configuration folder when that file exists.
    static void Load();
    // The same from the given file. A file that cannot be read leaves the
    // values as they are and is logged.
    static void LoadFrom(const std::string& fileName);
};
