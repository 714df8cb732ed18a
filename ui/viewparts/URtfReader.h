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
// What the document loses in the reading is reported: skipped destinations
// (but those that only hold the writing program's bookkeeping, such as
// \*\generator), tables (shown as cells ending in a tab, a paragraph per
// row), page and section breaks
// and binary data; formatting words that are not understood (spacing,
// indents) are not reported.
//
// A text that does not begin with "{\rtf", closes more groups than it
// opens, or ends inside a group is refused.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTextDocument;

// Reads a text in steps, so that a caller can keep the event loop running
// between them. The document must outlive the reader and is touched only by
// Step.
class TRtfReader {
public:
    TRtfReader(const QByteArray& rtf, QTextDocument& document);
    ~TRtfReader();
    // Reads on over about maxBytes of the text; true once the whole text is
    // read or refused (Failed; the document is then empty).
    bool Step(qsizetype maxBytes);
    bool IsDone() const;
    bool Failed() const;
    QString Error() const;
    // What the document loses (see ReadRtf); complete once IsDone.
    QStringList Dropped() const;
    // The bytes read so far.
    qsizetype Position() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

// Replaces the document's content; false (document emptied, the reason in
// error) when the text is refused. dropped receives, once each and in the
// order met, what the document holds that the reading does not keep ("a
// table", "a picture", ...); empty when the document was read whole.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document, QString* error = nullptr,
             QStringList* dropped = nullptr);
// Decodes bytes of a Windows code page (1252 built in; others through the
// converters available, Latin-1 when there is none).
QString DecodeCodePage(const QByteArray& bytes, int codePage);
