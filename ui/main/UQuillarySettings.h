#pragma once
// Section "Export" of "config.ini" in the configuration folder: the one
// setting of the options dialog. Written in the INI Boolean form ("1"/"0");
// other sections of the file stay as they are.
#include <string>

class TQuillarySettings {
public:
    TQuillarySettings() = delete;

    // Key "UseLobValueAsName": when true the export dialog offers every
    // column, large-object columns included, for names, extensions and
    // sub-folders. False when the program starts.
    static bool UseLobValueAsName;

    // Reads the key when "config.ini" exists (missing or empty: false; true
    // only when the value begins with "1"); without the file nothing changes.
    static void Load();
    static void LoadFrom(const std::string& fileName);
    // Writes the key, creating the file when missing. Raises
    // std::runtime_error naming the file when it cannot be written.
    static void Save();
    static void SaveTo(const std::string& fileName);

    static std::string ConfigFileName();
};
