/*
 * Checks the date-format table and the three classes built on it. TDateFormatDetector holds 88
 * named rows, and each row has a regular expression derived from its name. Detect returns the name
 * of the first row a text matches, or "Cannot Detect". TDateFormatParser takes a text and one of
 * those names and returns a TDateTimeValue. It gives 1 January 1900 when the text does not match,
 * and raises when the matched groups name an impossible date or the name is unknown.
 * TDateLocaleTranslator turns a locale's month words into month numbers.
 */
#include "DbTestSupport.h"

#include "transfer/UDateFormatDetector.h"
#include "transfer/UDateFormatParser.h"
#include "transfer/UDateLocaleTranslator.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The parser's locale; the month-name cases below rely on its names.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// Time parts not given default to zero, so At(2020, 1, 2) is midnight with no milliseconds.
TDateTimeValue At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return TDateTimeValue{year, month, day, hour, minute, second, ms};
}
}

// Gives gtest a printer for TDateTimeValue, so a failed comparison shows both values in their
// ToText form.
void PrintTo(const TDateTimeValue& value, std::ostream* os)
{
    *os << value.ToText();
}

TEST(DateFormat, TableOrderAndPatternsBuiltFromNames)
{
    const TDateFormatDetector detector;
    const auto& formats = detector.Formats();
    // The indexes below pin the order, which matters because Detect returns the first row that
    // matches.
    ASSERT_EQ(formats.size(), 88u);
    EXPECT_EQ(formats[0].Name, "ISODate");
    EXPECT_EQ(formats[87].Name, "Excel DateTime");
    EXPECT_EQ(formats[30].Name, "yyyy-mm-dd hh24:mi:ss");
    // Each part of the name becomes a group and each space becomes \s+, with the whole anchored by
    // ^ and $. Here yyyy is four digits, mm and dd are one or two digits, and hh24 and mi are
    // bounded ranges.
    EXPECT_EQ(formats[30].Pattern,
              R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):)"
              R"((0?[0-9]|[1-5][0-9])$)");
    EXPECT_EQ(formats[20].Name, "yymmdd");
    // With no separators the widths must be fixed, so month and day here demand two digits (0[0-9]
    // rather than 0?[0-9]); "991231" then splits only as 99, 12, 31.
    EXPECT_EQ(formats[20].Pattern, R"(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)");
    EXPECT_EQ(formats[74].Name, "dd/mon/yyyy:hh24:mi:ss TZR");
    // "mon" becomes a run of characters that are not digits, whitespace, dashes or backslashes.
    // TZR becomes an optionally signed hour with optional minutes, and the sign is not captured.
    EXPECT_EQ(formats[74].Pattern,
              R"(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):)"
              R"((0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)");
    // "dy" turns into three word characters outside any group, so the weekday is matched but never
    // read.
    EXPECT_EQ(formats[23].Pattern, R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)");
    for (const TDateFormat& format : formats) {
        EXPECT_TRUE(format.Expression.isValid()) << format.Name;
        // Each capture must have one entry in Groups, which tells the parser which date part that
        // capture holds.
        EXPECT_EQ(format.Expression.captureCount(), static_cast<int>(format.Groups.size())) << format.Name;
    }
}

TEST(DateFormat, DetectsTheFirstMatchingRow)
{
    const TDateFormatDetector detector;
    // "01/02/2020" fits both slash orders, and the month-first row wins by coming earlier;
    // "13/02/2020" fails month 13 there and falls through to day-first. Outer blanks and quotes
    // are removed before matching, even single quotes inside double ones. Lower-case 't', 'z' and
    // 'utc' still match. "991231" is a plain number too, but yymmdd precedes the Excel rows at the
    // table's end.
    const struct {
        const char* Text;
        const char* Format;
    } cases[] = {
        {"01/02/2020", "mm/dd/yyyy"},
        {"13/02/2020", "dd/mm/yyyy"},
        {"2020-01-02", "yyyy-mm-dd"},
        {"20200102", "yyyymmdd"},
        {"991231", "yymmdd"},
        {"991399", "Cannot Detect"},
        {"", "Cannot Detect"},
        {"  \t", "Cannot Detect"},
        {"\"\"", "Cannot Detect"},
        {"43831", "Excel Date"},
        {"43831.5", "Excel DateTime"},
        {"0.25", "Excel Time"},
        {"0.5", "Excel Time"},
        {" 2020-01-02 ", "yyyy-mm-dd"},
        {"\"2020-01-02\"", "yyyy-mm-dd"},
        {"'2020-01-02'", "yyyy-mm-dd"},
        {"\"'2020-01-02'\"", "yyyy-mm-dd"},
        {"2020-01-02t10:11:12z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"2020-01-02 10:11:12.34", "yyyy-mm-dd hh24:mi:ss.ff"},
        {"05-06-07 10:11", "dd-mm-yy hh24:mi"},
        {"2020-01-02 10:11:12+05:30", "yyyy-mm-dd hh24:mi:ssTZR"},
        {"01/02/20 10:11:12 PM", "mm/dd/yy hh:mi:ss AM"},
        {"5 Jan 2020", "dd mon yyyy"},
        {"Thu, 02 Jan 2020", "dy, dd mon yyyy"},
        {"10:11:12", "hh24:mi:ss"},
        {"IsoDate(2020)", "ISODate"},
        {"2020/01/02 10:11:12.123", "yyyy.mm.dd hh24:mi:ss.fff"},
        {"Jan 02 2020 10:11AM", "mon dd yyyy hh:miAM"},
        {"2020-01-02 10:11:12 utc", "yyyy-mm-dd hh24:mi:ss UTC"},
        {"report", "Cannot Detect"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detector.Detect(c.Text), c.Format) << c.Text;
}

TEST(DateFormat, ParsesTextsInTheirFormat)
{
    const TDateFormatParser parser(English);
    // The value Parse returns for a text its format does not match.
    const TDateTimeValue fallback = At(1900, 1, 1);
    // Parse does no trimming or unquoting, unlike Detect, so " 2020-01-02" and quoted texts give
    // the fallback. Format names are read without regard to case. Six fraction digits count
    // milliseconds, so ".000987" gives 987. An unknown month word gives January.
    const struct {
        const char* Text;
        const char* Format;
        TDateTimeValue Expected;
    } cases[] = {
        {"2020-01-02", "yyyy-mm-dd", At(2020, 1, 2)},
        {"2020-01-02", "YYYY-MM-DD", At(2020, 1, 2)},
        {"01/02/2020", "mm/dd/yyyy", At(2020, 1, 2)},
        {"13/02/2020", "dd/mm/yyyy", At(2020, 2, 13)},
        {"20200102", "yyyymmdd", At(2020, 1, 2)},
        // The century of an eight-digit date is the one written.
        {"19991231", "yyyymmdd", At(1999, 12, 31)},
        {"199912", "yyyymm", At(1999, 12, 1)},
        // Two-digit years are taken in the 2000s.
        {"991231", "yymmdd", At(2099, 12, 31)},
        // This row reads year, month, day.
        {"05-06-07 10:11", "dd-mm-yy hh24:mi", At(2005, 6, 7, 10, 11)},
        {"2020-01-02 10:11:12", "yyyy-mm-dd hh24:mi:ss", At(2020, 1, 2, 10, 11, 12)},
        {"20200102101112", "yyyymmddhh24miss", At(2020, 1, 2, 10, 11, 12)},
        // The time-zone offset is not applied.
        {"2020-01-02 10:11:12+05:30", "yyyy-mm-dd hh24:mi:ssTZR", At(2020, 1, 2, 10, 11, 12)},
        {"Thu Jan 02 2020 10:11:12 GMT+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR", At(2020, 1, 2, 10, 11, 12)},
        // Fractions: tenths and hundredths are scaled, longer ones count milliseconds.
        {"2020-01-02 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f", At(2020, 1, 2, 10, 11, 12, 500)},
        {"2020-01-02 10:11:12.34", "yyyy-mm-dd hh24:mi:ss.ff", At(2020, 1, 2, 10, 11, 12, 340)},
        {"2020-01-02 10:11:12.345", "yyyy-mm-dd hh24:mi:ss.fff", At(2020, 1, 2, 10, 11, 12, 345)},
        {"2020-01-02 10:11:12.000987", "yyyy-mm-dd hh24:mi:ss.ffffff", At(2020, 1, 2, 10, 11, 12, 987)},
        {"2020/01/02 10:11:12.123", "yyyy.mm.dd hh24:mi:ss.fff", At(2020, 1, 2, 10, 11, 12, 123)},
        // AM and PM.
        {"01/02/20 10:11:12 PM", "mm/dd/yy hh:mi:ss AM", At(2020, 1, 2, 22, 11, 12)},
        {"01/02/20 10:11:12 pm", "mm/dd/yy hh:mi:ss AM", At(2020, 1, 2, 22, 11, 12)},
        {"01/02/20 10:11:12 AM", "mm/dd/yy hh:mi:ss AM", At(2020, 1, 2, 10, 11, 12)},
        {"01/02/20 12:11:12 PM", "mm/dd/yy hh:mi:ss AM", At(2020, 1, 2, 12, 11, 12)},
        {"01/02/20 12:11:12 AM", "mm/dd/yy hh:mi:ss AM", At(2020, 1, 2, 0, 11, 12)},
        {"Jan 02 2020 12:05AM", "mon dd yyyy hh:miAM", At(2020, 1, 2, 0, 5)},
        // Month names.
        {"5 Jan 2020", "dd mon yyyy", At(2020, 1, 5)},
        {"5 JAN 2020", "dd mon yyyy", At(2020, 1, 5)},
        {"5 February 2020", "dd mon yyyy", At(2020, 2, 5)},
        {"5 december 2020", "dd mon yyyy", At(2020, 12, 5)},
        {"5 Smarch 2020", "dd mon yyyy", At(2020, 1, 5)},
        // A time alone lies on 1 January 1900.
        {"10:11:12", "hh24:mi:ss", At(1900, 1, 1, 10, 11, 12)},
        // Texts the format does not match, or whose groups hold no date.
        {"", "yyyy-mm-dd", fallback},
        {"", "Cannot Detect", fallback},
        {" 2020-01-02", "yyyy-mm-dd", fallback},
        {"\"2020-01-02\"", "yyyy-mm-dd", fallback},
        {"2020-01-02t10:11:12z", "yyyy-mm-ddThh24:mi:ssZ", fallback},
        {"43831", "Excel Date", fallback},
        {"43831.5", "Excel DateTime", fallback},
        {"0.25", "Excel Time", fallback},
        {"ISODATE", "ISODate", fallback},
        {"report", "yyyy-mm-dd", fallback},
    };
    // Every case here returns a value, matched or not; raising is checked in the next test.
    for (const auto& c : cases)
        EXPECT_EQ(parser.Parse(c.Text, c.Format), c.Expected) << c.Text << " as " << c.Format;
}

TEST(DateFormat, ImpossibleDatesAndUnknownFormatsRaise)
{
    const TDateFormatParser parser(English);
    // Only the first message is compared as a whole; the others are looked for as substrings. Six
    // fraction digits count milliseconds, so 123456 and 65541 exceed a second and raise.
    // "24:00:00" raises although the hh24 group accepts 24. An empty text with "Cannot Detect"
    // gave the fallback above, yet "2020-01-02" with that name raises, so an empty text is
    // answered before the name is looked up.
    const struct {
        const char* Text;
        const char* Format;
        const char* Message;
    } cases[] = {
        {"2020-04-31", "yyyy-mm-dd", "\"2020-04-31\" is not a valid date or time in the format \"yyyy-mm-dd\""},
        {"2019-02-29", "yyyy-mm-dd", "not a valid date"},
        {"2020-00-02", "yyyy-mm-dd", "not a valid date"},
        {"0000-01-02", "yyyy-mm-dd", "not a valid date"},
        {"2020-01-02 24:00:00", "yyyy-mm-dd hh24:mi:ss", "not a valid date"},
        {"2020-01-02 10:11:12.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", "not a valid date"},
        {"2020-01-02 10:11:12.065541", "yyyy-mm-dd hh24:mi:ss.ffffff", "not a valid date"},
        {"2020-01-02", "Cannot Detect", "Unknown date format \"Cannot Detect\""},
    };
    for (const auto& c : cases)
        EXPECT_NE(ErrorOf([&] { parser.Parse(c.Text, c.Format); }).find(c.Message), std::string::npos)
            << c.Text << " as " << c.Format;
}

TEST(DateFormat, ChooserListAndDefaultFormat)
{
    const TDateFormatParser parser(English);
    const TStringList& names = parser.GetFormatNames();
    // The chooser puts "Auto Detect" before the 88 table rows, so every index shifts by one: table
    // row 87 is entry 88.
    ASSERT_EQ(names.size(), 89u);
    EXPECT_EQ(names[0], "Auto Detect");
    EXPECT_EQ(names[1], "ISODate");
    EXPECT_EQ(names[88], "Excel DateTime");
    EXPECT_EQ(parser.DetectFormat("nothing"), "Cannot Detect");
    // When nothing is detected, the default is the row "yyyy-mm-dd hh24:mi:ss" rather than "Cannot
    // Detect".
    EXPECT_EQ(parser.DetectFormatOrDefault("nothing"), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.DetectFormatOrDefault("2020-01-02"), "yyyy-mm-dd");
}

TEST(DateFormat, TimeTextShowsMillisecondsOnlyWhenSet)
{
    EXPECT_EQ(At(2020, 1, 2, 3, 4, 5).ToText(), "2020-01-02 03:04:05");
    // The year is padded to four digits, so 987 gives "0987". Milliseconds, when not zero, follow
    // a dot in three digits, so 7 gives ".007".
    EXPECT_EQ(At(987, 11, 12, 13, 14, 15, 7).ToText(), "0987-11-12 13:14:15.007");
}

TEST(DateLocaleTranslator, MonthWordsBecomeNumbers)
{
    const TDateLocaleTranslator german{QLocale(QLocale::German, QLocale::Germany)};
    // TranslateMonths matches the locale's word together with its case: "Dez." becomes the English
    // "dec", while "dez." below stays as it is.
    EXPECT_EQ(german.TranslateMonths("5 Dez. 2020"), "5 dec 2020");
    EXPECT_EQ(german.TranslateMonths("5 dez. 2020"), "5 dez. 2020");
    const struct {
        const char* Word;
        const char* Number;
    } cases[] = {
        {"Dez.", "12"}, {"Mai", "5"}, {"März", "3"}, {"Oktober", "10"}, {"OKTOBER", "10"},
        {"October", "10"}, {"jan", "1"}, {"SEP", "9"}, {"Okt", "okt"}, {"Februar", "2"},
    };
    // MonthToNumber takes German and English names in any case and gives the number as text; "Okt"
    // is not one of the locale's names and comes back only lower-cased.
    for (const auto& c : cases)
        EXPECT_EQ(german.MonthToNumber(c.Word), c.Number) << c.Word;
    // A word that is no month name comes back changed but is no number.
    const TDateLocaleTranslator english(English);
    // "Smarch" is lower-cased and its "mar" replaced by 3, giving "s3ch".
    EXPECT_EQ(english.MonthToNumber("Smarch"), "s3ch");
}
