#pragma once
// The program's INI file: task files, "conf.ini", "config.ini" and the logon
// option files all go through this class.
//
// Rules:
// - A "[Name]" line starts a section; a "Key=Value" line inside a section
//   holds a value. The first "=" splits; blanks and control characters around
//   the key and the value are not part of them ("Key = Value" reads "Value"),
//   everything between is kept as it stands (quotes included).
// - Section and key names are compared without regard to ASCII letter case.
//   When a name occurs twice, the first occurrence is the one read and written.
// - Every other line (comments, blank lines, lines before the first section,
//   lines without "=") is kept in place; writing a value changes only its own
//   line, a new key goes behind the last key of its section, a new section at
//   the end of the file. The file's line-end style (LF or CR LF) and a UTF-8
//   byte-order mark are kept.
// - A line break inside a written value is stored as one blank, so that a
//   value always stays on one line of the file.
// - Writes change the copy in memory; UpdateFile saves it (atomically: the
//   old file stays whole when the save fails). Nothing is saved on destruction.
#include "core/UStringUtils.h"

#include <string>
#include <vector>

class TIniFile {
public:
    // Reads the file. A missing file gives an empty INI; a file that exists
    // but cannot be read raises std::runtime_error naming the file.
    explicit TIniFile(const std::string& fileName);

    const std::string& FileName() const { return FFileName; }

    // The value, or defaultValue when the section or key is missing (an
    // existing key with an empty value reads as empty).
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue = std::string()) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // A decimal 32-bit number (optional sign); any other text, or a missing
    // key, gives defaultValue.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // INI Boolean form: "1"/"0"; true when the value begins with "1", missing
    // or empty gives defaultValue.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    void WriteBool(const std::string& section, const std::string& key, bool value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // Section names in file order (each name once).
    TStringList ReadSections() const;
    // Key names of the section in file order.
    TStringList ReadSection(const std::string& section) const;
    // Removes every section of that name with all its lines.
    void EraseSection(const std::string& section);
    // Removes every line of that key from the section.
    void DeleteKey(const std::string& section, const std::string& key);

    // Files that may hold a password: saved with mode 0600.
    void SetPrivate(bool value) { FPrivate = value; }
    bool Modified() const { return FModified; }
    // Saves the file atomically; raises std::runtime_error naming the file
    // on failure. The folder must exist.
    void UpdateFile();

private:
    struct TLine {
        std::string Text;  // the line as read or written
        enum TKind { Other, Section, Key } Kind = Other;
        std::string Name;   // section or key name
        std::string Value;  // value of a key line
    };

    std::string FFileName;
    std::vector<TLine> Lines;
    std::string LineBreak = "\n";
    bool HasBom = false;
    bool FPrivate = false;
    bool FModified = false;

    static TLine ParseLine(const std::string& text);
    // Index of the header line of the first section of that name; -1 if none.
    int FindSection(const std::string& section) const;
    // End (exclusive) of the section whose header is at index header.
    size_t SectionEnd(size_t header) const;
    int FindKey(const std::string& section, const std::string& key) const;
};
