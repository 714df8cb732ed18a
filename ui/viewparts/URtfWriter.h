#pragma once
// Writes a QTextDocument as rich text (RTF): the code page, the font and
// colour tables as read (URtfFormat.h) with what the text adds after them,
// the document's settings and kept groups, then one \pard paragraph per block with its
// alignment, indents, spacing, line spacing, tab stops and kept words, and
// per run of equal format \plain followed by font, size, bold, italic,
// underline kind, strike-out, colours, super- and subscript, raising,
// capitals and kept words (a superscript run in a group of its own); a
// list's number in its {\listtext} group (URtfListMarker.h).
// Characters outside ASCII are written as \uN? (N the signed 16-bit UTF-16
// unit), also in font names (where the semicolon and line breaks are too),
// and control characters (DEL too) as \'hh; ignorable groups kept with the
// text or paragraph end they stood before. Reading the output with ReadRtf gives the
// same document back, and writing that again gives the same bytes.
#include <QByteArray>

class QTextDocument;

QByteArray WriteRtf(const QTextDocument& document);
