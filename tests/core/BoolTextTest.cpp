/*
 * Tests the two text forms of booleans. The INI form writes 1 and 0, and reads true only when the
 * text begins with "1", using the default only for empty text. The platform form writes -1 and 0,
 * and reads any number (non-zero meaning true) or True/False in any case, falling back to the
 * default otherwise.
 */
#include "core/UBoolText.h"

#include <gtest/gtest.h>

TEST(BoolText, IniForm)
{
    EXPECT_EQ(BoolToIniText(true), "1");
    EXPECT_EQ(BoolToIniText(false), "0");
    const struct {
        const char* Text;
        bool Default;
        bool Expected;
    } cases[] = {
        {"1", false, true}, {"10", false, true}, {"1abc", false, true}, {"0", true, false},
        {"-1", true, false},  // begins with "-", not "1"
        {"true", true, false}, {"", true, true},  {"", false, false},   {" 1", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniTextToBool(c.Text, c.Default), c.Expected) << '"' << c.Text << "\" " << c.Default;
}

TEST(BoolText, PlatformForm)
{
    EXPECT_EQ(BoolToText(true), "-1");
    EXPECT_EQ(BoolToText(false), "0");
    const struct {
        const char* Text;
        bool Expected;  // read with each default: a number or True/False ignores it
    } decided[] = {
        {"-1", true},  {"1", true},     {"2.5", true},   {"+3", true},   {"1e3", true},  {"TRUE", true},
        {"true", true}, {"0", false},   {"-0", false},   {"0.0", false}, {"000", false}, {"False", false},
        {"fAlSe", false},
    };
    for (const auto& c : decided) {
        EXPECT_EQ(TextToBool(c.Text, false), c.Expected) << c.Text;
        EXPECT_EQ(TextToBool(c.Text, true), c.Expected) << c.Text;
    }
    // Texts that are neither a complete number nor True/False, including those with leading blanks
    // or a hex prefix, return the default.
    for (const char* text : {"", "yes", "no", "1x", ".", "e5", "0x1", " 1", "Truee"}) {
        EXPECT_TRUE(TextToBool(text, true)) << '"' << text << '"';
        EXPECT_FALSE(TextToBool(text, false)) << '"' << text << '"';
    }
}
