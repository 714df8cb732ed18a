#pragma once
// Date formats of file names: detects the format of a sample text and reads
// texts in a known format as date-time values. The importer creates one
// parser per run, detects the format once from the first name and parses
// every name with it.
#include "core/UStringUtils.h"
#include "transfer/UDateFormatDetector.h"
#include "transfer/UDateLocaleTranslator.h"

#include <map>
#include <string>

// A date and time of day, without a time zone.
struct TDateTimeValue {
    int Year = 1900;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    bool operator==(const TDateTimeValue&) const = default;

    // "yyyy-mm-dd".
    std::string DateText() const;
    // "hh:mm:ss", with ".zzz" when the milliseconds are not 0.
    std::string TimeText() const;
    // DateText, a blank, TimeText: SQLite's own date-time text.
    std::string ToText() const { return DateText() + " " + TimeText(); }
};

class TDateFormatParser {
public:
    // First entry of FormatNames.
    static constexpr const char* AutoDetect = "Auto Detect";
    // The answer of DetectFormat when no format fits.
    static constexpr const char* CannotDetect = TDateFormatDetector::CannotDetect;
    // The format DetectFormatOrDefault gives when no format fits.
    static constexpr const char* DefaultFormat = "yyyy-mm-dd hh24:mi:ss";

    explicit TDateFormatParser(const QLocale& locale = QLocale::system());
    virtual ~TDateFormatParser() = default;
    TDateFormatParser(const TDateFormatParser&) = delete;
    TDateFormatParser& operator=(const TDateFormatParser&) = delete;

    // A format name or "Cannot Detect" (see TDateFormatDetector::Detect).
    std::string DetectFormat(const std::string& text) const { return Detector.Detect(text); }
    // The detected format through ConvertFormat; the default format (through
    // ConvertFormat) when none was detected.
    std::string DetectFormatOrDefault(const std::string& text) const;
    // A format name as a subclass wants to show it; unchanged here.
    virtual std::string ConvertFormat(const std::string& format) const { return format; }

    // The text read in the format (name without regard to case):
    // - an empty text, or one that the format's expression does not match
    //   (it is matched as it stands: not trimmed, case kept), gives
    //   1 January 1900, 00:00:00;
    // - each captured group sets its part; parts not captured keep 1900-01-01
    //   00:00:00.000; a two-digit year is taken in the century of the text
    //   ("19" or "20" in front of it) or else in the 2000s; a month name is
    //   read by the locale translator; a fraction of one or two digits is
    //   tenths or hundredths of a second, a longer one is taken as that number
    //   of milliseconds; with an AM/PM marker, 12 AM is hour 0, 12 PM hour 12
    //   and another PM hour has 12 added.
    // Raises std::runtime_error for a format that is not in the table (such as
    // "Cannot Detect") and for a date or time that does not exist (31 April,
    // hour 24, 1000 milliseconds and more).
    TDateTimeValue Parse(const std::string& text, const std::string& format) const;

    // "Auto Detect", then the 88 format names in table order (through
    // ConvertFormat), for a format chooser.
    const TStringList& GetFormatNames() const;

private:
    const TDateFormat& FindFormat(const std::string& format) const;

    TDateFormatDetector Detector;
    TDateLocaleTranslator Translator;
    // Upper-cased format name to its row in the detector's table.
    std::map<std::string, size_t> FormatPatterns;
    mutable TStringList FormatNames;
};
