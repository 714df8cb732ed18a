/*
 * Converts a TTextFont to and from one settings line, and colour values to and from text and
 * QColor. FontToString writes the fields separated by commas. StringToFont walks the same line
 * with the helpers in the anonymous namespace, which count positions from 1 and cut one field at a
 * time off the front of rest. Colours are looked up by name in ColorNames first and are otherwise
 * written or parsed as numbers. ToQColor maps system colours through a palette.
 */
#include "ui/viewparts/UFontString.h"

#include "core/UStringUtils.h"

#include <cstdio>
#include <stdexcept>

namespace {
struct TColorName {
    TColorValue Value;
    const char* Name;
};

// System colours have all ones in the top byte and the index in the low bits; ToQColor recognises
// them by that top byte.
constexpr TColorValue System(int index)
{
    return static_cast<TColorValue>(0xFF000000u | static_cast<unsigned>(index));
}

// ColorToString and ColorFromString both search this table from the top, so the first entry with a
// matching value or name wins.
const TColorName ColorNames[] = {
    {0x000000, "clBlack"},     {0x000080, "clMaroon"},   {0x008000, "clGreen"},
    {0x008080, "clOlive"},     {0x800000, "clNavy"},     {0x800080, "clPurple"},
    {0x808000, "clTeal"},      {0x808080, "clGray"},     {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},       {0x00FF00, "clLime"},     {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},      {0xFF00FF, "clFuchsia"},  {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},     {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},     {0xA4A0A0, "clMedGray"},
    {System(0), "clScrollBar"}, {System(1), "clBackground"}, {System(2), "clActiveCaption"},
    {System(3), "clInactiveCaption"}, {System(4), "clMenu"}, {System(5), "clWindow"},
    {System(6), "clWindowFrame"}, {System(7), "clMenuText"}, {System(8), "clWindowText"},
    {System(9), "clCaptionText"}, {System(10), "clActiveBorder"}, {System(11), "clInactiveBorder"},
    {System(12), "clAppWorkSpace"}, {System(13), "clHighlight"}, {System(14), "clHighlightText"},
    {System(15), "clBtnFace"}, {System(16), "clBtnShadow"}, {System(17), "clGrayText"},
    {System(18), "clBtnText"}, {System(19), "clInactiveCaptionText"}, {System(20), "clBtnHighlight"},
    {System(21), "cl3DDkShadow"}, {System(22), "cl3DLight"}, {System(23), "clInfoText"},
    {System(24), "clInfoBk"}, {0x1FFFFFFF, "clNone"}, {0x20000000, "clDefault"},
};

// A whole integer: decimal, or hexadecimal after "$" or "0x"; raises
// std::invalid_argument otherwise.
long long ParseInteger(std::string text)
{
    text = TrimText(text);
    bool negative = false;
    // The sign comes before any prefix: "-$10" gives -16, while "$-10" raises because '-' is not a
    // digit.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.erase(0, 1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.erase(0, 2);
    }
    // An empty text raises, and so do a lone "$" and a lone sign, since each leaves nothing after
    // it is stripped; more than 16 characters also raise.
    if (text.empty() || text.size() > 16)
        throw std::invalid_argument("not a number");
    long long value = 0;
    for (const char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            throw std::invalid_argument("not a number");
        // Example "$1F": the digits 1 and F give 1, then 1 * 16 + 15 = 31.
        value = value * base + digit;
    }
    return negative ? -value : value;
}

// Copy(text, start, count) with positions from 1; out-of-range parts empty.
std::string Copy(const std::string& text, long long start, long long count)
{
    // A start below 1 counts as 1; substr cuts a count that runs past the end, so Copy("abc", 2,
    // 5) is "bc".
    if (start < 1)
        start = 1;
    if (count <= 0 || start > static_cast<long long>(text.size()))
        return std::string();
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

long long CommaPos(const std::string& text)
{
    const size_t pos = text.find(',');
    // The position counts from 1, so 0 can mean "no comma"; in "1, x" the comma is at 2.
    return pos == std::string::npos ? 0 : static_cast<long long>(pos) + 1;
}

std::string DropThrough(const std::string& text, long long pos)
{
    // Keeps everything after position pos; with pos 0 (no comma) the whole text stays.
    return Copy(text, pos + 1, static_cast<long long>(text.size()));
}
}

std::string ColorToString(TColorValue color)
{
    // A named value comes out as its name; any other, such as 0x123456, comes out as "$00123456".
    for (const TColorName& entry : ColorNames)
        if (entry.Value == color)
            return entry.Name;
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
    return text;
}

TColorValue ColorFromString(const std::string& text)
{
    // Names are compared with SameText before any attempt to read a number; a decimal text also
    // passes, so "255" gives 255.
    for (const TColorName& entry : ColorNames)
        if (SameText(entry.Name, text))
            return entry.Value;
    const long long value = ParseInteger(text);
    // Both signed and unsigned 32-bit readings are accepted: "$FF000008" is above INT32_MAX, but
    // the cast through uint32 yields the negative value with the same bits.
    if (value < INT32_MIN || value > static_cast<long long>(UINT32_MAX))
        throw std::invalid_argument("colour out of range");
    return static_cast<TColorValue>(static_cast<std::uint32_t>(value));
}

QColor ToQColor(TColorValue color, const QPalette& palette)
{
    const auto value = static_cast<std::uint32_t>(color);
    // All ones in the top byte mark a system colour. Its low byte picks the palette role, and any
    // index not listed falls back to Text.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        switch (value & 0xFFu) {
        case 5: return palette.color(QPalette::Base);
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        case 15: return palette.color(QPalette::Button);
        case 17: return palette.color(QPalette::PlaceholderText);
        case 18: return palette.color(QPalette::ButtonText);
        case 23: return palette.color(QPalette::ToolTipText);
        case 24: return palette.color(QPalette::ToolTipBase);
        default: return palette.color(QPalette::Text);
        }
    }
    // Otherwise the low byte is red, the next is green and the next is blue, and the top byte is
    // ignored: 0x00FF8000 gives red 0, green 0x80, blue 0xFF.
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

TColorValue FromQColor(const QColor& color)
{
    // Alpha is dropped and the top byte stays zero, so the result is never read as a system
    // colour.
    return static_cast<TColorValue>(static_cast<std::uint32_t>(color.red()) |
                                    (static_cast<std::uint32_t>(color.green()) << 8) |
                                    (static_cast<std::uint32_t>(color.blue()) << 16));
}

std::string FontToString(const TTextFont& font, bool withColor)
{
    std::string styles;
    if (font.Font.bold())
        styles += "|Bold";
    if (font.Font.italic())
        styles += "|Italic";
    if (font.Font.underline())
        styles += "|Underline";
    if (font.Font.strikeOut())
        styles += "|Strikeout";
    // Each style is added with a leading "|" and the first one is then removed: bold and italic
    // give "Bold|Italic", and no style gives "[]".
    if (!styles.empty())
        styles.erase(0, 1);
    std::string text = std::to_string(font.Charset) + ", \"" + font.Font.family().toStdString() + "\", " +
                       std::to_string(font.Font.pointSize()) + ", [" + styles + "]";
    if (withColor)
        text += ", [" + ColorToString(font.Color) + "]";
    return text;
}

void StringToFont(const std::string& text, TTextFont& font, bool withColor)
{
    try {
        // Each step finds the next comma in rest, copies the field in front of it and drops
        // everything through the comma. A first field with no comma gives pos 0, an empty copy and
        // an exception from ParseInteger, so then nothing changes.
        std::string rest = text;
        long long pos = CommaPos(rest);
        font.Charset = static_cast<int>(ParseInteger(Copy(rest, 1, pos - 1)));
        rest = DropThrough(rest, pos);

        // ' "Name", ...': skip the blank and the quote, leave out the closing quote.
        pos = CommaPos(rest);
        // After the first cut rest is ' "Consolas", 11, ...': the comma is at position 12, so
        // Copy(rest, 3, 8) gives Consolas without the blank and the quotes.
        font.Font.setFamily(QString::fromStdString(Copy(rest, 3, pos - 4)));
        rest = DropThrough(rest, pos);

        pos = CommaPos(rest);
        // ' 11, [' gives pos 4, and Copy(rest, 2, 2) is "11".
        const long long size = ParseInteger(Copy(rest, 2, pos - 2));
        // An unusable size ends the parse without an exception: charset and family stay set, while
        // size, styles and colour keep their old values.
        if (size <= 0 || size > 1000)
            return;
        font.Font.setPointSize(static_cast<int>(size));
        rest = DropThrough(rest, pos);

        // ' [Bold|Italic], [...]': the part between the brackets. Without a
        // colour no comma follows: then the part runs to the closing bracket.
        pos = CommaPos(rest);
        std::string styles;
        if (pos > 0) {
            // The leading "|" lets every style match its "|Name" below, the first one included; an
            // empty "[]" leaves just "|", which clears all four styles.
            styles = "|";
            styles += Copy(rest, 3, pos - 4);
            rest = DropThrough(rest, pos);
        } else {
            styles = "|";
            styles += Copy(rest, 3, static_cast<long long>(rest.size()) - 3);
            rest.clear();
        }
        if (withColor)
            font.Color = ColorFromString(Copy(rest, 3, static_cast<long long>(rest.size()) - 3));
        font.Font.setBold(StrContains(styles, "|Bold"));
        font.Font.setItalic(StrContains(styles, "|Italic"));
        font.Font.setUnderline(StrContains(styles, "|Underline"));
        font.Font.setStrikeOut(StrContains(styles, "|Strikeout"));
    } catch (const std::exception&) {
        // The text ends the parse; what was read so far stays.
    }
}
