#pragma once
// The text of one row of a hex view: the offset as eight hexadecimal digits
// (more when the value is larger), two blanks, 16 bytes as two hexadecimal
// digits each followed by a blank, one more blank after the eighth, and the
// bytes as ASCII ('.' for anything outside 0x20-0x7E).
#include <QByteArray>
#include <QString>

inline constexpr int HexBytesPerRow = 16;

// Rows needed for size bytes (0 for an empty value).
qint64 HexRowCount(qint64 size);
// Digits of the offset column for a value of this size (8 at least).
int HexOffsetDigits(qint64 size);
QString HexRowText(const QByteArray& data, qint64 row);
// The same for the bytes of one row (16 at most) that start at rowStart of a
// value whose offsets have offsetDigits digits.
QString HexRowText(const QByteArray& rowBytes, qint64 rowStart, int offsetDigits);
// Column (in characters) where the hex of byte i of a row starts, and where
// its ASCII character is.
int HexColumnOfByte(int offsetDigits, int byteInRow);
int AsciiColumnOfByte(int offsetDigits, int byteInRow);
// The bytes as "xx xx xx" (blank between bytes).
QString BytesToHexText(const QByteArray& bytes);
