/*
 * Lays out one hex-dump row as fixed character columns: the offset, the hex bytes with an extra
 * gap after the eighth, then the ASCII column. The column functions give the positions that
 * HexRowText writes into and that a view can use to map clicks and draw highlights. BytesToHexText
 * is a plain space-separated dump for copying.
 */
#include "ui/viewparts/UHexLayout.h"

#include <algorithm>

namespace {
const char HexDigits[] = "0123456789ABCDEF";
}

qint64 HexRowCount(qint64 size)
{
    // Rounds up: 16 bytes need 1 row, 17 need 2, and 0 need 0.
    return (size + HexBytesPerRow - 1) / HexBytesPerRow;
}

int HexOffsetDigits(qint64 size)
{
    int digits = 8;
    // Grows while the size still has bits above the digits counted, so size 0x100000000 gives 9
    // digits.
    while (digits < 16 && (size >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

int HexColumnOfByte(int offsetDigits, int byteInRow)
{
    // With 8 offset digits, byte 0 starts at column 10 and byte 8 at 8 + 2 + 24 + 1 = 35.
    return offsetDigits + 2 + byteInRow * 3 + (byteInRow >= 8 ? 1 : 0);
}

int AsciiColumnOfByte(int offsetDigits, int byteInRow)
{
    // The ASCII column begins one blank after where a 17th byte's hex would start: with 8 digits
    // that is 59 + 1 = 60 for byte 0.
    return HexColumnOfByte(offsetDigits, HexBytesPerRow) + 1 + byteInRow;
}

QString HexRowText(const QByteArray& data, qint64 row)
{
    const qint64 start = row * HexBytesPerRow;
    return HexRowText(data.mid(start, HexBytesPerRow), start, HexOffsetDigits(data.size()));
}

QString HexRowText(const QByteArray& rowBytes, qint64 start, int digits)
{
    // Starts as all blanks, as long as a full row (76 characters with 8 digits), so unwritten
    // columns stay blank.
    QString text(AsciiColumnOfByte(digits, HexBytesPerRow), QLatin1Char(' '));
    for (int i = 0; i < digits; ++i)
        text[digits - 1 - i] = QLatin1Char(HexDigits[(start >> (4 * i)) & 0xF]);
    const int inRow = static_cast<int>(std::min<qint64>(HexBytesPerRow, rowBytes.size()));
    for (int i = 0; i < inRow; ++i) {
        const auto byte = static_cast<unsigned char>(rowBytes[i]);
        const int column = HexColumnOfByte(digits, i);
        text[column] = QLatin1Char(HexDigits[byte >> 4]);
        text[column + 1] = QLatin1Char(HexDigits[byte & 0xF]);
        text[AsciiColumnOfByte(digits, i)] = QLatin1Char(byte >= 0x20 && byte < 0x7F ? char(byte) : '.');
    }
    // A last, shorter row ends after its own ASCII characters.
    if (inRow > 0 && inRow < HexBytesPerRow)
        text.truncate(AsciiColumnOfByte(digits, inRow));
    return text;
}

QString BytesToHexText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (i > 0)
            text.append(QLatin1Char(' '));
        text.append(QLatin1Char(HexDigits[byte >> 4]));
        text.append(QLatin1Char(HexDigits[byte & 0xF]));
    }
    return text;
}
