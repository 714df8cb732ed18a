#pragma once
// What the RTF reader keeps beside Qt's own text formats, for the writer to
// write back: formatting Qt has no property for is held as RTF control words
// in user properties of the block and character formats, and the document's
// tables and settings in a TRtfTables on the document.
//
// Lengths: the reader lays out twips (1/20 point) as TwipsPerPixel to a
// pixel (96 pixels to the inch); the writer turns pixels back into twips.
#include <QByteArray>
#include <QColor>
#include <QMetaType>
#include <QString>
#include <QTextFormat>

#include <map>
#include <vector>

namespace RtfProperty {
// Block: paragraph words kept as written ("\keepn\outlinelevel0\s3"),
// sorted, after the paragraph's {\*\pn ...} group when it has one.
constexpr int ParagraphWords = QTextFormat::UserProperty + 1;
// Block: the tab stops with their kind and leader ("\tqr\tldot\tx4000\tx720").
constexpr int TabStops = QTextFormat::UserProperty + 2;
// Character: character words kept as written ("\lang1033\v"), sorted, the
// associated-font words after their script word ("\rtlch\af7\afs24"), and
// the script and direction words in force last ("\loch\ltrch").
constexpr int CharacterWords = QTextFormat::UserProperty + 3;
// Character: the underline word ("uldb", "ulwave", ...) when underlined
// otherwise than with \ul; empty for hidden text, which shows a dotted line.
constexpr int Underline = QTextFormat::UserProperty + 4;
// Character: raised (positive, \up) or lowered (negative, \dn) by this many
// half points.
constexpr int Raise = QTextFormat::UserProperty + 5;
// Character: the font's number in the document's font table.
constexpr int FontIndex = QTextFormat::UserProperty + 6;
// Character: a list's number or bullet, with the word of its group
// ("listtext" or "pntext").
constexpr int ListText = QTextFormat::UserProperty + 7;
// Character: ignorable groups ({\*\listtag0}) of a program the reader does
// not know, as written, that stood before the run's text.
constexpr int Groups = QTextFormat::UserProperty + 8;
// Block: such groups that stood after the paragraph's text, before its \par.
constexpr int EndGroups = QTextFormat::UserProperty + 9;
// Character: the background shown comes from a kept word (\chcbpatN, \cbN),
// not from \highlight, so no \highlight is written for it.
constexpr int BackgroundKept = QTextFormat::UserProperty + 10;
// Character: the N of a \cfN that names no colour (the automatic one, or a
// number past the colour table's end), written back as it stands: the text
// shows no colour of its own.
constexpr int ColorReference = QTextFormat::UserProperty + 11;
// Character, only while a document is read: the \cf of text read before
// the colour table, for the reader to colour it once the table is read.
constexpr int ColorBeforeTable = QTextFormat::UserProperty + 12;
}

constexpr double TwipsPerPixel = 15.0;

// A font of the font table: its name (empty for an entry that names none)
// and the words and groups before it ("\froman\fcharset0\fprq2"), and the
// groups after it ("{\*\falt Courier New}"), as written.
struct TRtfFont {
    QString Name;
    QByteArray Words;
    QByteArray AfterName;
};

// The document-wide part of a document as read.
struct TRtfTables {
    std::map<int, TRtfFont> Fonts;
    // From entry 0; an invalid colour is the automatic one.
    std::vector<QColor> Colors;
    int DefaultFont = 0;
    // \ansicpg, which the kept groups' \'hh characters are in.
    int CodePage = 1252;
    // Document and section settings and the groups kept as they stand
    // (style sheet, document information, headers and footers, list
    // definitions), written back before the body.
    QByteArray Preamble;
};
Q_DECLARE_METATYPE(TRtfTables)

// The tables kept with document (none when it was not read from RTF).
class QTextDocument;
TRtfTables RtfTablesOf(const QTextDocument& document);
void SetRtfTables(QTextDocument& document, const TRtfTables& tables);
