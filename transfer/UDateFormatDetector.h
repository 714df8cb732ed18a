#pragma once
// Guesses the date format of one sample text from an ordered table of 88
// formats, each a name ("yyyy-mm-dd", "mon dd, yyyy", ...) and a regular
// expression. The first row whose expression matches the prepared text
// decides; the order settles texts that several rows match (01/02/2020 is
// "mm/dd/yyyy", since that row comes before "dd/mm/yyyy").
//
// The expression of a row is built from its name: the name is read as pieces
// (longest first: "yyyy", "yy", "mon", "mm", "dd", "dy", "hh24", "hh", "mi",
// "ss", a run of "f", "AM", "TZR", "GMT", "UTC", any other single character),
// each piece becomes its group ("mm" and "dd" take exactly two digits when
// they touch another date or time piece, one or two otherwise; a blank is
// "\s+", a dot "\."), and the whole is anchored at both ends. Nine rows
// ("ISODate", "yyyymmdd", "yyyymm", "yyyy-mm", "dd-mm-yy hh24:mi",
// "yyyy.mm.dd hh24:mi:ss.fff" and the three Excel rows) have expressions of
// their own. Every group of an expression is described by what it holds, so
// that a parse reads each captured text as the right part of the date.
#include <QRegularExpression>

#include <string>
#include <vector>

// What one capture group of a format's expression holds.
enum class TDateField {
    None,       // nothing of the date: Excel numbers, "GMT", "UTC", a time-zone offset
    Year4,      // four-digit year
    Year2,      // two-digit year (after a Century group: the year within that century)
    Century,    // "19" or "20" in front of a two-digit year
    Month,      // month number
    MonthWord,  // month name
    Day,
    Hour,
    Minute,
    Second,
    Fraction,   // digits after the seconds
    Marker,     // "AM" or "PM"
};

struct TDateFormatGroup {
    TDateField Field = TDateField::None;
    int Digits = 0;  // number of digits of a Fraction group
};

struct TDateFormat {
    std::string Name;
    std::string Pattern;
    std::vector<TDateFormatGroup> Groups;  // one per capture group, in order
    QRegularExpression Expression;         // compiled once, on its first use
};

class TDateFormatDetector {
public:
    // The answer for a text that no row matches.
    static constexpr const char* CannotDetect = "Cannot Detect";

    TDateFormatDetector();

    // The name of the first format whose expression matches the text after it
    // was trimmed of bytes 0-32, upper-cased (ASCII) and freed of one level of
    // double, then single, quotes; "Cannot Detect" when none matches or the
    // text is empty.
    std::string Detect(const std::string& text) const;

    // The 88 formats in table order.
    const std::vector<TDateFormat>& Formats() const { return Table; }

private:
    std::vector<TDateFormat> Table;
};
