/*
 * Holds an INI file as a vector of parsed lines that keep their text as read, so saving reproduces
 * every line that was not changed. The constructor reads and classifies each line. FindSection and
 * FindKey scan linearly and return the first match. Writers edit or insert lines and set
 * FModified. UpdateFile joins the lines with the detected line break and saves the whole text;
 * nothing reaches the disk before that call.
 */
#include "core/UIniFile.h"

#include "core/UBoolText.h"
#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"

#include <QFile>

#include <cctype>
#include <climits>
#include <stdexcept>

namespace {
// A value on one line: each CR LF, CR or LF becomes one blank.
std::string OneLine(const std::string& value)
{
    std::string result;
    result.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            result += ' ';
            // A CR LF pair counts as one break: "a\r\nb" becomes "a b", while "a\n\nb" becomes "a
            // b" with two blanks.
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}

bool ParseInteger(const std::string& text, int& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A bare sign, or empty text, is not a number.
    if (i == text.size())
        return false;
    long long number = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        number = number * 10 + (text[i] - '0');
        // Checked after every digit so that a long digit string cannot overflow long long. INT_MAX
        // + 1 is allowed here because -2147483648 is in range only after negation.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        number = -number;
    // Rejects +2147483648, which passed the per-digit check but exceeds INT_MAX.
    if (number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}
}

TIniFile::TIniFile(const std::string& fileName) : FFileName(fileName)
{
    QFile file(ToQ(fileName));
    // A missing file leaves Lines empty, so every read gives its default and the first write
    // starts a fresh file.
    if (!file.exists())
        return;
    std::string bytes = ReadFileBytes(fileName);
    // The UTF-8 byte-order mark is stripped before parsing and remembered, so that UpdateFile
    // writes it back.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        HasBom = true;
        bytes.erase(0, 3);
    }
    // Only the first break decides the style. If the first break is CR LF, the file is saved with
    // CR LF everywhere; a first break of LF or a lone CR keeps the default LF.
    const size_t firstBreak = bytes.find_first_of("\r\n");
    if (firstBreak != std::string::npos && bytes.compare(firstBreak, 2, "\r\n") == 0)
        LineBreak = "\r\n";
    TStringList texts;
    SplitTextLines(bytes, texts);
    Lines.reserve(texts.size());
    for (const std::string& text : texts)
        Lines.push_back(ParseLine(text));
}

TIniFile::TLine TIniFile::ParseLine(const std::string& text)
{
    TLine line;
    line.Text = text;
    const std::string trimmed = TrimText(text);
    // A header needs brackets at both ends after trimming; "[]" gives a section with an empty
    // name.
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
        line.Kind = TLine::Section;
        line.Name = TrimText(std::string_view(trimmed).substr(1, trimmed.size() - 2));
        return line;
    }
    // Blank lines, comments and lines that cannot be parsed stay Other and are written back
    // unchanged.
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
        return line;
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return line;
    std::string name = TrimText(std::string_view(trimmed).substr(0, equals));
    // A line such as "=value" has no key, so it is kept as Other.
    if (name.empty())
        return line;
    line.Kind = TLine::Key;
    line.Name = std::move(name);
    // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
    line.Value = TrimText(std::string_view(trimmed).substr(equals + 1));
    return line;
}

int TIniFile::FindSection(const std::string& section) const
{
    for (size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].Kind == TLine::Section && SameText(Lines[i].Name, section))
            return static_cast<int>(i);
    return -1;
}

size_t TIniFile::SectionEnd(size_t header) const
{
    // Stops at the next header or at the end of the file.
    size_t i = header + 1;
    while (i < Lines.size() && Lines[i].Kind != TLine::Section)
        ++i;
    return i;
}

int TIniFile::FindKey(const std::string& section, const std::string& key) const
{
    const int header = FindSection(section);
    if (header < 0)
        return -1;
    const size_t end = SectionEnd(static_cast<size_t>(header));
    // Only the lines between the first matching header and the next header are searched; a later
    // section with the same name is never looked at.
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
        if (Lines[i].Kind == TLine::Key && SameText(Lines[i].Name, key))
            return static_cast<int>(i);
    return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const int index = FindKey(section, key);
    return index < 0 ? defaultValue : Lines[static_cast<size_t>(index)].Value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    TLine line;
    line.Kind = TLine::Key;
    // The stored Value is trimmed while Text keeps the untrimmed one-line value, so writing " x "
    // reads back as "x" both now and after a reload, since parsing trims again.
    line.Value = TrimText(OneLine(value));
    // Set before the search, so writing a value that is already there still marks the file
    // modified.
    FModified = true;
    const int index = FindKey(section, key);
    if (index >= 0) {
        TLine& existing = Lines[static_cast<size_t>(index)];
        existing.Value = line.Value;
        // The key keeps its spelling from the file, not the caller's; any spacing on the old line
        // is replaced, so "Key = old" becomes "Key=new".
        existing.Text = existing.Name + "=" + OneLine(value);
        return;
    }
    line.Name = key;
    line.Text = key + "=" + OneLine(value);
    int header = FindSection(section);
    if (header < 0) {
        // A blank line separates the new section from a non-blank last line; an empty file, or one
        // that already ends in a blank line, gets no extra line.
        if (!Lines.empty() && !TrimText(Lines.back().Text).empty())
            Lines.push_back(TLine());
        TLine sectionLine;
        sectionLine.Kind = TLine::Section;
        sectionLine.Name = section;
        sectionLine.Text = "[" + section + "]";
        Lines.push_back(std::move(sectionLine));
        Lines.push_back(std::move(line));
        return;
    }
    // Behind the last key of the section, so that blank lines and comments
    // in front of the next section stay there.
    size_t insertAt = static_cast<size_t>(header) + 1;
    const size_t end = SectionEnd(static_cast<size_t>(header));
    // Example: for "[A]", "k1", ";c", a blank line and then "[B]", insertAt ends just after k1, so
    // ";c" and the blank line stay in front of [B]. A section without keys gets the new key
    // directly under its header.
    for (size_t i = insertAt; i < end; ++i)
        if (Lines[i].Kind == TLine::Key)
            insertAt = i + 1;
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    int value = 0;
    // A missing key reads as empty, which ParseInteger rejects, so a missing value and a malformed
    // value both give defaultValue.
    return ParseInteger(ReadString(section, key), value) ? value : defaultValue;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // A missing value and an empty value both give defaultValue; "0", "true" and "yes" all read as
    // false.
    return IniTextToBool(ReadString(section, key), defaultValue);
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, BoolToIniText(value));
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return FindKey(section, key) >= 0;
}

TStringList TIniFile::ReadSections() const
{
    TStringList names;
    for (const TLine& line : Lines) {
        if (line.Kind != TLine::Section)
            continue;
        // Names are compared without letter case, so duplicate sections appear once, under the
        // spelling of their first occurrence.
        bool known = false;
        for (const std::string& name : names)
            known = known || SameText(name, line.Name);
        if (!known)
            names.push_back(line.Name);
    }
    return names;
}

TStringList TIniFile::ReadSection(const std::string& section) const
{
    TStringList keys;
    const int header = FindSection(section);
    if (header < 0)
        return keys;
    const size_t end = SectionEnd(static_cast<size_t>(header));
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        if (Lines[i].Kind != TLine::Key)
            continue;
        // Repeated keys appear once, and only the first section with that name is read.
        bool known = false;
        for (const std::string& key : keys)
            known = known || SameText(key, Lines[i].Name);
        if (!known)
            keys.push_back(Lines[i].Name);
    }
    return keys;
}

void TIniFile::EraseSection(const std::string& section)
{
    int header;
    // Searches again after each erase because the indices shift. Every section with that name is
    // removed, together with all its lines up to the next header, comments included.
    while ((header = FindSection(section)) >= 0) {
        const size_t end = SectionEnd(static_cast<size_t>(header));
        Lines.erase(Lines.begin() + header, Lines.begin() + static_cast<std::ptrdiff_t>(end));
        FModified = true;
    }
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    int index;
    // Removes one line per pass until FindKey finds none, which clears duplicates within the first
    // matching section; the key in a later section of the same name stays.
    while ((index = FindKey(section, key)) >= 0) {
        Lines.erase(Lines.begin() + index);
        FModified = true;
    }
}

void TIniFile::UpdateFile()
{
    std::string text;
    if (HasBom)
        text = "\xEF\xBB\xBF";
    for (const TLine& line : Lines) {
        text += line.Text;
        // Every line, the last one included, gets the break, so the saved file always ends with
        // one.
        text += LineBreak;
    }
    // FModified is cleared only after the save returns; if the save throws, the flag stays set.
    SaveFileAtomically(FFileName, text, FPrivate);
    FModified = false;
}
