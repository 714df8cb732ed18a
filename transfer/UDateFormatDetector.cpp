/*
 * Builds the format table once, in the constructor. Each name of FormatNames either takes its
 * hand-written row from SpecialRows or gets an expression from BuildFromName. BuildFromName splits
 * the name with SplitPieces and turns each piece into a pattern fragment and a TDateFormatGroup.
 * Detect normalises the sample with TrimText, UpperCaseAscii and Dequoted, then walks the table in
 * order.
 */
#include "transfer/UDateFormatDetector.h"

#include "core/UStringUtils.h"
#include "core/UTextConv.h"

#include <cstring>
#include <utility>

namespace {
using F = TDateField;

// The order is the detection priority: a text that several rows match gets the earliest name, and
// Formats() hands the rows to the parser in this order.
const char* const FormatNames[] = {
    "ISODate",
    "mm/dd/yyyy",
    "yyyy.mm.dd",
    "dd/mm/yyyy",
    "dd.mm.yyyy",
    "dd-mm-yyyy",
    "dd mon yyyy",
    "mon dd, yyyy",
    "mm-dd-yyyy",
    "yyyy/mm/dd",
    "yyyymmdd",
    "mm/dd/yy",
    "yy.mm.dd",
    "dd/mm/yy",
    "dd.mm.yy",
    "dd-mm-yy",
    "dd mon yy",
    "mon dd, yy",
    "mm-dd-yy",
    "yy/mm/dd",
    "yymmdd",
    "yyyy-mm-dd",
    "dd-mon-yy",
    "dy, dd mon yyyy",
    "dd.mm.yyyy.",
    "yyyy:mm:dd",
    "yyyymm",
    "yyyy-mm",
    "hh24:mi:ss",
    "yyyymmddhh24miss",
    "yyyy-mm-dd hh24:mi:ss",
    "yyyy-mm-dd hh24:mi",
    "yyyymmdd hh24:mi:ss",
    "yyyy mm dd hh24:mi:ss",
    "dd/mm/yyyy hh24:mi:ss",
    "mm.dd.yyyy hh24.mi.ss",
    "yyyy/mm/dd hh24:mi",
    "dd/mm/yyyy hh24:mi",
    "yyyy-mm-ddThh24:mi:ss",
    "dd.mm.yyyy. hh24:mi:ss",
    "dd.mm.yyyy hh24:mi:ss",
    "yyyy/mm/dd hh24:mi:ss",
    "mm/dd/yy hh24:mi:ss",
    "dd-mm-yy hh24:mi",
    "dd/mm/yyyy hh24.mi",
    "yyyy_mm_dd_hh24:mi:ss",
    "yyyy_mm_dd hh24:mi:ss",
    "yyyy_mm_dd hh24_mi_ss",
    "yyyy:mm:dd hh24:mi:ss",
    "yyyy-mm-dd hh24:mi:ss.f",
    "yyyy-mm-dd hh24:mi:ss.ff",
    "dd mon yyyy hh24:mi:ss:fff",
    "hh24:mi:ss:fff",
    "yyyy-mm-dd hh24:mi:ss.fff",
    "yyyy-mm-ddThh24:mi:ss.fff",
    "yyyy.mm.dd hh24:mi:ss.fff",
    "yyyy-mm-ddThh24:mi:ss.ffffff",
    "yyyy-mm-dd-hh24.mi.ss.ffffff",
    "yyyy-mm-dd hh24:mi:ss.ffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffffff",
    "mm/dd/yy hh:mi:ss AM",
    "hh24:mi:ss AM",
    "mon dd yyyy hh:miAM",
    "mon dd yyyy hh:mi:ss:fffAM",
    "yyyy/mm/dd AM hh:mi:ss",
    "yyyy-mm-dd AM hh:mi:ss",
    "mm/dd/yyyy hh:mi:ss AM",
    "dd/mm/yyyy hh:mi:ss AM",
    "mm/dd/yy hh:mi AM",
    "yyyy-mm-dd hh24:mi:ssZ",
    "yyyy-mm-ddThh24:mi:ssZ",
    "yyyy-mm-ddThh24:mi:ss.fffZ",
    "yyyy-mm-ddThh24:mi:ss.ffffffZ",
    "dd/mon/yyyy:hh24:mi:ss TZR",
    "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
    "yyyy-mm-dd hh24:mi:ss.ffffffTZR",
    "dy, dd mon yyyy hh24:mi:ss TZR",
    "dy mon dd yyyy hh24:mi:ss GMTTZR",
    "dy mon dd hh24:mi:ss TZR yyyy",
    "yyyy-mm-dd hh24:mi:ssTZR",
    "yyyy-mm-ddThh24:mi:ssTZR",
    "yyyy-mm-ddThh24:mi:ss.fffTZR",
    "yyyy:mm:dd hh24:mi:ssTZR",
    "yyyy-mm-dd hh24:mi:ss UTC",
    "Excel Time",
    "Excel Date",
    "Excel DateTime",
};

// The groups the format pieces become.
const char* const Year4Group = R"((\d{4}))";
const char* const Year2Group = R"((\d{2}))";
const char* const MonthGroup = R"((1[0-2]|0?[0-9]))";
// Exactly two digits, used when mm touches another date or time piece with no separator, so a run
// like 200131 splits into 20, 01, 31.
const char* const Month2Group = R"((1[0-2]|0[0-9]))";
// Stops at a digit, blank, '-' or '\', so in "05-JAN-20" the word is "JAN" and the hyphens are
// left for the literal separators.
const char* const MonthWordGroup = R"(([^\d\s\-\\]*))";
// Ranges here are per field only: 31 is accepted for any month, and the parser's IsValid later
// rejects days the month lacks.
const char* const DayGroup = R"(([1|2][0-9]|3[0-1]|0?[0-9]))";
const char* const Day2Group = R"(([1|2][0-9]|3[0-1]|0[0-9]))";
const char* const HourGroup = R"((2[0-4]|1[0-9]|0?[0-9]))";
const char* const MinuteGroup = R"(([0-5]?[0-9]))";
const char* const SecondGroup = R"((0?[0-9]|[1-5][0-9]))";
const char* const MarkerGroup = R"(([^\d\s]*))";
// Two capture groups, the offset's hours and its optional minutes; the sign and the colon are not
// captured.
const char* const ZoneText = R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)";

// A row whose pattern and groups are written out instead of built from the name; Groups must list
// one entry per capture group of Pattern.
struct TSpecialRow {
    const char* Name;
    const char* Pattern;
    std::vector<TDateFormatGroup> Groups;
};

// The rows whose expressions do not follow from their names.
const std::vector<TSpecialRow>& SpecialRows()
{
    static const std::vector<TSpecialRow> rows = {
        {"ISODate", "^ISODATE", {}},
        {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)",
         {{F::Century}, {F::Year2}, {F::Month}, {F::Day}}},
        {"yyyymm", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])$)", {{F::Century}, {F::Year2}, {F::Month}}},
        {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)", {{F::Year4}, {F::Month}}},
        // Reads year, month and day in this order, whatever the name says.
        {"dd-mm-yy hh24:mi",
         R"(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)",
         {{F::Year2}, {F::Month}, {F::Day}, {F::Hour}, {F::Minute}}},
        // The two dots of the date match any character.
        {"yyyy.mm.dd hh24:mi:ss.fff",
         R"(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):)"
         R"((0?[0-9]|[1-5][0-9])\.(\d{3})$)",
         {{F::Year4}, {F::Month}, {F::Day}, {F::Hour}, {F::Minute}, {F::Second}, {F::Fraction, 3}}},
        {"Excel Time", R"(^0\.(\d*)$)", {{F::None}}},
        {"Excel Date", R"(^(\d{1,5})$)", {{F::None}}},
        {"Excel DateTime", R"(^(\d{1,5})\.(\d*)$)", {{F::None}, {F::None}}},
    };
    return rows;
}

// The order of this list does not matter: SplitPieces keeps the longest candidate that matches, so
// "hh24" wins over "hh" and "yyyy" over "yy".
const char* const NamedPieces[] = {"yyyy", "hh24", "mon", "TZR", "GMT", "UTC", "yy", "mm",
                                   "dd",   "dy",   "hh",  "mi",  "ss",  "AM"};

// The pieces of a format name, longest first at every position.
std::vector<std::string> SplitPieces(const std::string& name)
{
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < name.size()) {
        // A run of f is one piece of any length, so "ss.fff" gives "ss", ".", "fff".
        if (name[pos] == 'f') {
            const size_t end = name.find_first_not_of('f', pos);
            const size_t length = (end == std::string::npos ? name.size() : end) - pos;
            pieces.push_back(name.substr(pos, length));
            pos += length;
            continue;
        }
        // Without a named piece the single character is the piece; "mon dd, yyyy" splits into
        // "mon", " ", "dd", ",", " ", "yyyy".
        std::string piece = name.substr(pos, 1);
        for (const char* candidate : NamedPieces)
            if (name.compare(pos, std::strlen(candidate), candidate) == 0 && std::strlen(candidate) > piece.size())
                piece = candidate;
        pieces.push_back(piece);
        pos += piece.size();
    }
    return pieces;
}

bool IsDateTimePiece(const std::string& piece)
{
    static const char* const datePieces[] = {"yyyy", "yy", "mon", "mm", "dd", "dy", "hh24", "hh", "mi", "ss"};
    for (const char* p : datePieces)
        if (piece == p)
            return true;
    // Any run of f counts. AM, TZR, GMT, UTC and separators do not, so they never make a
    // neighbouring mm or dd two-digit.
    return piece[0] == 'f';
}

TDateFormat BuildFromName(const std::string& name)
{
    TDateFormat format;
    format.Name = name;
    const std::vector<std::string> pieces = SplitPieces(name);
    std::string pattern = "^";
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        // True when a direct neighbour is itself a date or time piece: in "yymmdd" both mm and dd
        // touch, and in "mm/dd/yy" neither does.
        const bool touches = (i > 0 && IsDateTimePiece(pieces[i - 1])) ||
                             (i + 1 < pieces.size() && IsDateTimePiece(pieces[i + 1]));
        // Appends the fragment and its group description together, keeping Groups in step with the
        // capture groups of the pattern.
        auto add = [&](const char* group, TDateField field, int digits = 0) {
            pattern += group;
            format.Groups.push_back({field, digits});
        };
        // Pieces that capture nothing add no group: "dy" becomes three word characters, a blank
        // one or more whitespace, a dot an escaped dot, and any other character stands for itself.
        if (piece == "yyyy")
            add(Year4Group, F::Year4);
        else if (piece == "yy")
            add(Year2Group, F::Year2);
        else if (piece == "mon")
            add(MonthWordGroup, F::MonthWord);
        else if (piece == "mm")
            add(touches ? Month2Group : MonthGroup, F::Month);
        else if (piece == "dd")
            add(touches ? Day2Group : DayGroup, F::Day);
        else if (piece == "hh24" || piece == "hh")
            add(HourGroup, F::Hour);
        else if (piece == "mi")
            add(MinuteGroup, F::Minute);
        else if (piece == "ss")
            add(SecondGroup, F::Second);
        else if (piece[0] == 'f') {
            // "f" becomes (\d) and "fff" becomes (\d{3}); the count goes into Digits so the parser
            // can scale tenths and hundredths.
            const int digits = static_cast<int>(piece.size());
            pattern += digits == 1 ? std::string(R"((\d))") : R"((\d{)" + std::to_string(digits) + "})";
            format.Groups.push_back({F::Fraction, digits});
        } else if (piece == "AM")
            add(MarkerGroup, F::Marker);
        else if (piece == "TZR") {
            // The offset is matched but not applied: the time stays as written.
            pattern += ZoneText;
            format.Groups.push_back({F::None});
            format.Groups.push_back({F::None});
        } else if (piece == "GMT" || piece == "UTC")
            add(piece == "GMT" ? "(GMT)" : "(UTC)", F::None);
        else if (piece == "dy")
            pattern += R"(\w{3})";
        else if (piece == " ")
            pattern += R"(\s+)";
        else if (piece == ".")
            pattern += R"(\.)";
        else
            pattern += piece;
    }
    // Anchored at both ends, so extra text before or after the sample makes the row fail.
    format.Pattern = pattern + "$";
    return format;
}

std::string UpperCaseAscii(std::string text)
{
    // Only a-z change, so bytes outside ASCII pass unchanged. Upper case lets "t", "z", "gmt" or
    // "am" in a sample meet the upper-case letters of the patterns.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The text inside one level of quotes: when it begins with the quote and has
// its closing quote, the text up to that quote with doubled quotes made
// single; otherwise the text unchanged.
std::string Dequoted(const std::string& text, char quote)
{
    if (text.empty() || text[0] != quote)
        return text;
    std::string inner;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            inner += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == quote) {
            inner += quote;
            ++i;
            continue;
        }
        // Text after the closing quote is dropped: 'x'y gives x, and "a""b" gives a"b.
        return inner;
    }
    return text;
}
}

TDateFormatDetector::TDateFormatDetector()
{
    for (const char* name : FormatNames) {
        TDateFormat format;
        bool special = false;
        // Names are compared in full, so only a name listed in SpecialRows skips BuildFromName.
        for (const TSpecialRow& row : SpecialRows()) {
            if (name == std::string(row.Name)) {
                format.Name = row.Name;
                format.Pattern = row.Pattern;
                format.Groups = row.Groups;
                special = true;
            }
        }
        if (!special)
            format = BuildFromName(name);
        format.Expression.setPattern(ToQ(format.Pattern));
        Table.push_back(std::move(format));
    }
}

std::string TDateFormatDetector::Detect(const std::string& text) const
{
    // Trimming happens before the quotes come off, so blanks inside the quotes are kept and the
    // anchored patterns see them.
    const std::string prepared = Dequoted(Dequoted(UpperCaseAscii(TrimText(text)), '"'), '\'');
    if (prepared.empty())
        return CannotDetect;
    const QString subject = ToQ(prepared);
    // First match wins: "200131" falls through the separated formats and is taken by "yymmdd" as
    // 20, 01, 31.
    for (const TDateFormat& format : Table)
        if (format.Expression.match(subject).hasMatch())
            return format.Name;
    return CannotDetect;
}
