#pragma once
// Counts the lines of a text file by its encoding, without decoding it.
#include <cstdint>
#include <string>

struct TCountLineResult {
    // Exact, or an estimate to the nearest thousand when Truncated.
    int64_t LineCount = 0;
    // The byte scan stopped at its 256 MiB cap.
    bool Truncated = false;
};

class TTxtFileLineCounter {
public:
    // Scan cap of files that are not UTF-16 (256 MiB).
    static constexpr int64_t ScanLimit = 268435456;

    explicit TTxtFileLineCounter(std::string fileName);
    static TCountLineResult CountLines(const std::string& fileName);

    // UTF-16 files count their line-feed code units, other files their LF
    // bytes; a last line without a line end counts too.
    TCountLineResult Count() const;
    // Counts the byte pairs (a, b) at even offsets; a file that cannot be
    // opened counts 0.
    TCountLineResult CountPairs(unsigned char a, unsigned char b) const;
    // Counts LF bytes in the first 256 MiB; beyond that the count is scaled
    // to the file size. Raises std::runtime_error when the file cannot be
    // opened.
    TCountLineResult CountBytes() const;

    // The estimate for a file of fileSize bytes whose first ScanLimit bytes
    // hold lineFeeds LF bytes.
    static int64_t EstimateLineCount(int64_t fileSize, int64_t lineFeeds);

private:
    std::string FileName;
};

// The line count of the file (TTxtFileLineCounter::CountLines).
TCountLineResult CountFileLines(const std::string& fileName);
