#pragma once
// Month names of a date text turned into month numbers: the user's short
// month names are first translated into the English abbreviations, which then
// become numbers.
#include "core/UStringUtils.h"

#include <QLocale>

#include <string>

class TDateLocaleTranslator {
public:
    // The short and full month names of the locale (the user's by default).
    explicit TDateLocaleTranslator(const QLocale& locale = QLocale::system());

    // Replaces, for each month in order, the first occurrence of the locale's
    // short month name (case-sensitive) by the English abbreviation "jan" ...
    // "dec".
    std::string TranslateMonths(const std::string& text) const;
    // The month number (1 to 12, as text) of a month word. A full month name,
    // English or of the locale, in any letter case, gives its number. Otherwise
    // the text is translated as above, lower-cased, and the first occurrence of
    // each English abbreviation in turn is replaced by its number: a short
    // month name gives its number, any other word comes back changed but is no
    // number.
    std::string MonthToNumber(const std::string& text) const;

private:
    TStringList LocaleShortNames;
    // Full names in lower case: the locale's, then the English ones.
    TStringList LowerFullNames;
};
