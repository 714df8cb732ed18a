#pragma once
// Writes a QTextDocument as rich text (RTF): a font table and a colour table
// of what the text uses, one \pard paragraph per block with its alignment,
// and per run of equal format \plain followed by font, size, bold, italic,
// underline, strike-out and colour. Characters outside ASCII are written as
// \uN? (N the signed 16-bit UTF-16 unit), also in font names, and control
// characters as \'hh. Reading the output with ReadRtf gives the same
// document back, and writing that again gives the same bytes.
#include <QByteArray>

class QTextDocument;

QByteArray WriteRtf(const QTextDocument& document);
