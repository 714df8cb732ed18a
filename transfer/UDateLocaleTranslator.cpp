/*
 * Builds two month-name tables from the locale once, in the constructor. A month word is then
 * turned into its number, either by looking up a full name directly or by translating the locale's
 * short names into English abbreviations and replacing those with numbers.
 */
#include "transfer/UDateLocaleTranslator.h"

#include "core/UTextConv.h"

#include <QDate>

namespace {
const char* const EnglishShortNames[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
const char* const EnglishFullNames[12] = {"january", "february", "march",     "april",   "may",      "june",
                                          "july",    "august",   "september", "october", "november", "december"};

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    // An empty short name in a locale would be found at position 0, and the English abbreviation
    // would be inserted at the front of the text.
    if (what.empty())
        return;
    const size_t pos = text.find(what);
    if (pos != std::string::npos)
        text.replace(pos, what.size(), with);
}
}

TDateLocaleTranslator::TDateLocaleTranslator(const QLocale& locale)
{
    for (int month = 1; month <= 12; ++month) {
        LocaleShortNames.push_back(FromQ(locale.toString(QDate(2014, month, 1), QStringLiteral("MMM"))));
        LowerFullNames.push_back(FromQ(locale.monthName(month, QLocale::LongFormat).toLower()));
    }
    for (const char* name : EnglishFullNames)
        LowerFullNames.push_back(name);
}

std::string TDateLocaleTranslator::TranslateMonths(const std::string& text) const
{
    std::string result = text;
    for (int i = 0; i < 12; ++i)
        ReplaceFirst(result, LocaleShortNames[static_cast<size_t>(i)], EnglishShortNames[i]);
    return result;
}

std::string TDateLocaleTranslator::MonthToNumber(const std::string& text) const
{
    const std::string lower = FromQ(ToQ(text).toLower());
    // LowerFullNames holds 24 entries, the locale's 12 and then the English 12, so the index
    // modulo 12 gives the month. English "march" sits at index 14, which gives 14 % 12 + 1 = 3.
    for (size_t i = 0; i < LowerFullNames.size(); ++i)
        if (!LowerFullNames[i].empty() && lower == LowerFullNames[i])
            return std::to_string(i % 12 + 1);

    std::string result = TranslateMonths(text);
    for (int i = 0; i < 12; ++i) {
        result = LowerCaseAscii(result);
        ReplaceFirst(result, EnglishShortNames[i], std::to_string(i + 1));
    }
    return result;
}
