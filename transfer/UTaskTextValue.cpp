#include "transfer/UTaskTextValue.h"

std::string EncodeTaskTextValue(const std::string& text)
{
    // The INI file trims blanks and control characters around a value, so a
    // text that begins with one is escaped too: its first character is then
    // the "\" that marks the coding, and the text comes back whole.
    const bool plain = text.find_first_of("\r\n") == std::string::npos &&
                       (text.empty() || (text.front() != '\\' && static_cast<unsigned char>(text.front()) > 32));
    if (plain)
        return text;
    std::string value = "\\";
    value.reserve(text.size() + 16);
    for (const char ch : text) {
        if (ch == '\\')
            value += "\\\\";
        else if (ch == '\r')
            value += "\\r";
        else if (ch == '\n')
            value += "\\n";
        else
            value += ch;
    }
    return value;
}

std::string DecodeTaskTextValue(const std::string& value)
{
    if (value.empty() || value.front() != '\\')
        return value;
    std::string text;
    text.reserve(value.size());
    for (size_t i = 1; i < value.size(); ++i) {
        const char ch = value[i];
        if (ch != '\\' || i + 1 == value.size()) {
            text += ch;
            continue;
        }
        const char next = value[++i];
        if (next == 'n')
            text += '\n';
        else if (next == 'r')
            text += '\r';
        else if (next == '\\')
            text += '\\';
        else
            text.append(1, '\\').append(1, next);
    }
    return text;
}
