/*
 * Checks that TTxtFileLineCounter counts lines by detected encoding and estimates counts past its
 * scan cap, and that TBlockTextReader returns whole lines whatever the encoding, seek offset or
 * block boundary. The helpers build the test bytes and drive the reader. Utf16 encodes UTF-8
 * literals as UTF-16 in either byte order. ReadAll opens a fresh reader, then optionally overrides
 * the encoding, then seeks, then loops on HasNext and Next. CountOf calls the static counter. Each
 * case writes a temporary file and compares the result with a literal expectation.
 */
#include "TestSupport.h"

#include "core/UBlockTextReader.h"
#include "core/UDebugHelper.h"
#include "core/UTextEncodingDetect.h"
#include "core/UTextFileUtils.h"
#include "core/UTxtFileLineCounter.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {
// Edge cases are sized from the reader's own block size. For example, Block - 1 filler bytes put
// the next character's first byte in the last byte of the first block.
constexpr size_t Block = static_cast<size_t>(TBlockTextReader::BlockSize);

// QString holds UTF-16 code units, so a character above U+FFFF comes out as two units (four
// bytes). "a" becomes 61 00 little-endian or 00 61 big-endian. A leading EF BB BF becomes FF FE or
// FE FF.
std::string Utf16(const std::string& utf8, bool bigEndian)
{
    // A leading U+FEFF is kept as the mark.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    std::string bytes;
    for (const QChar ch : text) {
        // Each 16-bit unit is split into its two bytes, which are then written in the chosen
        // order.
        const char high = static_cast<char>(ch.unicode() >> 8);
        const char low = static_cast<char>(ch.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The order matters: the encoding override must come after Open and before Seek. An empty name
// leaves the reader's own detection in place. The EXPECT inside the loop checks that LineNumber
// counts from 1 at the seek position, not from the start of the file.
TStringList ReadAll(const std::string& fileName, const std::string& encoding = std::string(),
                    int64_t start = 0)
{
    TBlockTextReader reader;
    reader.Open(fileName);
    if (!encoding.empty())
        reader.SetEncodingName(encoding);
    reader.Seek(start);
    TStringList lines;
    while (reader.HasNext()) {
        reader.Next();
        lines.push_back(reader.CurrentLine());
        EXPECT_EQ(reader.LineNumber(), static_cast<int>(lines.size()));
    }
    return lines;
}

TCountLineResult CountOf(const std::string& fileName)
{
    return TTxtFileLineCounter::CountLines(fileName);
}
}

TEST(TxtFileLineCounter, CountsLinesByEncoding)
{
    TTempDir dir;
    // A bare CR does not end a line here, so "a\rb\r" is one line. A lone NUL byte counts as no
    // line. A file without a mark can still be counted as UTF-16 ("guessed"). In the last row, the
    // code unit 0x0A0A contains two 0x0A bytes but is not a line feed.
    const struct {
        const char* Name;
        std::string Bytes;
        int64_t Lines;
    } cases[] = {
        {"three lines", "a\nb\nc", 3},
        {"three lines, final LF", "a\nb\nc\n", 3},
        {"one byte", "x", 1},
        {"only a LF", "\n", 1},
        {"empty", "", 0},
        {"CR LF", "a\r\nb\r\n", 2},
        {"CR only: one line", "a\rb\r", 1},
        {"one NUL byte", std::string(1, '\0'), 0},
        {"LF NUL at the end", std::string("a\n\0", 3), 1},
        {"utf-16 le", Utf16("\xEF\xBB\xBF" "a\nb", false), 2},
        {"utf-16 le, final LF", Utf16("\xEF\xBB\xBF" "a\nb\n", false), 2},
        {"utf-16 be", Utf16("\xEF\xBB\xBF" "a\nb", true), 2},
        {"utf-16 be, final LF", Utf16("\xEF\xBB\xBF" "a\r\nb\r\n", true), 2},
        {"utf-16 le guessed", Utf16("ab\ncd\nef", false), 3},
        {"utf-16 le, LF of U+0A0A is not a line end",
         std::string("\xFF\xFE\x0A\x0A" "a\0", 6), 1},
    };
    for (const auto& c : cases) {
        const std::string name = dir.File("c.txt");
        WriteWholeFile(name, c.Bytes);
        const TCountLineResult result = CountOf(name);
        EXPECT_EQ(result.LineCount, c.Lines) << c.Name;
        EXPECT_FALSE(result.Truncated) << c.Name;
        // The free function CountFileLines must agree with the static CountLines on every case.
        EXPECT_EQ(CountFileLines(name).LineCount, c.Lines) << c.Name;
    }
    // A missing file makes CountLines throw. Constructing a counter for a missing file and
    // counting the byte pair 0x0A, 0x00 returns zero lines instead.
    EXPECT_THROW(CountOf(dir.File("missing")), std::runtime_error);
    EXPECT_EQ(TTxtFileLineCounter(dir.File("missing")).CountPairs(0x0A, 0x00).LineCount, 0);
}

TEST(TxtFileLineCounter, EstimatesBeyondTheScanCap)
{
    const int64_t MiB = 1048576;
    // The estimate scales the lines found in the scanned 256 MiB by file size / 256 MiB, then
    // rounds to thousands. 1000000 × 600 / 256 = 2343750, which is 2343.75 thousand, giving
    // 2344000. The tie cases below fit rounding halves to even.
    EXPECT_EQ(TTxtFileLineCounter::EstimateLineCount(600 * MiB, 1000000), 2344000);
    EXPECT_EQ(TTxtFileLineCounter::EstimateLineCount(512 * MiB, 250), 0 + 1);  // 0.5 rounds to 0: a non-empty file has 1
    EXPECT_EQ(TTxtFileLineCounter::EstimateLineCount(512 * MiB, 750), 2000);   // 1.5 rounds to 2
    EXPECT_EQ(TTxtFileLineCounter::EstimateLineCount(257 * MiB, 0), 1);

    // A sparse 600 MiB file whose first megabyte is line feeds: only the
    // first 256 MiB are scanned.
    TTempDir dir;
    const std::string name = dir.File("big.log");
    {
        QFile file(QString::fromStdString(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string feeds(1000000, '\n');
        ASSERT_EQ(file.write(feeds.data(), static_cast<qint64>(feeds.size())), 1000000);
        // resize pads the file with zero bytes, so every line feed lies in the first megabyte. The
        // scan therefore finds 1000000 lines, and the estimate matches the first row above.
        ASSERT_TRUE(file.resize(600 * MiB));
    }
    const TCountLineResult result = CountOf(name);
    EXPECT_TRUE(result.Truncated);
    EXPECT_EQ(result.LineCount, 2344000);
}

TEST(BlockTextReader, LinesOfSmallFiles)
{
    TTempDir dir;
    // After Open, EncodingName reports what was detected. A UTF-8 mark is dropped only at the very
    // start of the file. UTF-16 without a mark reads as UTF-8, with its NUL bytes kept. Bytes that
    // are not valid UTF-8 are read as Windows-1252: E9 becomes é (C3 A9) and 80 becomes € (E2 82
    // AC).
    const struct {
        const char* Name;
        std::string Bytes;
        TStringList Lines;
        const char* Encoding;
    } cases[] = {
        {"LF", "a\nb\nc", {"a", "b", "c"}, EncodingUtf8},
        {"final LF: no empty last line", "a\nb\n", {"a", "b"}, EncodingUtf8},
        {"breaks", "a\r\nb\rc\n\n", {"a", "b", "c", ""}, EncodingUtf8},
        {"empty", "", {}, EncodingUtf8},
        {"utf-8 mark dropped", "\xEF\xBB\xBFx\ny", {"x", "y"}, EncodingUtf8},
        {"utf-8 mark inside the line stays", "x\xEF\xBB\xBFy", {"x\xEF\xBB\xBFy"}, EncodingUtf8},
        {"utf-16 le", Utf16("\xEF\xBB\xBF" "a\xC3\xBC\r\nb", false), {"a\xC3\xBC", "b"}, EncodingUnicode},
        {"utf-16 be", Utf16("\xEF\xBB\xBF" "\xF0\x9F\x98\x80\nz\n", true), {"\xF0\x9F\x98\x80", "z"},
         EncodingUnicodeBigEndian},
        {"no mark is UTF-8 to the reader", Utf16("ab", false), {std::string("a\0b\0", 4)}, EncodingUtf8},
        {"invalid UTF-8 read from Windows-1252", "caf\xE9\n\x80 5", {"caf\xC3\xA9", "\xE2\x82\xAC 5"},
         EncodingUtf8},
    };
    for (const auto& c : cases) {
        const std::string name = dir.File("r.txt");
        WriteWholeFile(name, c.Bytes);
        TBlockTextReader reader;
        reader.Open(name);
        EXPECT_EQ(reader.EncodingName(), c.Encoding) << c.Name;
        EXPECT_EQ(ReadAll(name), c.Lines) << c.Name;
    }
}

TEST(BlockTextReader, EncodingChoiceSeekAndEnd)
{
    TTempDir dir;
    const std::string name = dir.File("r.txt");
    WriteWholeFile(name, Utf16("one\ntwo", false));  // no mark

    TDebugHelper::ClearLog();
    // Read as UTF-8, the 0x0A byte of the LF unit ends the first line. Its 0x00 partner then
    // starts the second line, which is why that line begins with a NUL.
    EXPECT_EQ(ReadAll(name, EncodingAutoDetect), (TStringList{std::string("o\0n\0e\0", 6), std::string("\0t\0w\0o\0", 7)}));
    EXPECT_NE(TDebugHelper::GetLog().find("BlockTextReader EncodingName UTF-8"), std::string::npos);
    EXPECT_EQ(ReadAll(name, EncodingUnicode), (TStringList{"one", "two"}));
    // An encoding name the reader does not support falls back to UTF-8.
    EXPECT_EQ(ReadAll(name, "Windows-1252"), ReadAll(name, EncodingUtf8));  // other names read UTF-8
    // Seek takes a byte offset. "one\n" is 8 bytes in UTF-16, so offset 8 is the start of "two",
    // and ReadAll's check shows numbering restarts at 1.
    EXPECT_EQ(ReadAll(name, EncodingUnicode, 8), (TStringList{"two"}));

    TBlockTextReader reader;
    // HasNext is false on a reader that was never opened, so no read is attempted.
    EXPECT_FALSE(reader.HasNext());  // nothing opened
    reader.Open(name);
    reader.SetEncodingName(EncodingUnicode);
    reader.Next();
    reader.Next();
    EXPECT_EQ(reader.CurrentLine(), "two");
    EXPECT_FALSE(reader.HasNext());
    reader.Next();  // past the end: an empty line, still counted
    EXPECT_EQ(reader.CurrentLine(), "");
    EXPECT_EQ(reader.LineNumber(), 3);

    reader.Open(name);  // opening again starts over
    EXPECT_EQ(reader.LineNumber(), 0);
    EXPECT_TRUE(reader.HasNext());

    EXPECT_THROW(reader.Open(dir.File("missing")), std::runtime_error);
}

TEST(BlockTextReader, TextSplitAtBlockEdges)
{
    TTempDir dir;
    const std::string a(Block - 1, 'a');
    const std::string euro = "\xE2\x82\xAC";
    const std::string smiley = "\xF0\x9F\x98\x80";
    // The UTF-16 cases start with a 2-byte mark plus (Block/2 - 2) × 2 filler bytes, for Block - 2
    // bytes in all. The smiley's high surrogate, or the CR, therefore fills the last two bytes of
    // the first block, and the low surrogate, or the LF, opens the next. A CR in the last byte
    // followed by an LF in the next block must give one break, not an extra empty line.
    const struct {
        const char* Name;
        std::string Bytes;
        TStringList Lines;
    } cases[] = {
        {"3-byte character across the edge", a + euro + "\nz", {a + euro, "z"}},
        {"4-byte character across the edge", std::string(Block - 2, 'a') + smiley, {std::string(Block - 2, 'a') + smiley}},
        {"CR LF across the edge", a + "\r\nb", {a, "b"}},
        {"CR at the edge, no LF", a + "\rb", {a, "b"}},
        {"CR at the edge, then a blank line", a + "\r\r\nb", {a, "", "b"}},
        {"line of 5 MiB across the edge", "x\n" + std::string(5 * 1048576, 'y') + "\nz",
         {"x", std::string(5 * 1048576, 'y'), "z"}},
        {"UTF-16 surrogate pair across the edge",
         Utf16("\xEF\xBB\xBF" + std::string(Block / 2 - 2, 'a') + smiley + "\r\nb", false),
         {std::string(Block / 2 - 2, 'a') + smiley, "b"}},
        {"UTF-16 BE CR LF across the edge", Utf16("\xEF\xBB\xBF" + std::string(Block / 2 - 2, 'a') + "\r\nb", true),
         {std::string(Block / 2 - 2, 'a'), "b"}},
        {"invalid bytes after a cut character", a + euro + "\n\xE9", {a + euro, "\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        const std::string name = dir.File("edge.txt");
        WriteWholeFile(name, c.Bytes);
        const TStringList lines = ReadAll(name);
        ASSERT_EQ(lines.size(), c.Lines.size()) << c.Name;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i] == c.Lines[i]) << c.Name << ": line " << i << " has " << lines[i].size() << " bytes";
    }
}

TEST(BlockTextReader, FilesAroundOneBlockReadToTheirEnd)
{
    TTempDir dir;
    // File sizes run from exactly Block to Block + 7. resize cuts the last filler line, so the
    // file ends without a line feed just past the block boundary. SplitTextLines supplies the
    // expected lines, and the final short block must still be read.
    for (size_t extra = 0; extra <= 7; ++extra) {
        std::string bytes;
        bytes.reserve(Block + extra);
        for (int i = 0; bytes.size() < Block + extra; ++i)
            bytes += "line " + std::to_string(i) + std::string(1000, '.') + "\n";
        bytes.resize(Block + extra);
        const std::string name = dir.File("block.txt");
        WriteWholeFile(name, bytes);
        TStringList expected;
        SplitTextLines(bytes, expected);
        EXPECT_EQ(ReadAll(name), expected) << extra;
    }
}

// Over 100 MiB of UTF-8 text with multi-byte characters, many of them cut by
// the 4 MiB block edges; every line comes back whole and in order. Takes a
// few seconds ("Slow" in its name lets a quick run leave it out).
TEST(BlockTextReader, SlowLargeFileReadBlockByBlock)
{
    TTempDir dir;
    const std::string name = dir.File("large.txt");
    const size_t target = 101 * 1048576;
    // Line i is its number plus 40 + i % 37 characters, cycling through 2-, 3-, 4- and 1-byte
    // UTF-8 characters. Line lengths therefore vary, and block boundaries land at many different
    // byte offsets within characters.
    const std::function<std::string(int)> lineOf = [](int i) {
        static const char* const pieces[] = {"\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "x"};
        std::string line = std::to_string(i) + ":";
        for (int k = 0; k < 40 + i % 37; ++k)
            line += pieces[(i + k) % 4];
        return line;
    };
    int lineCount = 0;
    {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::string chunk;
        size_t written = 0;
        while (written < target) {
            chunk.clear();
            // Each chunk holds whole lines and is at least 1 MiB. Writing stops once 101 MiB is
            // passed.
            while (chunk.size() < 1048576) {
                chunk += lineOf(lineCount++);
                chunk += lineCount % 3 == 0 ? "\r\n" : "\n";
            }
            ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), file), chunk.size());
            written += chunk.size();
        }
        std::fclose(file);
    }
    // The premise: block edges fall inside characters.
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_GT(file.size(), qint64(100) * 1048576);
    int cutCharacters = 0;
    for (qint64 edge = qint64(Block); edge < file.size(); edge += qint64(Block)) {
        char byte = 0;
        ASSERT_TRUE(file.seek(edge) && file.getChar(&byte));
        // A byte of the form 10xxxxxx is a UTF-8 continuation byte. If one sits at a block
        // boundary, a character straddles that boundary.
        if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80)
            ++cutCharacters;
    }
    EXPECT_GE(cutCharacters, 5);

    TBlockTextReader reader;
    reader.Open(name);
    int i = 0;
    int mismatches = 0;
    while (reader.HasNext()) {
        reader.Next();
        // Only the first three mismatching lines are reported, so a shifted read does not flood
        // the output.
        if (reader.CurrentLine() != lineOf(i) && mismatches++ < 3)
            ADD_FAILURE() << "line " << i << ": " << reader.CurrentLine().substr(0, 40);
        ++i;
    }
    EXPECT_EQ(i, lineCount);
    EXPECT_EQ(reader.LineNumber(), lineCount);
    EXPECT_EQ(mismatches, 0);

    // At 101 MiB the file is under the 256 MiB scan cap, so the count is exact and not marked
    // truncated.
    const TCountLineResult count = CountOf(name);
    EXPECT_EQ(count.LineCount, lineCount);
    EXPECT_FALSE(count.Truncated);
}

TEST(TextFileUtils, ReadFirstLines)
{
    TTempDir dir;
    const std::string name = dir.File("five.txt");
    // Trailing spaces and tabs are stripped from each line ("one  " gives "one"). The list passed
    // in is replaced, not appended to, and a count of 0 leaves it empty.
    WriteWholeFile(name, "one  \r\ntwo\t\nthree\nfour\nfive\n");
    TStringList lines{"old"};
    ReadFirstLines(name, 2, lines, EncodingUtf8);
    EXPECT_EQ(lines, (TStringList{"one", "two"}));
    ReadFirstLines(name, 0, lines, EncodingUtf8);
    EXPECT_TRUE(lines.empty());
    // ReadFirstLinesText ends every line with CR LF. Asking for more lines than the file has
    // returns them all.
    EXPECT_EQ(ReadFirstLinesText(name, 3), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(ReadFirstLinesText(name, 9), "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");

    // The file has no mark, so this checks that ReadFirstLinesText guesses UTF-16 and still strips
    // the trailing space.
    WriteWholeFile(name, Utf16("a \nb", false));  // guessed UTF-16 without a mark
    EXPECT_EQ(ReadFirstLinesText(name, 5), "a\r\nb\r\n");
}
