/*
 * Tells a file's encoding: a byte order mark at its start decides when present; otherwise the
 * first four bytes are checked for the zero bytes UTF-16 puts beside ASCII characters, and
 * anything else counts as UTF-8. Without a mark the file is opened twice.
 */
#include "core/UTextEncodingDetect.h"

#include "core/UFileErrors.h"
#include "core/UTextConv.h"

#include <QFile>

#include <stdexcept>
#include <vector>

namespace {
// Up to count bytes from the start of the file.
std::vector<unsigned char> ReadFirstBytes(const std::string& fileName, qint64 count)
{
    QFile file(ToQ(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(FileOpenErrorText(fileName, FromQ(file.errorString())));
    std::vector<unsigned char> bytes(static_cast<size_t>(count));
    const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()), count);
    if (got < 0)
        throw std::runtime_error(FileReadErrorText(fileName, FromQ(file.errorString())));
    // A short file gives fewer bytes than asked; the rest of the buffer is cut off.
    bytes.resize(static_cast<size_t>(got));
    return bytes;
}
}

std::string DetectBomOfBytes(const char* data, size_t size)
{
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    if (size < 2)
        return BomEmpty;
    // UTF-8 is tested first and needs three bytes; the two UTF-16 marks need two.
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return BomUtf8;
    if (b[0] == 0xFE && b[1] == 0xFF)
        return BomUnicodeBigEndian;
    if (b[0] == 0xFF && b[1] == 0xFE)
        return BomUnicode;
    return BomEmpty;
}

std::string DetectBom(const std::string& fileName)
{
    const std::vector<unsigned char> bytes = ReadFirstBytes(fileName, 3);
    return DetectBomOfBytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string BomToEncodingName(const std::string& bomName)
{
    if (bomName == BomUnicodeBigEndian)
        return EncodingUnicodeBigEndian;
    if (bomName == BomUnicode)
        return EncodingUnicode;
    return EncodingUtf8;
}

std::string GuessUtf16Encoding(const std::string& fileName)
{
    const std::vector<unsigned char> b = ReadFirstBytes(fileName, 4);
    if (b.size() < 4)
        return EncodingUtf8;
    // Example: "AB" in UTF-16 little endian is 41 00 42 00, so bytes 1 and 3 are zero and
    // EncodingUnicode is returned; a file under four bytes counts as UTF-8.
    if (b[0] == 0 && b[2] == 0)
        return EncodingUnicodeBigEndian;
    if (b[1] == 0 && b[3] == 0)
        return EncodingUnicode;
    return EncodingUtf8;
}

std::string GetFileEncodingName(const std::string& fileName)
{
    const std::string bom = DetectBom(fileName);
    return bom != BomEmpty ? BomToEncodingName(bom) : GuessUtf16Encoding(fileName);
}
