#pragma once
// Reads rich text (RTF) into a QTextDocument.
//
// Every control word falls in one of these lists:
// - kept: the frame (\rtf \ansi \ansicpg \deff \uc \u, \'hh through the
//   document's or the font's code page), the font table (names, entries
//   that name none, and the words and groups such as {\*\falt ...} around
//   the names, as written) and the colour table, wherever it stands (text
//   read before it takes its colours; a \cfN that names no colour, the
//   automatic one or past the table's end, is kept as written); characters
//   (\b \i \strike, underline kinds, \fsN \fN \cfN \highlightN, \super \sub
//   \nosupersub \upN \dnN, \scaps \caps, \plain) as Qt's own formats, and
//   \v, language and other character words Qt has no format for as written
//   (the associated-font words \af \afs \ab \ai \alang each with the script
//   word, \loch \hich \dbch \ltrch or \rtlch, read before it in its group),
//   \ulcN (underline colour), \chcbpatN and \cbN (shading) shown and kept as
//   written; a colour table's entry 0 that gives a colour is the text's
//   colour; paragraphs (\pard, alignment, \li \ri \fi \sb \sa \sl \slmult,
//   tab stops with kind and leader, \keep) as Qt's block format, and \keepn, \outlinelevelN, \sN,
//   \lsN and the like as written, \cbpatN (shading) shown and kept as
//   written; \par \line \tab and the special characters; document and
//   section settings (\widowctrl \hyphauto \deftab, margins, paper size,
//   footnote and endnote settings, defaults for other scripts, ...) and the
//   style sheet, document information, headers,
//   footers and list definitions as they stand, to be written back before the
//   body; a list's number or bullet ({\listtext ...}, {\pntext ...}) at a
//   paragraph's start, up to its tab, as text marked as the list's,
//   and a paragraph's {\*\pn ...} numbering as it stands with the paragraph;
//   a {\*\...} group no list names (a program's own, such as AbiWord's
//   {\*\listtag0}), which other readers skip, as it stands: with the
//   document before the body, else before the text that follows it or at
//   its paragraph's end;
// - bookkeeping of the writing program, dropped: revision ids (\insrsidN
//   ...), view settings (\viewkind ...) and destinations such as
//   {\*\generator ...} and {\*\rsidtbl ...};
// - not kept, and reported: pictures, objects, fields, footnotes, tables,
//   borders, page and section breaks, binary data, bookmarks, comments and
//   the other destinations named in the lists, a \* without a destination
//   word, a font or colour table outside a group of
//   its own, and every control word the reader does not know.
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
