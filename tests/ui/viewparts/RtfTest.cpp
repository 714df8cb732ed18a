#include "ui/viewparts/RtfSemantics.h"
#include "ui/viewparts/URtfReader.h"
#include "ui/viewparts/URtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <QRandomGenerator>

#include <functional>

#include <gtest/gtest.h>

namespace {
// A letter as a word processor writes it: font and colour tables, a style
// sheet, an info group, \* groups, \'e9 and \u8364?.
const char WordProcessorDoc[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1036"
    "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green77\\blue187;}\r\n"
    "{\\stylesheet{ Normal;}{\\s1 heading 1;}}\r\n"
    "{\\info{\\author Somebody}{\\title Hidden title}}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\qc\\b\\f1\\fs32 Caf\\'e9 menu\\b0\\par\r\n"
    "\\pard\\f0\\fs22 Price: 5 \\u8364? \\i per\\i0  cup, {\\cf1 red} and \\ul under\\ulnone .\\par\r\n"
    "Tab\\tab here\\line next line \\{braces\\} \\\\ back\\par\r\n"
    "{\\*\\unknowndest skipped text}{\\pict\\pngblip 89504e47}\\strike gone\\strike0\\par\r\n"
    "}\r\n";

QString Text(const QTextDocument& doc)
{
    return doc.toPlainText();
}

// The blocks' texts, with line separators and no-break spaces as they are.
QStringList BlockTexts(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

QTextCharFormat FormatAt(const QTextDocument& doc, const QString& word)
{
    const QTextCursor found = doc.find(word);
    EXPECT_FALSE(found.isNull()) << word.toStdString();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() <= found.selectionStart() &&
                found.selectionStart() < fragment.position() + fragment.length())
                return fragment.charFormat();
        }
    return QTextCharFormat();
}
}

TEST(Rtf, ReadsAWordProcessorDocument)
{
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(ReadRtf(QByteArray(WordProcessorDoc), doc, &error)) << error.toStdString();
    const QStringList lines = BlockTexts(doc);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QString::fromUtf8("Café menu"));
    EXPECT_EQ(lines[1], QString::fromUtf8("Price: 5 € per cup, red and under."));
    EXPECT_EQ(lines[2], QString::fromUtf8("Tab\there\u2028next line {braces} \\ back"));
    EXPECT_EQ(lines[3], QString::fromUtf8("gone"));
    EXPECT_FALSE(Text(doc).contains(QStringLiteral("Hidden")));
    EXPECT_FALSE(Text(doc).contains(QStringLiteral("skipped")));
    EXPECT_FALSE(Text(doc).contains(QStringLiteral("Normal")));

    const QTextCharFormat title = FormatAt(doc, QStringLiteral("menu"));
    EXPECT_GE(title.fontWeight(), QFont::Bold);
    EXPECT_EQ(title.fontPointSize(), 16.0);
    EXPECT_EQ(title.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_TRUE(FormatAt(doc, QStringLiteral("per")).fontItalic());
    EXPECT_FALSE(FormatAt(doc, QStringLiteral("cup")).fontItalic());
    EXPECT_EQ(FormatAt(doc, QStringLiteral("red")).foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(FormatAt(doc, QStringLiteral("under")).fontUnderline());
    EXPECT_TRUE(FormatAt(doc, QStringLiteral("gone")).fontStrikeOut());
    EXPECT_EQ(FormatAt(doc, QStringLiteral("Price")).fontFamilies().toStringList().value(0), QStringLiteral("Calibri"));
    EXPECT_EQ(FormatAt(doc, QStringLiteral("Price")).fontPointSize(), 11.0);
}

TEST(Rtf, CharactersAndCodePages)
{
    const struct {
        const char* Rtf;
        const char* Text;
    } cases[] = {
        {"{\\rtf1 caf\\'e9 \\'80}", "café €"},                         // Windows-1252 by default
        {"{\\rtf1\\ansicpg1252 \\'93q\\'94}", "\u201Cq\u201D"},
        {"{\\rtf1 \\u8364?\\u-10179?\\u-8694?}", "€\U0001F60A"},       // surrogate pair
        {"{\\rtf1\\uc2 \\u233xy z}", "é z"},                           // two replacement characters
        {"{\\rtf1\\uc0 \\u233 z}", "éz"},
        {"{\\rtf1 \\u233\\'e9 z}", "é z"},                             // \'hh as replacement
        {"{\\rtf1 a{\\uc3 \\u233 xyzb}c}", "aébc"},
        {"{\\rtf1 a\\~b\\emdash c\\_d}", "a\u00A0b\u2014c\u2011d"},
        {"{\\rtf1 {\\*\\bkmkstart x}a{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}", "alink"},
        {"{\\rtf1 a\\bin3 {}}b}", "ab"},                             // \binN skips raw bytes
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        QString error;
        const QByteArray rtf(c.Rtf);
        ASSERT_TRUE(ReadRtf(rtf, doc, &error)) << c.Rtf << " " << error.toStdString();
        EXPECT_EQ(BlockTexts(doc).join(QChar(u'\n')), QString::fromUtf8(c.Text)) << c.Rtf;
    }
    // Blanks and NUL bytes after the last brace are allowed.
    QTextDocument doc;
    EXPECT_TRUE(ReadRtf(QByteArray("{\\rtf1 x}\r\n\0", 12), doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
    EXPECT_EQ(DecodeCodePage(QByteArray("\xC0\xE9"), 1251), QString::fromUtf8("Ай"));
}

TEST(Rtf, RefusesWhatIsNoRtf)
{
    for (const char* text : {"", "plain text", "{\\rtf1 unclosed", "{\\rtf1 x}}", "{\\rtf1 x} more", "{\\rtf1 \\'4"}) {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("old"));
        EXPECT_FALSE(ReadRtf(QByteArray(text), doc)) << text;
        EXPECT_TRUE(doc.isEmpty()) << text;
    }
}

TEST(Rtf, WriterOutputRoundTripsStably)
{
    QTextDocument source;
    ASSERT_TRUE(ReadRtf(QByteArray(WordProcessorDoc), source));
    const QByteArray first = WriteRtf(source);
    EXPECT_TRUE(first.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(first.contains("Caf\\u233?"));
    EXPECT_TRUE(first.contains("\\u8364?"));
    EXPECT_TRUE(first.contains("\\{braces\\} \\\\ back"));
    EXPECT_TRUE(first.contains("\\tab "));
    EXPECT_TRUE(first.contains("\\line "));
    EXPECT_TRUE(first.contains("\\qc"));
    EXPECT_TRUE(first.contains("\\red255\\green0\\blue0;"));
    for (char ch : first)
        EXPECT_LT(static_cast<unsigned char>(ch), 0x80);

    QTextDocument reread;
    ASSERT_TRUE(ReadRtf(first, reread));
    EXPECT_EQ(reread.toPlainText(), source.toPlainText());
    EXPECT_EQ(WriteRtf(reread), first);

    // A document built in the editor.
    QTextDocument built;
    QTextCursor cursor(&built);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    cursor.insertText(QStringLiteral("Bold "), bold);
    QTextCharFormat colored;
    colored.setForeground(QColor(0, 128, 0));
    colored.setFontFamilies(QStringList{QStringLiteral("Serif {x}")});
    cursor.insertText(QString::fromUtf8("grün ✓ \U0001F600"), colored);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("right"));
    cursor.insertBlock(QTextBlockFormat());
    const QByteArray written = WriteRtf(built);
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(written, back));
    EXPECT_EQ(back.toPlainText(), built.toPlainText());
    EXPECT_EQ(back.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(FormatAt(back, QStringLiteral("grün")).foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(FormatAt(back, QStringLiteral("grün")).fontFamilies().toStringList().value(0), QStringLiteral("Serif {x}"));
    EXPECT_GE(FormatAt(back, QStringLiteral("Bold")).fontWeight(), QFont::Bold);
    EXPECT_EQ(WriteRtf(back), written);

    // An empty document.
    QTextDocument empty;
    QTextDocument emptyBack;
    ASSERT_TRUE(ReadRtf(WriteRtf(empty), emptyBack));
    EXPECT_TRUE(emptyBack.toPlainText().isEmpty());
    EXPECT_EQ(WriteRtf(emptyBack), WriteRtf(empty));
}

namespace {
// Reads rtf, writes it and reads that: the same document, character by
// character, and the same document-wide part; writing it again gives the
// same bytes. whole: rtf must be read with nothing dropped, and the
// document-wide part comes back as it was (else a refused text has nothing
// to keep).
void ExpectRoundTrip(const QByteArray& rtf, QTextDocument& first, QByteArray& written, bool whole)
{
    QString error;
    QStringList dropped;
    const bool read = ReadRtf(rtf, first, &error, &dropped);
    if (!whole && !read)
        return;
    ASSERT_TRUE(read) << error.toStdString();
    if (whole) {
        EXPECT_TRUE(dropped.isEmpty()) << dropped.join(QStringLiteral("; ")).toStdString();
    }
    written = WriteRtf(first);
    QTextDocument second;
    QStringList droppedAgain;
    ASSERT_TRUE(ReadRtf(written, second, &error, &droppedAgain))
        << rtf.toStdString() << " -> " << written.toStdString() << ": " << error.toStdString();
    EXPECT_EQ(SemanticsText(second), SemanticsText(first)) << rtf.toStdString() << "\n -> " << written.toStdString();
    if (whole) {
        // (A text without a font table, say, gets one from the writer.)
        EXPECT_TRUE(droppedAgain.isEmpty()) << written.toStdString();
        EXPECT_EQ(DescribeTables(second).toStdString(), DescribeTables(first).toStdString()) << written.toStdString();
    }
    EXPECT_EQ(WriteRtf(second).toStdString(), written.toStdString()) << rtf.toStdString();
}

void ExpectRoundTrip(const QByteArray& rtf)
{
    QTextDocument first;
    QByteArray written;
    ExpectRoundTrip(rtf, first, written, false);
}

// Reads rtf whole (nothing dropped) and round-trips it.
void ExpectKeptWhole(const QByteArray& rtf, QTextDocument& first, QByteArray& written)
{
    ExpectRoundTrip(rtf, first, written, true);
}

// A random document from the pieces the reader understands.
QByteArray RandomRtf(QRandomGenerator& random)
{
    static const char* const Pieces[] = {
        "a", "Z", " ", "?", ";", "\\\\", "\\{", "\\}", "\\tab ", "\\line ", "\\par\r\n", "\\~", "\\_",
        "\\emdash ", "\\b ", "\\b0 ", "\\i ", "\\ul ", "\\ulnone ", "\\strike ", "\\plain ", "\\qc ",
        "\\qr ", "\\pard ", "\\f0 ", "\\f1 ", "\\f2 ", "\\fs1 ", "\\fs40 ", "\\cf1 ", "\\cf2 ",
        "\\highlight1 ", "\\uc0 ", "\\uc2 ", "\\li360 ", "\\ri-20 ", "\\fi-360 ", "\\sb100 ", "\\sa0 ",
        "\\sl276\\slmult1 ", "\\sl-300 ", "\\sl240 ", "\\tqr\\tldot\\tx4000 ", "\\tx720 ", "\\tb100 ", "\\keep ",
        "\\keepn ", "\\keepn0 ", "\\outlinelevel1 ", "\\s2 ", "\\super ", "\\sub ", "\\nosupersub ", "\\up6 ",
        "\\dn4 ", "\\up0 ", "\\scaps ", "\\caps ", "\\caps0 ", "\\v ", "\\v0 ", "\\uldb ", "\\ulwave ", "\\uld ",
        "\\ulw ", "\\lang1033 ", "\\-", "{\\listtext \\bullet\\tab }", "\\widowctrl ", "\\deftab360 ",
        "{\\pntext 1.\\tab }", "{\\*\\pn\\pnlvlblt{\\pntxtb x}}", "{\\footer f\\par}",
        "\\ulc1 ", "\\chcbpat2 ", "\\cb1 ", "\\cbpat2 ", "\\cf0 ", "{\\*\\listtag0}", "{\\*\\rdf x}",
        "\\aenddoc ", "\\f7 ", "\\cf9 ",
    };
    QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl");
    for (int f = 0; f < 3; ++f) {
        rtf += "{\\f" + QByteArray::number(f) + "\\fnil ";
        const int length = random.bounded(4);
        for (int i = 0; i < length; ++i) {
            switch (random.bounded(4)) {
            case 0: rtf += "\\u" + QByteArray::number(random.bounded(-32768, 32768)) + "?"; break;
            case 1: rtf += "\\'" + QByteArray::number(random.bounded(256), 16).rightJustified(2, '0'); break;
            case 2: rtf += "\\tab "; break;
            default: rtf += "F"; break;
            }
        }
        rtf += ";}";
    }
    // Entry 0 the automatic colour, or black as some programs write it.
    rtf += random.bounded(2) ? "}{\\colortbl ;" : "}{\\colortbl\\red0\\green0\\blue0;";
    rtf += "\\red1\\green2\\blue3;\\red200\\green0\\blue9;}";
    int depth = 0;
    const int count = random.bounded(40);
    for (int i = 0; i < count; ++i) {
        switch (random.bounded(6)) {
        case 0: rtf += "{"; ++depth; break;
        case 1:
            if (depth > 0) {
                rtf += "}";
                --depth;
            }
            break;
        case 2: rtf += "\\u" + QByteArray::number(random.bounded(-32768, 32768)) + "?"; break;
        case 3: rtf += "\\'" + QByteArray::number(random.bounded(256), 16).rightJustified(2, '0'); break;
        default: rtf += Pieces[random.bounded(int(std::size(Pieces)))]; break;
        }
    }
    rtf += QByteArray(depth, '}') + "}";
    return rtf;
}
}

// Reading what the writer wrote gives back the same document: non-ASCII font
// names (written as \uN?) and control characters (written as \'hh) included.
TEST(Rtf, ReadingWhatTheWriterWroteGivesTheSameDocument)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f0\\fnil Caf\\u233?;}{\\f1 Gr\\'fc\\u8364?n\\tab x;}}\\f0 a\\f1 b}", doc));
    EXPECT_EQ(FormatAt(doc, QStringLiteral("a")).fontFamilies().toStringList().value(0), QString::fromUtf8("Café"));
    EXPECT_EQ(FormatAt(doc, QStringLiteral("b")).fontFamilies().toStringList().value(0), QString::fromUtf8("Grü€n\tx"));

    const char* const documents[] = {
        "{\\rtf1{\\fonttbl{\\f0\\fnil Caf\\u233?;}}\\f0 x}",
        "{\\rtf1{\\fonttbl{\\f0 \\u-10179?\\u-8694? Emoji;}}\\f0 x}",
        "{\\rtf1{\\fonttbl{\\f0 Ctrl\\'01;}}\\f0 x}",
        "{\\rtf1 a\\'01b\\'1fc\\'00d\\'7fe}",
        "{\\rtf1 a\\'0db\\'0ac\\'09d}",
        "{\\rtf1 \\u8233?x\\u8232?y\\u-564?z}",
        WordProcessorDoc,
    };
    for (const char* rtf : documents) {
        SCOPED_TRACE(rtf);
        ExpectRoundTrip(QByteArray(rtf));
    }
    QTextDocument control;
    ASSERT_TRUE(ReadRtf("{\\rtf1 a\\'01b}", control));
    EXPECT_EQ(control.toPlainText(), QString::fromUtf8("a\x01" "b"));
    EXPECT_TRUE(WriteRtf(control).contains("a\\'01b"));

    // Random documents of the pieces the reader understands.
    QRandomGenerator random(20261214);
    for (int i = 0; i < 400 && !testing::Test::HasFailure(); ++i)
        ExpectRoundTrip(RandomRtf(random));
}

// The reader names what a document holds that it does not keep.
TEST(Rtf, ReportsWhatTheDocumentLoses)
{
    QTextDocument doc;
    QStringList dropped;
    ASSERT_TRUE(ReadRtf(QByteArray(WordProcessorDoc), doc, nullptr, &dropped));
    EXPECT_EQ(dropped, QStringList{"a picture"});
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\*\\generator X}{\\*\\rsidtbl \\rsid1}\\sa200\\lang9 text}", doc, nullptr, &dropped));
    EXPECT_TRUE(dropped.isEmpty()) << dropped.join(',').toStdString();
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial{\\*\\panose 0}{\\*\\falt Helv};}}\\b x}", doc, nullptr, &dropped));
    EXPECT_TRUE(dropped.isEmpty()) << dropped.join(',').toStdString();
    ASSERT_TRUE(ReadRtf("{\\rtf1 {\\pict{\\*\\blipuid 1}\\bin1 x}}", doc, nullptr, &dropped));
    EXPECT_EQ(dropped, QStringList{"a picture"});
    EXPECT_FALSE(ReadRtf("{\\rtf1 {\\pict", doc, nullptr, &dropped));
    EXPECT_TRUE(dropped.isEmpty());
}

// Each formatting word alone: read into what the view shows, written back
// with its meaning.
TEST(Rtf, KeepsEachParagraphAndCharacterProperty)
{
    using TBlockCheck = std::function<bool(const QTextBlockFormat&)>;
    using TCharCheck = std::function<bool(const QTextCharFormat&)>;
    const struct {
        const char* Rtf;      // the words before the text "x"
        const char* Written;  // in the document written back
        TBlockCheck Block;
        TCharCheck Char;
        QByteArrayList NotWritten = {};
    } cases[] = {
        {"\\li720", "\\li720", [](auto& f) { return f.leftMargin() == 48; }, nullptr},
        {"\\lin360", "\\li360", [](auto& f) { return f.leftMargin() == 24; }, nullptr},
        {"\\ri1440", "\\ri1440", [](auto& f) { return f.rightMargin() == 96; }, nullptr},
        {"\\li720\\fi-360", "\\li720\\fi-360", [](auto& f) { return f.textIndent() == -24; }, nullptr},
        {"\\sb240", "\\sb240", [](auto& f) { return f.topMargin() == 16; }, nullptr},
        {"\\sa180", "\\sa180", [](auto& f) { return f.bottomMargin() == 12; }, nullptr},
        {"\\sl276\\slmult1", "\\sl276\\slmult1",
         [](auto& f) { return f.lineHeightType() == QTextBlockFormat::ProportionalHeight && f.lineHeight() == 115; },
         nullptr},
        {"\\sl300", "\\sl300\\slmult0",
         [](auto& f) { return f.lineHeightType() == QTextBlockFormat::MinimumHeight && f.lineHeight() == 20; },
         nullptr},
        {"\\sl-300", "\\sl-300\\slmult0",
         [](auto& f) { return f.lineHeightType() == QTextBlockFormat::FixedHeight && f.lineHeight() == 20; }, nullptr},
        {"\\qj", "\\qj", [](auto& f) { return (f.alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignJustify; },
         nullptr},
        {"\\tqr\\tldot\\tx4320\\tx720", "\\tqr\\tldot\\tx4320\\tx720",
         [](auto& f) {
             return f.tabPositions().size() == 2 && f.tabPositions()[0].type == QTextOption::RightTab &&
                    f.tabPositions()[0].position == 288 && f.tabPositions()[1].position == 48;
         },
         nullptr},
        {"\\tqc\\tx100\\tqdec\\tlhyph\\tx200\\tb300", "\\tqc\\tx100\\tqdec\\tlhyph\\tx200\\tb300",
         [](auto& f) { return f.tabPositions().size() == 2 && f.tabPositions()[1].type == QTextOption::DelimiterTab; },
         nullptr},
        {"\\keep", "\\keep", [](auto& f) { return f.nonBreakableLines(); }, nullptr},
        {"\\keepn", "\\keepn", nullptr, nullptr},
        {"\\outlinelevel2", "\\outlinelevel2", nullptr, nullptr},
        {"\\widctlpar", "\\widctlpar", nullptr, nullptr},
        {"\\super", "\\super", nullptr,
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {"\\sub", "\\sub", nullptr, [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        {"\\super\\nosupersub", " x", nullptr,
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignNormal; }, {"\\super"}},
        {"\\up6", "\\up6", nullptr, [](auto& f) { return f.baselineOffset() > 0; }},
        {"\\dn4", "\\dn4", nullptr, [](auto& f) { return f.baselineOffset() < 0; }},
        {"\\scaps", "\\scaps", nullptr, [](auto& f) { return f.fontCapitalization() == QFont::SmallCaps; }},
        {"\\caps", "\\caps", nullptr, [](auto& f) { return f.fontCapitalization() == QFont::AllUppercase; }},
        {"\\v", "\\v", nullptr, [](auto& f) { return f.underlineStyle() == QTextCharFormat::DotLine; }},
        {"\\v\\ul", "\\ul\\v", nullptr, [](auto& f) { return f.underlineStyle() == QTextCharFormat::SingleUnderline; }},
        {"\\lang1031\\noproof", "\\lang1031\\noproof", nullptr, nullptr},
        {"\\uldb", "\\uldb", nullptr, [](auto& f) { return f.underlineStyle() == QTextCharFormat::SingleUnderline; }},
        {"\\ulwave", "\\ulwave", nullptr, [](auto& f) { return f.underlineStyle() == QTextCharFormat::WaveUnderline; }},
        {"\\uld", "\\uld", nullptr, [](auto& f) { return f.underlineStyle() == QTextCharFormat::DotLine; }},
        {"\\uldash", "\\uldash", nullptr, [](auto& f) { return f.underlineStyle() == QTextCharFormat::DashUnderline; }},
        {"\\ulw", "\\ulw", nullptr, [](auto& f) { return f.fontUnderline(); }},
        // Of words that undo each other only the last counts.
        {"\\ltrch\\rtlch", "\\rtlch ", nullptr, nullptr, {"ltrch"}},
        {"\\rtlpar\\ltrpar", "\\ltrpar", nullptr, nullptr, {"rtlpar"}},
        {"\\nowidctlpar\\widctlpar", "\\widctlpar", nullptr, nullptr, {"nowidctlpar"}},
        // Associated-font words stay after the script word they followed,
        // which says whose font, size or language they set; the script and
        // direction in force come last.
        {"\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0", "\\fcs0\\rtlch\\af0\\ltrch ", nullptr, nullptr, {"fcs1"}},
        {"\\loch\\af1\\hich\\af2\\dbch\\af3", "\\dbch\\af3\\hich\\af2\\loch\\af1\\dbch ", nullptr, nullptr},
        {"\\dbch\\af3\\loch\\f0", "\\dbch\\af3\\loch ", nullptr, nullptr},
        {"\\loch\\af1\\loch\\af2", "\\loch\\af2\\loch ", nullptr, nullptr, {"af1"}},
        // LibreOffice's: the right-to-left font, size and bold, the others'
        // font, the double-byte font.
        {"\\rtlch\\af7\\afs28\\ab \\ltrch\\hich\\af3\\loch\\dbch\\af7",
         "\\dbch\\af7\\hich\\af3\\rtlch\\ab\\af7\\afs28\\dbch\\ltrch ", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rtf);
        QTextDocument doc;
        QByteArray written;
        ExpectKeptWhole(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard ") + c.Rtf + " x\\par}", doc, written);
        EXPECT_TRUE(written.contains(c.Written)) << written.toStdString();
        for (const QByteArray& word : c.NotWritten)
            EXPECT_FALSE(written.contains(word)) << word.toStdString() << " in " << written.toStdString();
        if (c.Block) {
            EXPECT_TRUE(c.Block(doc.begin().blockFormat()));
        }
        if (c.Char) {
            EXPECT_TRUE(c.Char(FormatAt(doc, QStringLiteral("x"))));
        }
    }
    // A group, like \plain, starts with no script chosen: LibreOffice takes
    // \af7 there for the font of most scripts.
    QTextDocument grouped;
    QByteArray groupedWritten;
    ExpectKeptWhole("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\dbch{\\af7 x}\\par}", grouped, groupedWritten);
    EXPECT_TRUE(groupedWritten.contains("\\af7\\dbch x")) << groupedWritten.toStdString();
    // Hidden text only shows a dotted line.
    QTextDocument hidden;
    ASSERT_TRUE(ReadRtf("{\\rtf1 \\v x}", hidden));
    EXPECT_FALSE(WriteRtf(hidden).contains("\\ul"));
    // Switched off again, a word leaves no trace.
    for (const char* off : {"\\v\\v0", "\\keepn\\keepn0", "\\super\\super0", "\\uldb\\ulnone", "\\scaps\\scaps0"}) {
        QTextDocument on;
        QTextDocument plain;
        ASSERT_TRUE(ReadRtf(QByteArray("{\\rtf1 ") + off + " x}", on));
        ASSERT_TRUE(ReadRtf("{\\rtf1 x}", plain));
        EXPECT_EQ(SemanticsText(on), SemanticsText(plain)) << off;
    }
}

// Document-wide settings, the style sheet's names, headers and footers and
// list definitions are written back as they stand; a list's bullet or number
// stays text in its group.
TEST(Rtf, KeepsTheDocumentsOwnSettings)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f1\\froman\\fcharset0 Times;}{\\f5\\fswiss Helvetica;}}"
        "{\\colortbl\\red0\\green0\\blue0;\\red9\\green8\\blue7;;}"
        "{\\stylesheet{\\s0 Normal;}{\\s2\\sb240\\f5 heading 2;}}{\\info{\\title Notes}{\\author Me}}"
        "{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}}}"
        "{\\footer\\pard\\qc\\f5\\chpgn\\par}"
        "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134\\deftab709\\widowctrl\\hyphauto"
        "\\sectd\\sbknone\\linex0"
        "\\pard\\s2\\sb240 Title\\par"
        "\\pard\\ls1\\ilvl0\\li360\\fi-360{\\listtext\\f5 \\u8226?\\tab}Item\\par}";
    QTextDocument doc;
    QByteArray written;
    ExpectKeptWhole(rtf, doc, written);
    for (const char* kept : {"{\\stylesheet{\\s0 Normal;}{\\s2\\sb240\\f5 heading 2;}}", "{\\info{\\title Notes}",
                             "{\\*\\listtable{\\list", "{\\footer\\pard\\qc\\f5\\chpgn\\par}", "\\paperw11906",
                             "\\margb1134\\deftab709\\widowctrl\\hyphauto\\sectd\\sbknone\\linex0", "\\deff1",
                             "{\\f1\\froman\\fcharset0 Times;}{\\f5\\fswiss Helvetica;}",
                             "{\\colortbl\\red0\\green0\\blue0;\\red9\\green8\\blue7;;}", "\\s2", "\\ilvl0\\ls1",
                             "{\\listtext\\plain\\f5"})
        EXPECT_TRUE(written.contains(kept)) << kept << "\n" << written.toStdString();
    EXPECT_EQ(BlockTexts(doc), (QStringList{"Title", QString::fromUtf8("•\tItem"), QString()}));
    // Default tab stops as the document sets them, else every half inch.
    EXPECT_DOUBLE_EQ(doc.defaultTextOption().tabStopDistance(), 709 / TwipsPerPixel);
    QTextDocument plain;
    ASSERT_TRUE(ReadRtf("{\\rtf1 a\\tab b}", plain));
    EXPECT_DOUBLE_EQ(plain.defaultTextOption().tabStopDistance(), 720 / TwipsPerPixel);

    // The kept groups' characters stay in the document's code page.
    QTextDocument cyrillic;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\ansi\\ansicpg1251{\\info{\\title \\'c0\\'e9}}\\'c0}", cyrillic));
    EXPECT_EQ(cyrillic.toPlainText(), QString::fromUtf8("А"));
    EXPECT_TRUE(WriteRtf(cyrillic).startsWith("{\\rtf1\\ansi\\ansicpg1251")) << WriteRtf(cyrillic).toStdString();
}

// A document read into one that held another keeps nothing of it: neither the
// parts written back as they stood nor the tab width, whether the second
// reading succeeds or fails.
TEST(Rtf, ReadingIntoAUsedDocumentKeepsNothingOfTheOneBefore)
{
    for (const QByteArray& next : {QByteArray("{\\rtf1 y}"), QByteArray("{\\rtf1 y")}) {
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf("{\\rtf1{\\stylesheet{\\s1 heading;}}\\deftab360 x}", doc));
        const qreal narrow = doc.defaultTextOption().tabStopDistance();
        ReadRtf(next, doc);
        EXPECT_GT(doc.defaultTextOption().tabStopDistance(), narrow) << next.toStdString();
        EXPECT_FALSE(WriteRtf(doc).contains("stylesheet")) << next.toStdString();
    }
}

// Bookkeeping of the writing program is dropped silently; anything else the
// reader does not keep, known or not, is named.
TEST(Rtf, SortsEveryControlWord)
{
    const struct {
        const char* Rtf;
        QStringList Dropped;
    } cases[] = {
        {"{\\rtf1{\\*\\generator W}\\viewkind4\\nouicompat\\pard\\insrsid5\\charrsid6 x\\par}", {}},
        {"{\\rtf1 a\\blink b}", {"unknown control words (\\blink)"}},
        // Every word the note leaves out of what it names is counted.
        {"{\\rtf1 \\fBx\\fR y\\fI z\\fP\\fBdate\\fQ}",
         {"unknown control words (\\fBx, \\fR, \\fI, \\fP, \\fBdate, \\fQ)"}},
        {"{\\rtf1 \\wa\\wb\\wc\\wd\\we\\wf\\wg\\wh\\wi\\wj\\wk\\wl\\wa x}",
         {"unknown control words (\\wa, \\wb, \\wc, \\wd, \\we, \\wf, \\wg, \\wh, \\wi, \\wj and 2 more)"}},
        // Document-wide defaults of word processors (LibreOffice, AbiWord):
        // kept as written.
        {"{\\rtf1\\adeflang1025\\sftnnar\\saftnnrlc\\aenddoc\\aftnrstcont\\aftnnrlc\\revprop3\\notabind x}", {}},
        {"{\\rtf1 a\\|b}", {"unknown control words (\\|)"}},
        {"{\\rtf1 page \\chpgn}", {"a field"}},
        {"{\\rtf1 a\\column b}", {"page or section breaks"}},
        // Found by fuzzing: each lost text silently before.
        {"{\\rtf1 a{\\* hidden text}b}", {"a \\* group without a destination word"}},
        {"{\\rtf1 a{\\*{\\b hidden}}b}", {"a \\* group without a destination word"}},
        {"{\\rtf1\\fonttbl hello world}", {"a font table outside a group of its own"}},
        {"{\\rtf1 {\\b hello \\colortbl world;}}", {"a colour table outside a group of its own"}},
        {"{\\rtf1 x{\\b y\\stylesheet{\\s1 z;}}}", {"a style sheet"}},
        // A word processor's settings that start like a table row's words.
        {"{\\rtf1\\trackmoves0\\trackformatting1 x}", {}},
        {"{\\rtf1\\trfoo x}", {"unknown control words (\\trfoo)"}},
        {"{\\rtf1\\trowd\\trgaph108\\clbrdrb\\cellx1000 a\\cell\\row}", {"a table"}},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        QStringList dropped;
        ASSERT_TRUE(ReadRtf(QByteArray(c.Rtf), doc, nullptr, &dropped)) << c.Rtf;
        EXPECT_EQ(dropped, c.Dropped) << c.Rtf;
    }
}

// Font names the writer used to change: a semicolon (\u59?) and a line break
// inside the name.
TEST(Rtf, KeepsFontNamesAsTheyAre)
{
    for (const char* rtf : {"{\\rtf1{\\fonttbl{\\f0 a\\u59?b;}}\\f0 x}", "{\\rtf1{\\fonttbl{\\f0 a\\'0ab;}}\\f0 x}",
                            "{\\rtf1{\\fonttbl{\\f0 a\\line b;}}\\f0 x}", "{\\rtf1{\\fonttbl{\\f0 a\\'0d\\par b;}}\\f0 x}"}) {
        SCOPED_TRACE(rtf);
        QTextDocument doc;
        QByteArray written;
        ExpectKeptWhole(QByteArray(rtf), doc, written);
        const QString name = FormatAt(doc, QStringLiteral("x")).fontFamilies().toStringList().value(0);
        EXPECT_EQ(name.size(), 3) << name.toStdString();
        EXPECT_EQ(name.front(), QLatin1Char('a'));
        EXPECT_EQ(name.back(), QLatin1Char('b'));
    }
}

// A font name in a double-byte code page: its \\'hh bytes make characters
// two at a time, in order with the \\uN? characters between them.
TEST(Rtf, ReadsDoubleByteFontNames)
{
    const struct {
        const char* Rtf;
        const char* Name;
    } cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\\f0 x}",
         "\uFF2D\uFF33 \u660E\u671D"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\u65?\\'82\\'72;}}\\f0 x}", "\uFF2DA\uFF33"},
        {"{\\rtf1\\ansicpg932{\\fonttbl{\\f0 \\'96\\'be\\'92\\'a9}}\\f0 x}", "\u660E\u671D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rtf);
        QTextDocument doc;
        QByteArray written;
        ExpectKeptWhole(QByteArray(c.Rtf), doc, written);
        EXPECT_EQ(FormatAt(doc, QStringLiteral("x")).fontFamilies().toStringList().value(0), QString::fromUtf8(c.Name));
    }
}

// A list as a word processor writes it for every reader: the bullet as text in
// {\pntext}, the numbering in {\*\pn} with the paragraph.
TEST(Rtf, KeepsAWordProcessorsList)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
        "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720\\sa200\\sl276"
        "\\slmult1\\f0\\fs22\\lang9 First\\par\r\n{\\pntext\\f1\\'B7\\tab}Second\\par\r\n"
        "\\pard\\sa200\\sl276\\slmult1 Plain\\par\r\n}\r\n";
    QTextDocument doc;
    QByteArray written;
    ExpectKeptWhole(rtf, doc, written);
    EXPECT_EQ(BlockTexts(doc), (QStringList{QString::fromUtf8("·\tFirst"), QString::fromUtf8("·\tSecond"),
                                            QStringLiteral("Plain"), QString()}));
    EXPECT_TRUE(written.contains("{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}")) << written.toStdString();
    EXPECT_TRUE(written.contains("{\\pntext\\plain\\f1")) << written.toStdString();
    EXPECT_TRUE(written.contains("\\deflang1033")) << written.toStdString();
    EXPECT_FALSE(doc.begin().next().next().blockFormat().property(RtfProperty::ParagraphWords).toString().contains(
        QStringLiteral("pn")));
    // With a list of the list table too, the group stands before \ls, as
    // word processors write it: LibreOffice takes the last of the two, and
    // showed AbiWord's numbered lists with bullets when \ls came first.
    QTextDocument both;
    ExpectKeptWhole("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}\\ls19\\ilvl0 "
                    "{\\listtext 1.\\tab}x\\par}",
                    both, written);
    EXPECT_TRUE(written.contains("\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}\\ilvl0\\ls19")) << written.toStdString();
}

// Colours as word processors set them: an underline's colour, character and
// paragraph shading shown and written back in their own words, and a colour
// table whose entry 0 is black (RTF::Writer's) giving black text, not the
// automatic colour.
TEST(Rtf, KeepsColoursAsTheDocumentSetsThem)
{
    using TCheck = std::function<bool(const QTextDocument&)>;
    const auto charAt = [](const QTextDocument& doc) { return FormatAt(doc, QStringLiteral("x")); };
    const struct {
        const char* Table;  // the colour table's entries
        const char* Body;
        const char* Written;
        TCheck Check;
        const char* NotWritten = nullptr;
    } cases[] = {
        {";\\red201\\green33\\blue30;", "\\ul\\ulc1 x", "\\ul\\ulc1",
         [&](auto& d) { return charAt(d).underlineColor() == QColor(201, 33, 30); }},
        {";\\red255\\green255\\blue0;", "\\chcbpat1 x", "\\chcbpat1",
         [&](auto& d) { return charAt(d).background().color() == QColor(255, 255, 0); }, "\\highlight"},
        {";\\red255\\green255\\blue0;", "\\cb1 x", "\\cb1",
         [&](auto& d) { return charAt(d).background().color() == QColor(255, 255, 0); }, "\\highlight"},
        {";\\red255\\green255\\blue0;\\red0\\green0\\blue255;", "\\cb1\\highlight2 x", "\\highlight2",
         [&](auto& d) { return charAt(d).background().color() == QColor(0, 0, 255); }},
        {";\\red221\\green221\\blue221;", "\\pard\\cbpat1 x", "\\cbpat1",
         [](auto& d) { return d.begin().blockFormat().background().color() == QColor(221, 221, 221); }},
        {";", "\\brsp20 x", "\\brsp20", nullptr},
        {"\\red0\\green0\\blue0;\\red255\\green0\\blue0;", "x {\\cf1 y}", "\\cf0",
         [&](auto& d) { return charAt(d).foreground().style() != Qt::NoBrush && charAt(d).foreground().color() == Qt::black; }},
        {";\\red255\\green0\\blue0;", "x {\\cf1 y}", "\\cf1",
         [&](auto& d) { return charAt(d).foreground().style() == Qt::NoBrush; }, "\\cf0"},
    };
    // A letter as Perl's RTF::Writer writes it: colour 0 black, no \cf.
    QTextDocument letter;
    QByteArray letterWritten;
    ExpectKeptWhole(RtfFixture("rtfwriter-letter.rtf"), letter, letterWritten);
    for (const char* word : {"Dear", "books", "lovely"}) {
        const QTextCharFormat format = FormatAt(letter, QString::fromLatin1(word));
        EXPECT_TRUE(format.foreground().style() != Qt::NoBrush && format.foreground().color() == Qt::black) << word;
    }
    EXPECT_EQ(FormatAt(letter, QStringLiteral("red")).foreground().color(), QColor(255, 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        QTextDocument doc;
        QByteArray written;
        ExpectKeptWhole(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl") + c.Table + "}" + c.Body + "\\par}", doc,
                        written);
        EXPECT_TRUE(written.contains(c.Written)) << written.toStdString();
        if (c.NotWritten) {
            EXPECT_FALSE(written.contains(c.NotWritten)) << written.toStdString();
        }
        if (c.Check) {
            EXPECT_TRUE(c.Check(doc));
        }
    }
}

// Groups of programs the reader does not know ({\*\...}, which their
// readers skip) are kept as they stand: before the body with the document,
// in the body before the text that follows them or at the paragraph's end.
TEST(Rtf, KeepsIgnorableGroupsWhereTheyStand)
{
    const QByteArray rtf =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\kerning0\\revprop3{\\*\\rdf}{\\info{\\title T}}"
        "\\pard\\plain{\\f0{\\*\\listtag0}Buy }{\\f0\\b{\\*\\listtag0}bread}{\\f0{\\*\\listtag0}\\par}"
        "{\\*\\abilist\\abilistid1{\\abiliststyle Bullet List}}a{\\*\\foo z}b\\par}";
    QTextDocument doc;
    QByteArray written;
    ExpectKeptWhole(rtf, doc, written);
    EXPECT_EQ(BlockTexts(doc), (QStringList{"Buy bread", "ab", QString()}));
    EXPECT_EQ(written.count("{\\*\\listtag0}"), 3) << written.toStdString();
    for (const char* kept : {"{\\*\\rdf}", "{\\*\\listtag0}\\plain\\f0\\fs24 Buy", "bread{\\*\\listtag0}\\par",
                             "{\\*\\abilist\\abilistid1{\\abiliststyle Bullet List}}\\plain\\f0\\fs24 a",
                             "a{\\*\\foo z}\\plain\\f0\\fs24 b"})
        EXPECT_TRUE(written.contains(kept)) << kept << "\n" << written.toStdString();
    EXPECT_LT(written.indexOf("{\\*\\rdf}"), written.indexOf("\\pard")) << written.toStdString();
}

// Found by fuzzing: tab stops and indents as large as an int holds (the
// layout's arithmetic overflowed), control characters in a Shift-JIS font
// (changed on every save), \ansicpg0 (written back as 1252) and a font the
// table lacks (written back as a new font).
TEST(Rtf, FuzzedDocumentsReadAndWriteBackAsTheyAre)
{
    QTextDocument far;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\fi-360\\tx99999999999 x\\par}", far));
    ASSERT_EQ(far.begin().blockFormat().tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(far.begin().blockFormat().tabPositions()[0].position, (2147483647.0 + 360) / TwipsPerPixel);
    QTextDocument wide;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\li2147483647\\fi1\\tx5 x\\par}", wide));
    EXPECT_TRUE(wide.begin().blockFormat().tabPositions().isEmpty());

    QTextDocument sjis;
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f1\\fcharset128 M;}}\\f1 a\\'1ab\\'1cc\\'7fd}", sjis));
    EXPECT_EQ(sjis.begin().text(), QString::fromUtf8("a\x1a" "b\x1c" "c\x7f" "d"));

    // (Without a font table the writer adds one.)
    ExpectRoundTrip("{\\rtf1\\fi-360\\tx99999999999 x\\par}");
    ExpectRoundTrip("{\\rtf1\\li2147483647\\fi1\\tx5 x\\par}");
    for (const char* rtf : {"{\\rtf1{\\fonttbl{\\f1\\fcharset128 M;}}\\f1 a\\'1ab\\'1cc\\'7fd}",
                            "{\\rtf1\\ansi\\ansicpg0{\\fonttbl{\\f0 Arial;}}x}",
                            "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f5 x\\f0 y}"}) {
        SCOPED_TRACE(rtf);
        QTextDocument doc;
        QByteArray written;
        ExpectKeptWhole(QByteArray(rtf), doc, written);
        EXPECT_FALSE(written.contains('\x7f')) << written.toStdString();
    }
    QTextDocument zero;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\ansi\\ansicpg0 x}", zero));
    EXPECT_TRUE(WriteRtf(zero).startsWith("{\\rtf1\\ansi\\ansicpg0")) << WriteRtf(zero).toStdString();
    QTextDocument missing;
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f5 x}", missing));
    EXPECT_TRUE(WriteRtf(missing).contains("\\plain\\f5\\fs24 x")) << WriteRtf(missing).toStdString();
    EXPECT_FALSE(WriteRtf(missing).contains("{\\f1")) << WriteRtf(missing).toStdString();
}

// A superscript is written in a group of its own, whatever ended it where it
// was read: word processors that hold a superscript's text until its group
// closes lose the rest of the paragraph when \plain ends it instead.
TEST(Rtf, WritesASuperscriptInAGroupOfItsOwn)
{
    for (const char* body : {"Area in m{\\super 2} is given.\\par Next\\par",
                             "Area in m\\super 2\\plain  is given.\\par Next\\par",
                             "Area in m\\super 2\\nosupersub  is given.\\par Next\\par"}) {
        SCOPED_TRACE(body);
        QTextDocument doc;
        QByteArray written;
        ExpectKeptWhole(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 ") + body + "}", doc, written);
        EXPECT_TRUE(written.contains("m{\\plain\\f0\\fs24\\super 2}\\plain\\f0\\fs24  is given.\\par"))
            << written.toStdString();
        EXPECT_EQ(BlockTexts(doc), (QStringList{"Area in m2 is given.", "Next", QString()}));
    }
}

// The font table as written: groups of a font's entry ({\*\falt ...} after
// its name as LibreOffice writes it, {\*\panose ...} before it as others do)
// and an entry that names no font, to which \af and \f may still refer.
TEST(Rtf, KeepsTheFontTableAsWritten)
{
    const auto fontTable = [](const QByteArray& rtf) {
        const qsizetype start = rtf.indexOf("{\\fonttbl");
        return rtf.mid(start, rtf.indexOf("}}", start) + 2 - start).toStdString();
    };
    // LibreOffice 7.4's, from a DOCX: Liberation Serif{\*\falt Times New
    // Roman} and the unnamed {\f9\fnil\fprq2\fcharset0 ;} that \af9 names.
    const QByteArray libreOffice = RtfFixture("libreoffice-survey-docx.rtf");
    ASSERT_TRUE(libreOffice.contains("{\\f9\\fnil\\fprq2\\fcharset0 ;}"));
    QTextDocument doc;
    QByteArray written;
    ExpectKeptWhole(libreOffice, doc, written);
    EXPECT_EQ(fontTable(written), fontTable(libreOffice));
    EXPECT_TRUE(written.contains("\\af9")) << written.toStdString();

    const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 02020603050405020304}Times New Roman;}"
                           "{\\f1\\fmodern\\fprq1 Liberation Mono{\\*\\falt Courier New};}"
                           "{\\f12\\fnil\\fprq2\\fcharset0 ;}}\\f0 a \\f1 b \\f12\\af12 c\\par}";
    QTextDocument own;
    ExpectKeptWhole(rtf, own, written);
    EXPECT_EQ(fontTable(written), fontTable(rtf));
    EXPECT_EQ(FormatAt(own, QStringLiteral("b")).fontFamilies().toStringList().value(0), QStringLiteral("Liberation Mono"));
    // Text in the unnamed font is shown in the document's font and stays in
    // its entry.
    EXPECT_TRUE(FormatAt(own, QStringLiteral("c")).fontFamilies().toStringList().isEmpty());
    EXPECT_TRUE(written.contains("\\plain\\f12\\fs24\\af12 c")) << written.toStdString();
}

// A colour reference as written: text read before the colour table takes its
// colour from the table (which holds for the whole document), and a \cf that
// names no colour (past the table's end, or the automatic colour) shows none
// and is written back as it stood. Saving what was saved gives the same
// bytes.
TEST(Rtf, KeepsColourReferencesAsWritten)
{
    const auto colourAt = [](const QTextDocument& doc, const char* word) {
        const QTextCharFormat format = FormatAt(doc, QString::fromLatin1(word));
        return format.foreground().style() == Qt::NoBrush ? QString() : format.foreground().color().name();
    };
    const struct {
        const char* Rtf;
        std::vector<std::pair<const char*, const char*>> Colours;  // word, colour ("" none)
        QByteArrayList Written;
    } cases[] = {
        {"{\\colortbl;\\red255\\green0\\blue0;}a {\\cf7 b} {\\cf1 c}",
         {{"a", ""}, {"b", ""}, {"c", "#ff0000"}},
         {"\\plain\\f0\\fs24\\cf7 b", "\\cf1 c"}},
        {"a {\\cf1 b}{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}c {\\cf5 d}",
         {{"a", "#000000"}, {"b", "#ff0000"}, {"c", "#000000"}, {"d", ""}},
         {"\\cf0 a", "\\cf1 b", "\\cf0 c", "\\cf5 d"}},
        {"a {\\cf1 b}{\\colortbl;\\red255\\green0\\blue0;}c", {{"a", ""}, {"b", "#ff0000"}, {"c", ""}}, {"\\cf1 b"}},
        // The automatic colour named (LibreOffice's \cf0) is written back:
        // without it LibreOffice makes the text of a paragraph whose style
        // names a colour black.
        {"{\\colortbl;\\red255\\green0\\blue0;}\\cf0 a {\\cf1 b} {\\plain c}", {{"a", ""}, {"b", "#ff0000"}, {"c", ""}},
         {"\\plain\\f0\\fs24\\cf0 a", "\\cf1 b", "\\plain\\f0\\fs24 c"}},
        // Without a colour table.
        {"a {\\cf3 b}", {{"a", ""}, {"b", ""}}, {"\\plain\\f0\\fs24 a", "\\cf3 b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rtf);
        QTextDocument doc;
        QByteArray written;
        ExpectKeptWhole(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}") + c.Rtf + "\\par}", doc, written);
        for (const auto& [word, colour] : c.Colours)
            EXPECT_EQ(colourAt(doc, word), QString::fromLatin1(colour)) << word;
        for (const QByteArray& kept : c.Written)
            EXPECT_TRUE(written.contains(kept)) << kept.toStdString() << "\n" << written.toStdString();
    }

    // A colour the text adds goes past a number kept as written, which so
    // still names no colour.
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\cf7 b}\\par}", doc));
    QTextCursor cursor(&doc);
    QTextCharFormat green;
    green.setForeground(QColor(0, 128, 0));
    cursor.insertText(QStringLiteral("g "), green);
    const QByteArray written = WriteRtf(doc);
    EXPECT_TRUE(written.contains("{\\colortbl;\\red255\\green0\\blue0;;;;;;;\\red0\\green128\\blue0;}"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("\\cf8 g")) << written.toStdString();
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(written, back));
    EXPECT_EQ(colourAt(back, "b"), QString());
    EXPECT_EQ(colourAt(back, "g"), QStringLiteral("#008000"));
}
