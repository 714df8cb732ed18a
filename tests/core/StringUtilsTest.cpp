/*
 * Table-driven checks of the string helpers: each case row is passed to the helper under test and
 * the result compared, with the input streamed into the failure message so a failing row can be
 * told apart. The cases pin the edge behaviour callers rely on, such as empty inputs, missing
 * delimiters, counts past the length, and which bytes count as blanks or letters. SplitString is
 * checked in both its out-parameter and returning forms. Related helpers are checked in pairs so
 * that their answers agree on the same input.
 */
#include "core/UStringUtils.h"

#include <gtest/gtest.h>

TEST(StringUtils, SplitString)
{
    // Splitting trims the whole text first, then keeps every piece between delimiters. A trailing
    // delimiter therefore yields a final empty piece, an empty text yields one empty piece rather
    // than none, and an empty delimiter leaves the text whole.
    const struct {
        const char* Text;
        const char* Delimiter;
        TStringList Expected;
    } cases[] = {
        {" a,b, ", ",", {"a", "b", ""}},  // trimmed first, the rest is always added
        {"", ",", {""}},
        {"a", ",", {"a"}},
        {",", ",", {"", ""}},
        {"a, b ,c", ",", {"a", " b ", "c"}},  // pieces are not trimmed
        {"\t\r\na b\n", " ", {"a", "b"}},      // bytes 0-32 trimmed at both ends
        {"C:/Data/Out/", "/", {"C:", "Data", "Out", ""}},
        {"x|y||z", "|", {"x", "y", "", "z"}},
        {"a.b", "", {"a.b"}},
    };
    for (const auto& c : cases) {
        // The list starts non-empty to show that the out-parameter form replaces its contents
        // rather than appending to them.
        TStringList list{"old"};
        SplitString(c.Text, c.Delimiter, list);
        EXPECT_EQ(list, c.Expected) << '"' << c.Text << '"';
        EXPECT_EQ(SplitString(c.Text, c.Delimiter), c.Expected) << '"' << c.Text << '"';
    }
}

TEST(StringUtils, CountOccurrencesAndContains)
{
    // Counts are of non-overlapping matches, so "aaaa" holds "aa" twice rather than three times
    // and "aaa" holds it once; an empty substring counts zero.
    const struct {
        const char* Sub;
        const char* Text;
        int Count;
    } cases[] = {
        {"aa", "aaaa", 2}, {"aa", "aaa", 1}, {"a", "banana", 3}, {"", "abc", 0},
        {"a", "", 0},      {"x", "abc", 0},  {"abc", "ab", 0},   {"é", "éé", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountOccurrences(c.Sub, c.Text), c.Count) << c.Sub << " in " << c.Text;
        // StrContains takes the text first and the substring second, the reverse of
        // CountOccurrences, and must agree with a count above zero.
        EXPECT_EQ(StrContains(c.Text, c.Sub), c.Count > 0) << c.Sub << " in " << c.Text;
    }
    EXPECT_FALSE(StrContains("Abc", "a"));  // letter case counts
}

TEST(StringUtils, LastCharPosAndTextAfterLastChar)
{
    // Positions are one-based, so the last "/" in "a/b/c" is the fourth byte and gives 4. When the
    // char is missing, the position is -1 and the text after it is the whole text.
    const struct {
        char Ch;
        const char* Text;
        int Pos;
        const char* After;
    } cases[] = {
        {'/', "a/b/c", 4, "c"},
        {'/', "abc", -1, "abc"},  // -1, never 0; the whole text
        {'/', "", -1, ""},
        {'/', "abc/", 4, ""},
        {'/', "/abc", 1, "abc"},
        {'.', "a.tar.gz", 6, "gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LastCharPos(c.Ch, c.Text), c.Pos) << c.Text;
        EXPECT_EQ(TextAfterLastChar(c.Text, c.Ch), c.After) << c.Text;
    }
}

TEST(StringUtils, TextAfterBeforeBetween)
{
    // Both helpers split at the first delimiter: "key=value=x" gives "value=x" after and "key"
    // before. A missing or empty delimiter gives empty text on both sides.
    const struct {
        const char* Text;
        const char* Delimiter;
        const char* After;
        const char* Before;
    } cases[] = {
        {"key=value=x", "=", "value=x", "key"},
        {"abc", "=", "", ""},  // missing delimiter: empty, not the whole text
        {"abc", "", "", ""},
        {"=abc", "=", "abc", ""},
        {"abc=", "=", "", "abc"},
        {"a::b::c", "::", "b::c", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextAfter(c.Text, c.Delimiter), c.After) << c.Text;
        EXPECT_EQ(TextBefore(c.Text, c.Delimiter), c.Before) << c.Text;
    }

    // The end is looked for only after the start, and the first such pair wins, so "[a][b]" gives
    // "a".
    const struct {
        const char* Text;
        const char* Start;
        const char* End;
        const char* Expected;
    } between[] = {
        {"x[abc]y", "[", "]", "abc"},
        {"x]abc[y", "[", "]", ""},  // the end only in front of the start
        {"x[abc", "[", "]", ""},
        {"xabc]", "[", "]", ""},
        {"[a][b]", "[", "]", "a"},
        {"[]", "[", "]", ""},
    };
    for (const auto& c : between)
        EXPECT_EQ(TextBetween(c.Text, c.Start, c.End), c.Expected) << c.Text;
}

TEST(StringUtils, PadRightPartCutRightRemoveTrailingChar)
{
    // Fills on the left up to the width and never shortens, so "1234" at width 3 stays whole and a
    // negative width leaves the text as it is.
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    EXPECT_EQ(PadLeft("123", 3, '0'), "123");
    EXPECT_EQ(PadLeft("", 2, ' '), "  ");
    EXPECT_EQ(PadLeft("x", -1, ' '), "x");

    // The two helpers are complements: for "abcdef" and 2, one keeps the last two bytes "ef" and
    // the other drops them, leaving "abcd". A count past the length takes or removes everything,
    // and a negative count acts like zero.
    const struct {
        const char* Text;
        int Count;
        const char* Right;
        const char* Cut;
    } cases[] = {
        {"abcdef", 2, "ef", "abcd"},
        {"abc", 5, "abc", ""},  // count past the length
        {"abc", 3, "abc", ""},
        {"abc", 0, "", "abc"},
        {"", 1, "", ""},
        {"abc", -1, "", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RightPart(c.Text, c.Count), c.Right) << c.Text << ' ' << c.Count;
        EXPECT_EQ(CutRight(c.Text, c.Count), c.Cut) << c.Text << ' ' << c.Count;
    }

    EXPECT_EQ(RemoveTrailingChar("dir/", '/'), "dir");
    EXPECT_EQ(RemoveTrailingChar("dir//", '/'), "dir/");  // one byte only
    EXPECT_EQ(RemoveTrailingChar("dir", '/'), "dir");
    EXPECT_EQ(RemoveTrailingChar("", '/'), "");

    EXPECT_TRUE(StringToBytes("").empty());
    // The string is built with an explicit length of 3 so that the zero byte is part of it; zero
    // bytes and bytes above 127 are both kept.
    EXPECT_EQ(StringToBytes(std::string("a\0\xff", 3)), (std::vector<unsigned char>{'a', 0, 0xff}));
}

TEST(StringUtils, TrimTextAndSameText)
{
    // Every byte from 0 to 32 counts as blank at either end, control bytes included, while blanks
    // inside the text are left alone.
    EXPECT_EQ(TrimText(" \t\r\n\x01 a b \x1f\x20"), "a b");
    EXPECT_EQ(TrimText("   "), "");
    EXPECT_EQ(TrimText("\xC3\xA4"), "\xC3\xA4");  // bytes above 127 are not blanks
    // The comparison ignores case for ASCII letters only, and texts of different lengths are never
    // equal.
    EXPECT_TRUE(SameText("SourceDB", "sourcedb"));
    EXPECT_TRUE(SameText("", ""));
    EXPECT_FALSE(SameText("App", "Apps"));
    EXPECT_FALSE(SameText("\xC3\x84", "\xC3\xA4"));  // ASCII letters only
}
