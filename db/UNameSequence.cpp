#include "db/UNameSequence.h"

#include "core/UStringUtils.h"

#include <algorithm>

namespace {
// Byte length of the first count bytes, backed off to a character start.
size_t CharBoundary(const std::string& text, size_t count)
{
    if (count >= text.size())
        return text.size();
    while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
        --count;
    return count;
}

// The value of a text of 1 to 9 decimal digits; -1 for anything else.
long long WholeNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(text);
}
}

std::string NextSequenceName(const std::string& name, int maxLength, int width)
{
    const size_t keep = CharBoundary(name, static_cast<size_t>(std::max(maxLength - width, 0)));
    const std::string base = name.substr(0, keep);
    long long n = 1;
    if (name.size() > keep) {
        const std::string tail = name.substr(keep);
        if (tail[0] == '_') {
            const long long value = WholeNumber(TextAfter(tail, "_"));
            if (value >= 0)
                n = value + 1;
        }
    }
    return base + "_" + PadLeft(std::to_string(n), std::max(width - 1, 0), '0');
}
