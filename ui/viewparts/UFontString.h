#pragma once
// A font as one line of text, as the memo view keeps it in the settings:
//   1, "Consolas", 11, [Bold|Italic], [clWindowText]
// (character set, name, size in points, styles, and with colour the colour
// as a name such as "clWindowText" or "$" and eight hex digits "$00BBGGRR":
// blue, green, red from the high byte down, system colours "$FF0000nn").
#include <QColor>
#include <QFont>
#include <QPalette>

#include <cstdint>
#include <string>

// A colour value: 0x00BBGGRR, or 0xFF0000nn for system colour nn.
using TColorValue = std::int32_t;
inline constexpr TColorValue clWindowText = static_cast<TColorValue>(0xFF000008u);
inline constexpr TColorValue clBlack = 0x000000;

struct TTextFont {
    QFont Font;
    int Charset = 1;  // the default character set
    TColorValue Color = clWindowText;
};

std::string FontToString(const TTextFont& font, bool withColor);
// Reads the text into the font field by field; stops silently at the first
// field that cannot be read (what was read before stays).
void StringToFont(const std::string& text, TTextFont& font, bool withColor);

// "clRed" or "$00BBGGRR"; ColorFromString raises std::invalid_argument for a
// text that is neither a known name nor a number ("$hex" or decimal).
std::string ColorToString(TColorValue color);
TColorValue ColorFromString(const std::string& text);
// The colour for display: system colours through the palette.
QColor ToQColor(TColorValue color, const QPalette& palette = QPalette());
TColorValue FromQColor(const QColor& color);
