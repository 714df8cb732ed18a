#pragma once
// Reads rich text (RTF) into a QTextDocument.
//
// Understood: groups and control words, the font table (\fonttbl, \fN,
// \deffN) and the colour table (\colortbl, \cfN, \highlightN, \cbN),
// \b \i \ul \ulnone \strike (with 0 to switch off), \fsN (half points),
// \plain, \pard, \par, \line, \tab, \ql \qc \qr \qj, the special characters
// (\~ \_ \emdash \endash \bullet, quotes), \'hh decoded through the
// document's code page (\ansicpg, Windows-1252 when absent), \uN with \ucN
// replacement characters, \binN, and the escapes \\ \{ \}. Groups starting
// with \* and the destinations that hold no body text (style sheet, info,
// pictures, headers, field instructions, ...) are skipped. Other unknown
// control words are ignored.
//
// A text that does not begin with "{\rtf", closes more groups than it
// opens, or ends inside a group is refused.
#include <QByteArray>
#include <QString>

class QTextDocument;

// Replaces the document's content; false (document emptied, the reason in
// error) when the text is refused.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document, QString* error = nullptr);
// Decodes bytes of a Windows code page (1252 built in; others through the
// converters available, Latin-1 when there is none).
QString DecodeCodePage(const QByteArray& bytes, int codePage);
