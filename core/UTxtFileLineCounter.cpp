/*
 * Counts the lines of a text file without decoding it. Count picks the encoding with
 * GetFileEncodingName. It sends UTF-16 files to CountPairs, which counts line-feed code units at
 * even offsets, and all other files to CountBytes, which counts LF bytes up to ScanLimit and
 * scales the count beyond that with EstimateLineCount. Both read in bounded chunks and add one for
 * a last line without a line end.
 */
#include "core/UTxtFileLineCounter.h"

#include "core/UFileErrors.h"
#include "core/UTextConv.h"
#include "core/UTextEncodingDetect.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {
// Even, so that each full chunk starts at an even file offset and pairs stay aligned across reads.
constexpr qint64 PairChunkSize = 67108864;  // 64 MiB, even
constexpr qint64 ByteChunkSize = 4194304;   // 4 MiB
}

TTxtFileLineCounter::TTxtFileLineCounter(std::string fileName) : FileName(std::move(fileName)) {}

TCountLineResult TTxtFileLineCounter::CountLines(const std::string& fileName)
{
    return TTxtFileLineCounter(fileName).Count();
}

TCountLineResult TTxtFileLineCounter::Count() const
{
    const std::string encoding = GetFileEncodingName(FileName);
    // LF is 0A 00 in UTF-16 LE and 00 0A in BE.
    if (encoding == EncodingUnicode)
        return CountPairs(0x0A, 0x00);
    if (encoding == EncodingUnicodeBigEndian)
        return CountPairs(0x00, 0x0A);
    return CountBytes();
}

TCountLineResult TTxtFileLineCounter::CountPairs(unsigned char a, unsigned char b) const
{
    TCountLineResult result;
    QFile file(ToQ(FileName));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // At least 2 bytes, so an empty or one-byte file still gets a buffer.
    std::vector<unsigned char> chunk(static_cast<size_t>(std::clamp<qint64>(file.size(), 2, PairChunkSize)));
    const qint64 chunkSize = static_cast<qint64>(chunk.size());
    // The last two bytes of the file, whatever chunk they came in.
    unsigned char last[2] = {0, 0};
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(reinterpret_cast<char*>(chunk.data()), chunkSize);
        if (n <= 0)
            break;
        for (qint64 i = 0; i + 1 < n; i += 2)
            if (chunk[static_cast<size_t>(i)] == a && chunk[static_cast<size_t>(i + 1)] == b)
                ++result.LineCount;
        if (n >= 2) {
            last[0] = chunk[static_cast<size_t>(n - 2)];
            last[1] = chunk[static_cast<size_t>(n - 1)];
        } else {
            // A one-byte read shifts the previous last byte down and adds this one.
            last[0] = last[1];
            last[1] = chunk[0];
        }
        total += n;
        // A short read is taken as the end of the file.
        if (n < chunkSize)
            break;
    }
    // Example: LE 61 00 0A 00 counts one pair and ends in 0A 00, so 1 line; 61 00 counts no pair
    // and gets one for the open line. A file of only FF FE also counts 1.
    if (total >= 2 && !(last[0] == a && last[1] == b))
        ++result.LineCount;
    return result;
}

TCountLineResult TTxtFileLineCounter::CountBytes() const
{
    TCountLineResult result;
    QFile file(ToQ(FileName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(FileOpenErrorText(FileName, FromQ(file.errorString())));
    const qint64 fileSize = file.size();
    // ScanLimit is a whole number of chunks, so for a larger file position stops exactly at the
    // cap.
    qint64 limit = ScanLimit;
    if (fileSize > limit)
        result.Truncated = true;
    else
        limit = fileSize;

    std::vector<char> chunk(static_cast<size_t>(std::clamp<qint64>(limit, 1, ByteChunkSize)));
    const qint64 chunkSize = static_cast<qint64>(chunk.size());
    qint64 position = 0;
    qint64 lastRead = 0;
    while (position < limit) {
        const qint64 n = file.read(chunk.data(), chunkSize);
        if (n < 0)
            throw std::runtime_error(FileReadErrorText(FileName, FromQ(file.errorString())));
        if (n == 0)
            break;
        result.LineCount += std::count(chunk.begin(), chunk.begin() + n, '\n');
        position += n;
        lastRead = n;
    }

    if (result.Truncated) {
        result.LineCount = EstimateLineCount(fileSize, result.LineCount);
        return result;
    }
    // Only the last chunk read is examined: a final LF, or LF followed by one NUL, ends the last
    // line; otherwise the bytes after the last LF count as a line.
    if (lastRead == 1) {
        // A single NUL or LF byte is no line.
        if (chunk[0] != '\n' && chunk[0] != '\0')
            ++result.LineCount;
    } else if (lastRead >= 2) {
        const char lastByte = chunk[static_cast<size_t>(lastRead - 1)];
        const char beforeLast = chunk[static_cast<size_t>(lastRead - 2)];
        if (lastByte != '\n' && !(beforeLast == '\n' && lastByte == '\0'))
            ++result.LineCount;
        if (result.LineCount == 0 && fileSize > 0)
            result.LineCount = 1;
    }
    return result;
}

// Example: a 512 MiB file with 1,000,000 LF in its first 256 MiB gives 2 × 1,000,000 / 1000 = 2000
// thousands, so 2,000,000. An estimate under 500 lines rounds to 0 and becomes 1.
int64_t TTxtFileLineCounter::EstimateLineCount(int64_t fileSize, int64_t lineFeeds)
{
    const double thousands =
        static_cast<double>(fileSize) / static_cast<double>(ScanLimit) * static_cast<double>(lineFeeds) / 1000;
    int64_t count = static_cast<int64_t>(std::nearbyint(thousands)) * 1000;
    if (count == 0 && fileSize > 0)
        count = 1;
    return count;
}

TCountLineResult CountFileLines(const std::string& fileName)
{
    return TTxtFileLineCounter::CountLines(fileName);
}
