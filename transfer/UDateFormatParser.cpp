/*
 * Reads a text as a date and time by a named row of the detector's table. The constructor indexes
 * the rows by upper-cased name. Parse matches the row's expression against the text and sorts each
 * capture by its TDateField. It then fills defaults, applies AM and PM and checks ranges.
 */
#include "transfer/UDateFormatParser.h"

#include "core/UTextConv.h"

#include <QDate>

#include <stdexcept>

namespace {
std::string TwoDigits(int value)
{
    return PadLeft(std::to_string(value), 2, '0');
}

// The number of a text of decimal digits; the default for any other text.
int ToInt(const std::string& text, int defaultValue)
{
    // At most nine digits, so std::stoi cannot overflow an int; a sign, a blank or an empty text
    // gives the default.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return defaultValue;
    return std::stoi(text);
}

bool IsValid(const TDateTimeValue& v)
{
    // QDate::isValid checks the day against month and leap year: 2021-02-29 fails, and 2020-02-29
    // passes.
    return v.Year >= 1 && v.Year <= 9999 && QDate::isValid(v.Year, v.Month, v.Day) && v.Hour >= 0 &&
           v.Hour <= 23 && v.Minute >= 0 && v.Minute <= 59 && v.Second >= 0 && v.Second <= 59 &&
           v.Millisecond >= 0 && v.Millisecond <= 999;
}
}

std::string TDateTimeValue::DateText() const
{
    return PadLeft(std::to_string(Year), 4, '0') + "-" + TwoDigits(Month) + "-" + TwoDigits(Day);
}

std::string TDateTimeValue::TimeText() const
{
    std::string text = TwoDigits(Hour) + ":" + TwoDigits(Minute) + ":" + TwoDigits(Second);
    if (Millisecond != 0) {
        text += '.';
        text += PadLeft(std::to_string(Millisecond), 3, '0');
    }
    return text;
}

TDateFormatParser::TDateFormatParser(const QLocale& locale) : Translator(locale)
{
    const std::vector<TDateFormat>& formats = Detector.Formats();
    for (size_t i = 0; i < formats.size(); ++i)
        FormatPatterns.emplace(FromQ(ToQ(formats[i].Name).toUpper()), i);
}

std::string TDateFormatParser::DetectFormatOrDefault(const std::string& text) const
{
    const std::string format = ConvertFormat(DetectFormat(text));
    if (SameText(format, CannotDetect))
        return ConvertFormat(DefaultFormat);
    return format;
}

const TStringList& TDateFormatParser::GetFormatNames() const
{
    // Filled on the first call only: AutoDetect first, then one entry per table row in table
    // order.
    if (FormatNames.empty()) {
        FormatNames.push_back(AutoDetect);
        for (const TDateFormat& format : Detector.Formats())
            FormatNames.push_back(ConvertFormat(format.Name));
    }
    return FormatNames;
}

const TDateFormat& TDateFormatParser::FindFormat(const std::string& format) const
{
    const auto found = FormatPatterns.find(FromQ(ToQ(format).toUpper()));
    if (found == FormatPatterns.end())
        throw std::runtime_error("Unknown date format \"" + format + "\".");
    return Detector.Formats()[found->second];
}

TDateTimeValue TDateFormatParser::Parse(const std::string& text, const std::string& format) const
{
    TDateTimeValue result;
    if (text.empty())
        return result;
    // An unknown format raises, while an empty or unmatched text returns the default-constructed
    // value; the text is not trimmed, upper-cased or dequoted as Detect does it.
    const TDateFormat& row = FindFormat(format);
    const QRegularExpressionMatch match = row.Expression.match(ToQ(text));
    if (!match.hasMatch())
        return result;

    std::string century, year, month, day, hour, minute, second, fraction, marker;
    int fractionDigits = 0;
    for (size_t i = 0; i < row.Groups.size(); ++i) {
        // Capture i+1, because capture 0 is the whole match; an optional group that took no part
        // gives an empty text.
        const std::string value = TrimText(FromQ(match.captured(static_cast<int>(i) + 1)));
        switch (row.Groups[i].Field) {
        case TDateField::Century:
            century = value;
            break;
        case TDateField::Year4:
            year = value;
            break;
        case TDateField::Year2:
            // Relies on Century coming before Year2 in Groups: "yyyymmdd" reads 19 and 99 as 1999,
            // while "dd/mm/yy" reads 99 as 2099.
            year = (century.empty() ? "20" : century) + value;
            break;
        case TDateField::Month:
            month = value;
            break;
        case TDateField::MonthWord:
            // The translated month still goes through ToInt, so a result that is not plain digits
            // becomes month 1.
            month = Translator.MonthToNumber(value);
            break;
        case TDateField::Day:
            day = value;
            break;
        case TDateField::Hour:
            hour = value;
            break;
        case TDateField::Minute:
            minute = value;
            break;
        case TDateField::Second:
            second = value;
            break;
        case TDateField::Fraction:
            fraction = value;
            fractionDigits = row.Groups[i].Digits;
            break;
        case TDateField::Marker:
            marker = LowerCaseAscii(value);
            break;
        case TDateField::None:
            break;
        }
    }

    // Absent parts take defaults: "13:05:00" in "hh24:mi:ss" gives 1900-01-01 13:05:00.
    result.Year = ToInt(year, 1900);
    result.Month = ToInt(month, 1);
    result.Day = ToInt(day, 1);
    result.Hour = ToInt(hour, 0);
    result.Minute = ToInt(minute, 0);
    result.Second = ToInt(second, 0);
    result.Millisecond = ToInt(fraction, 0);
    // Tenths and hundredths of a second; longer fractions count milliseconds.
    if (fractionDigits == 1)
        result.Millisecond *= 100;
    else if (fractionDigits == 2)
        result.Millisecond *= 10;
    // 1 PM becomes 13 and 12 PM stays 12; 12 AM becomes 0.
    if (StrContains(marker, "pm")) {
        if (result.Hour != 12)
            result.Hour += 12;
    } else if (StrContains(marker, "am") && result.Hour == 12) {
        result.Hour = 0;
    }
    // Values the groups allow but the calendar or clock does not, such as 31/02/2020 or hour 24,
    // raise here.
    if (!IsValid(result))
        throw std::runtime_error("The text \"" + text + "\" is not a valid date or time in the format \"" + format +
                                 "\".");
    return result;
}
