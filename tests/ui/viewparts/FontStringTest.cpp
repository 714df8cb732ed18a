/*
 * Checks the text form of a font: charset, quoted family, point size, a bracketed style set and,
 * optionally, a bracketed colour. Each sample is written with and without its colour and then read
 * back. Bad texts are shown to keep the fields read before the failure and leave the rest
 * untouched. Colour names, decimal and "$" hex values are mapped to and from QColor in both
 * directions.
 */
#include "ui/viewparts/UFontString.h"

#include <gtest/gtest.h>

namespace {
// Builds an 11 pt font with charset 1 and clWindowText, so that cases differ from it only in the
// fields they set on purpose.
TTextFont Consolas(bool bold, bool italic)
{
    TTextFont font;
    font.Font = QFont(QStringLiteral("Consolas"));
    font.Font.setPointSize(11);
    font.Font.setBold(bold);
    font.Font.setItalic(italic);
    font.Charset = 1;
    font.Color = clWindowText;
    return font;
}

// Compares only family, size, the four styles, charset and colour, so any other QFont property
// that a read might change is ignored.
bool SameFont(const TTextFont& a, const TTextFont& b)
{
    return a.Font.family() == b.Font.family() && a.Font.pointSize() == b.Font.pointSize() &&
           a.Font.bold() == b.Font.bold() && a.Font.italic() == b.Font.italic() &&
           a.Font.underline() == b.Font.underline() && a.Font.strikeOut() == b.Font.strikeOut() &&
           a.Charset == b.Charset && a.Color == b.Color;
}
}

TEST(FontString, TextsAndRoundTrips)
{
    TTextFont all = Consolas(true, true);
    all.Font.setUnderline(true);
    all.Font.setStrikeOut(true);
    all.Charset = 204;
    // This value is written back as clRed, because a value matching a named colour is written by
    // its name.
    all.Color = 0x0000FF;
    TTextFont rgb = Consolas(false, false);
    // A value with no name is written as "$" followed by eight hex digits.
    rgb.Color = 0x00563412;
    const struct {
        TTextFont Font;
        std::string WithColor;
        std::string WithoutColor;
    } cases[] = {
        {Consolas(true, true), "1, \"Consolas\", 11, [Bold|Italic], [clWindowText]", "1, \"Consolas\", 11, [Bold|Italic]"},
        {Consolas(false, false), "1, \"Consolas\", 11, [], [clWindowText]", "1, \"Consolas\", 11, []"},
        {all, "204, \"Consolas\", 11, [Bold|Italic|Underline|Strikeout], [clRed]",
         "204, \"Consolas\", 11, [Bold|Italic|Underline|Strikeout]"},
        {rgb, "1, \"Consolas\", 11, [], [$00563412]", "1, \"Consolas\", 11, []"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontToString(c.Font, true), c.WithColor);
        EXPECT_EQ(FontToString(c.Font, false), c.WithoutColor);
        TTextFont read;
        // The read starts from another colour, so a match afterwards shows that StringToFont set
        // the colour from the text.
        read.Color = clBlack;
        StringToFont(c.WithColor, read, true);
        EXPECT_TRUE(SameFont(read, c.Font)) << c.WithColor;
        // Without the colour the styles still come back.
        TTextFont noColor;
        // Starts with the expected colour, because reading a text without colour must leave Color
        // as it was; only then can SameFont hold.
        noColor.Color = c.Font.Color;
        StringToFont(c.WithoutColor, noColor, false);
        EXPECT_TRUE(SameFont(noColor, c.Font)) << c.WithoutColor;
    }
}

TEST(FontString, BadTextsStopWhereTheyFail)
{
    const TTextFont start = Consolas(true, false);
    TTextFont font = start;
    // The text fails at the first field, so no field changes.
    StringToFont("abc", font, true);
    EXPECT_TRUE(SameFont(font, start));

    // A name holding a comma: cut there (less the expected quote), then the size fails.
    font = start;
    // Charset 0 and family "A" are taken before the size fails; size 11, bold and colour keep
    // their start values.
    StringToFont("0, \"Ab,c\", 9, [Italic], [clRed]", font, true);
    EXPECT_EQ(font.Charset, 0);
    EXPECT_EQ(font.Font.family(), QStringLiteral("A"));
    EXPECT_EQ(font.Font.pointSize(), 11);
    EXPECT_TRUE(font.Font.bold());
    EXPECT_EQ(font.Color, clWindowText);

    // An unknown colour ends the parse before the styles.
    font = start;
    // Family and size are applied, but italic stays false and bold keeps its start value.
    StringToFont("1, \"Mono\", 14, [Italic], [clNoSuchColour]", font, true);
    EXPECT_EQ(font.Font.family(), QStringLiteral("Mono"));
    EXPECT_EQ(font.Font.pointSize(), 14);
    EXPECT_TRUE(font.Font.bold());
    EXPECT_FALSE(font.Font.italic());
}

TEST(FontString, ColourTexts)
{
    // "$BBGGRR": blue in the high byte, red in the low one.
    const struct {
        std::string Text;
        TColorValue Value;
        QColor Shown;
    } cases[] = {
        {"clRed", 0x0000FF, QColor(255, 0, 0)},
        {"clBlue", 0xFF0000, QColor(0, 0, 255)},
        {"$000000FF", 0x0000FF, QColor(255, 0, 0)},
        {"$00FF8040", 0xFF8040, QColor(0x40, 0x80, 0xFF)},
        {"255", 0x0000FF, QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        // Each case goes text to value, value to QColor with the bytes swapped, and back. For
        // example, 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF. The plain "255" is read as a
        // decimal value.
        EXPECT_EQ(ColorFromString(c.Text), c.Value) << c.Text;
        EXPECT_EQ(ToQColor(c.Value), c.Shown) << c.Text;
        EXPECT_EQ(FromQColor(c.Shown), c.Value) << c.Text;
    }
    EXPECT_EQ(ColorToString(0x00FF8040), "$00FF8040");
    // A named system colour is written by its name, not as hex.
    EXPECT_EQ(ColorToString(clWindowText), "clWindowText");
    QPalette palette;
    palette.setColor(QPalette::Text, QColor(1, 2, 3));
    // clWindowText has no fixed value, so ToQColor resolves it through the palette's Text role.
    EXPECT_EQ(ToQColor(clWindowText, palette), QColor(1, 2, 3));
    // An unknown name throws rather than returning a value, which is how StringToFont comes to
    // stop at the colour field.
    EXPECT_THROW(ColorFromString("clNoSuchColour"), std::invalid_argument);
    EXPECT_THROW(ColorFromString(""), std::invalid_argument);
}
