/*
 * Turns a file into lines with bounded memory. ReadNextBlock reads at most BlockSize bytes,
 * DecodeBlock makes UTF-8 of them, and AddText splits that text at line breaks into BlockLines,
 * which HasNext and Next hand out. State that spans blocks (a cut UTF-8 sequence, a high
 * surrogate, an unfinished line, a trailing CR) lives in members and is cleared by ResetBlockState
 * whenever the file, the encoding or the position changes. On the UTF-8 path each block is checked
 * with CheckUtf8, and invalid bytes fall back to DecodeWindows1252.
 */
#include "core/UBlockTextReader.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UTextConv.h"
#include "core/UTextEncodingDetect.h"
#include "core/UTextFileUtils.h"

#include <algorithm>
#include <stdexcept>

namespace {
const std::string Utf8Bom = "\xEF\xBB\xBF";

// Encodes one code point below 0x10000 as one to three UTF-8 bytes; the callers here pass only
// single byte values and 16-bit table entries. Example: 0xE9 gives C3 A9.
void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}
}

TUtf8Check CheckUtf8(std::string_view bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Bytes 80-C1 and F5-FF cannot start a character and go to the invalid branch; low and
        // high narrow the second byte for the leads E0, ED, F0 and F4.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;  // no overlong forms
            else if (c == 0xED)
                high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;  // nothing above U+10FFFF
        } else {
            return {i, false};
        }
        // Only the bytes present are checked, so a start cut by the end of input that is valid so
        // far reports its own offset with IncompleteTail; for example, E2 82 at the very end gives
        // {i, true}.
        const size_t available = std::min(length, n - i);
        for (size_t k = 1; k < available; ++k) {
            const unsigned char next = b[i + k];
            const bool ok = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
            if (!ok)
                return {i, false};
        }
        if (available < length)
            return {i, true};
        i += length;
    }
    // The whole input is valid, so ValidLength equals its size.
    return {n, false};
}

std::string DecodeWindows1252(std::string_view bytes)
{
    static const unsigned short High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes 80-9F map through the table and every other byte is its own code point, so each
        // input byte becomes one to three output bytes.
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? High[c - 0x80] : c);
    }
    return out;
}

TBlockTextReader::TBlockTextReader()
{
    // With no file open, HasNext returns false without trying to read.
    Finished = true;
}

TBlockTextReader::~TBlockTextReader() = default;

void TBlockTextReader::Open(const std::string& fileName)
{
    FFileName = fileName;
    FBomName = DetectBom(fileName);
    SetEncodingName(EncodingAutoDetect);
    File.close();
    File.setFileName(ToQ(fileName));
    const bool opened = File.open(QIODevice::ReadOnly);
    // The size is taken once here; ReadNextBlock reads only up to it.
    FSize = opened ? File.size() : 0;
    ResetBlockState();
    FLineNumber = 0;
    FCurrentLine.clear();
    if (!opened)
        throw std::runtime_error(FileOpenErrorText(fileName, FromQ(File.errorString())));
}

void TBlockTextReader::SetEncodingName(const std::string& name)
{
    FEncodingName = name.empty() || name == EncodingAutoDetect ? BomToEncodingName(FBomName) : name;
    TLog::Global()->Debug("BlockTextReader EncodingName " + FEncodingName);
    Utf16 = FEncodingName == EncodingUnicode || FEncodingName == EncodingUnicodeBigEndian;
    if (Utf16)
        Decoder = QStringDecoder(FEncodingName == EncodingUnicode ? QStringConverter::Utf16LE
                                                                  : QStringConverter::Utf16BE,
                                 QStringConverter::Flag::ConvertInitialBom);
    // The decoded lines and the carries are dropped, but the file position does not move; callers
    // Seek to start reading again.
    ResetBlockState();
}

void TBlockTextReader::Seek(int64_t position)
{
    if (File.isOpen())
        File.seek(position);
    ResetBlockState();
}

void TBlockTextReader::ResetBlockState()
{
    BlockLines.clear();
    LineIndex = 0;
    Pending.clear();
    PendingCR = false;
    Utf8Carry.clear();
    Utf16Carry.clear();
    FirstBlock = true;
    // A closed file counts as finished, so HasNext never tries to read it.
    Finished = !File.isOpen();
    if (Utf16)
        Decoder.resetState();
}

bool TBlockTextReader::HasNext()
{
    // A block may give no complete line (one long line, or only carried bytes), so reading repeats
    // until a line appears or the file ends.
    while (LineIndex >= BlockLines.size() && !Finished)
        ReadNextBlock();
    return LineIndex < BlockLines.size();
}

void TBlockTextReader::Next()
{
    if (HasNext())
        FCurrentLine = std::move(BlockLines[LineIndex++]);
    else
        FCurrentLine.clear();
    // The count goes up even when no line was left.
    ++FLineNumber;
}

void TBlockTextReader::ReadNextBlock()
{
    BlockLines.clear();
    LineIndex = 0;
    const int64_t remaining = FSize - File.pos();
    // Reads min(remaining, 4 MiB): 10 MiB left gives reads of 4, 4 and 2 MiB, and only the third
    // is marked last.
    Buffer.resize(static_cast<size_t>(std::clamp<int64_t>(remaining, 0, BlockSize)));
    if (!Buffer.empty()) {
        const qint64 got = File.read(Buffer.data(), static_cast<qint64>(Buffer.size()));
        if (got < 0)
            throw std::runtime_error(FileReadErrorText(FFileName, FromQ(File.errorString())));
        Buffer.resize(static_cast<size_t>(got));
    }
    const bool last = Buffer.empty() || File.pos() >= FSize;
    std::string text = DecodeBlock(Buffer, last);
    Buffer.clear();
    // The UTF-8 byte-order mark is removed only from the start of the first non-empty decoded
    // text.
    if (FirstBlock && !text.empty()) {
        FirstBlock = false;
        if (text.compare(0, Utf8Bom.size(), Utf8Bom) == 0)
            text.erase(0, Utf8Bom.size());
    }
    AddText(text);
    if (last) {
        // On the last block an unfinished tail becomes a final line; an empty tail adds none, so a
        // file ending in a line break gets no extra empty line.
        if (!Pending.empty())
            BlockLines.push_back(std::move(Pending));
        Pending.clear();
        Finished = true;
    }
}

std::string TBlockTextReader::DecodeBlock(std::string_view bytes, bool last)
{
    if (Utf16) {
        QString text = std::move(Utf16Carry);
        Utf16Carry.clear();
        text += Decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        // A high surrogate at the edge waits for its low half.
        if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
            Utf16Carry = text.back();
            text.chop(1);
        }
        return FromQ(text);
    }

    // First complete the character cut at the previous block's edge.
    std::string text;
    if (!Utf8Carry.empty()) {
        const auto lead = static_cast<unsigned char>(Utf8Carry[0]);
        // The lead byte gives the length; only valid leads are carried, because CheckUtf8 reports
        // an incomplete tail only after one.
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const size_t carried = Utf8Carry.size();
        // Takes at most the bytes still missing; a tiny block may bring fewer, and then the
        // character is still cut.
        const size_t missing = std::min(length - carried, bytes.size());
        std::string character = std::move(Utf8Carry) + std::string(bytes.substr(0, missing));
        Utf8Carry.clear();
        const TUtf8Check check = CheckUtf8(character);
        if (check.ValidLength == character.size()) {
            text = std::move(character);
            bytes.remove_prefix(missing);
        } else if (check.IncompleteTail && !last) {
            Utf8Carry = std::move(character);  // still cut: the block was tiny
            return text;
        } else {
            // Not a character after all: those bytes were Windows-1252 text.
            text = DecodeWindows1252(std::string_view(character).substr(0, carried));
        }
    }
    const TUtf8Check check = CheckUtf8(bytes);
    if (check.ValidLength == bytes.size()) {
        text.append(bytes);
    } else if (check.IncompleteTail && !last) {
        // The valid prefix passes through unchanged and the cut tail waits for the next block; for
        // example, a block ending in E2 82 keeps those two bytes.
        text.append(bytes.substr(0, check.ValidLength));
        Utf8Carry = std::string(bytes.substr(check.ValidLength));
    } else {
        // One invalid byte sends the whole block through Windows-1252, including its valid UTF-8
        // parts.
        text += DecodeWindows1252(bytes);
    }
    return text;
}

void TBlockTextReader::AddText(std::string_view text)
{
    if (text.empty())
        return;
    size_t start = 0;
    // A CR at the end of the previous text followed by an LF at the start of this one is a single
    // break, not two.
    if (PendingCR) {
        PendingCR = false;
        if (text.front() == '\n')
            start = 1;
    }
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        Pending.append(text.substr(start, i - start));
        BlockLines.push_back(std::move(Pending));
        Pending.clear();
        // A CR that ends the text may be the first half of CR LF; the flag lets the next call skip
        // that LF.
        if (c == '\r') {
            if (i + 1 == text.size())
                PendingCR = true;
            else if (text[i + 1] == '\n')
                ++i;
        }
        start = i + 1;
    }
    Pending.append(text.substr(start));
}

void ReadFirstLines(const std::string& fileName, int count, TStringList& lines, const std::string& encodingName)
{
    TBlockTextReader reader;
    reader.Open(fileName);
    reader.SetEncodingName(encodingName);
    reader.Seek(0);
    lines.clear();
    while (static_cast<int>(lines.size()) < count && reader.HasNext()) {
        reader.Next();
        const std::string& line = reader.CurrentLine();
        size_t end = line.size();
        // Cuts trailing bytes up to 32, so a line of only blanks becomes empty.
        while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 32)
            --end;
        lines.push_back(line.substr(0, end));
    }
}

std::string ReadFirstLinesText(const std::string& fileName, int count)
{
    TStringList lines;
    ReadFirstLines(fileName, count, lines, GetFileEncodingName(fileName));
    return JoinTextLines(lines);
}
