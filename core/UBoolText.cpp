#include "core/UBoolText.h"

#include "core/UStringUtils.h"

#include <cctype>

namespace {
// A decimal number: optional sign, digits with an optional "." fraction, an
// optional exponent; nothing else (no blanks, no hexadecimal, no "inf").
// Tells whether the text is one and, if so, whether it is not zero.
bool ParseNumber(std::string_view text, bool& nonZero)
{
    nonZero = false;
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    auto takeDigits = [&] {
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
            nonZero = nonZero || text[i] != '0';
            ++i;
            ++digits;
        }
    };
    takeDigits();
    if (i < n && text[i] == '.') {
        ++i;
        takeDigits();
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}
}

std::string BoolToIniText(bool value)
{
    return value ? "1" : "0";
}

bool IniTextToBool(std::string_view text, bool defaultValue)
{
    if (text.empty())
        return defaultValue;
    return text.front() == '1';
}

std::string BoolToText(bool value)
{
    return value ? "-1" : "0";
}

bool TextToBool(std::string_view text, bool defaultValue)
{
    bool nonZero = false;
    if (ParseNumber(text, nonZero))
        return nonZero;
    if (SameText(text, "true"))
        return true;
    if (SameText(text, "false"))
        return false;
    return defaultValue;
}
