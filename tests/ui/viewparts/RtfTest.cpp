#include "ui/viewparts/URtfReader.h"
#include "ui/viewparts/URtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <QRandomGenerator>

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
// The document as the view shows and keeps it: per block its alignment, per
// run of equal format its text, font (the document's default font where the
// run names none), size, styles and colours.
QString Describe(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        out += QStringLiteral("[block %1]").arg(int(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            out += QStringLiteral("<%1|%2|%3%4%5%6|%7|%8>")
                       .arg(format.fontFamilies().toStringList().value(0, doc.defaultFont().family()))
                       .arg(format.fontPointSize())
                       .arg(format.fontWeight() >= QFont::DemiBold)
                       .arg(format.fontItalic())
                       .arg(format.fontUnderline())
                       .arg(format.fontStrikeOut())
                       .arg(format.foreground().style() == Qt::NoBrush ? QString() : format.foreground().color().name())
                       .arg(format.background().style() == Qt::NoBrush ? QString() : format.background().color().name());
            for (const QChar ch : it.fragment().text())
                out += ch.unicode() < 0x20 || ch.unicode() > 0x7E ? QStringLiteral("\\x%1;").arg(ch.unicode(), 0, 16)
                                                                  : QString(ch);
        }
    }
    return out;
}

// Reads rtf, writes it, reads that: the two documents must be equal, and
// writing the second gives the same bytes as writing the first.
void ExpectRoundTrip(const QByteArray& rtf)
{
    QTextDocument first;
    QString error;
    if (!ReadRtf(rtf, first, &error))
        return;  // a refused text has nothing to keep
    const QByteArray written = WriteRtf(first);
    QTextDocument second;
    ASSERT_TRUE(ReadRtf(written, second, &error)) << rtf.toStdString() << " -> " << written.toStdString() << ": "
                                                  << error.toStdString();
    EXPECT_EQ(Describe(second).toStdString(), Describe(first).toStdString())
        << rtf.toStdString() << "\n -> " << written.toStdString();
    EXPECT_EQ(WriteRtf(second), written) << rtf.toStdString();
}

// A random document from the pieces the reader understands.
QByteArray RandomRtf(QRandomGenerator& random)
{
    static const char* const Pieces[] = {
        "a", "Z", " ", "?", ";", "\\\\", "\\{", "\\}", "\\tab ", "\\line ", "\\par\r\n", "\\~", "\\_",
        "\\emdash ", "\\b ", "\\b0 ", "\\i ", "\\ul ", "\\ulnone ", "\\strike ", "\\plain ", "\\qc ",
        "\\qr ", "\\pard ", "\\f0 ", "\\f1 ", "\\f2 ", "\\fs1 ", "\\fs40 ", "\\cf1 ", "\\cf2 ",
        "\\highlight1 ", "\\uc0 ", "\\uc2 ",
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
    rtf += "}{\\colortbl ;\\red1\\green2\\blue3;\\red200\\green0\\blue9;}";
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
    EXPECT_EQ(dropped, (QStringList{"\\unknowndest content", "a picture"}));
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\*\\generator X}{\\*\\rsidtbl \\rsid1}\\sa200\\lang9 text}", doc, nullptr, &dropped));
    EXPECT_TRUE(dropped.isEmpty()) << dropped.join(',').toStdString();
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial{\\*\\panose 0}{\\*\\falt Helv};}}\\b x}", doc, nullptr, &dropped));
    EXPECT_TRUE(dropped.isEmpty()) << dropped.join(',').toStdString();
    ASSERT_TRUE(ReadRtf("{\\rtf1 {\\pict{\\*\\blipuid 1}\\bin1 x}}", doc, nullptr, &dropped));
    EXPECT_EQ(dropped, QStringList{"a picture"});
    EXPECT_FALSE(ReadRtf("{\\rtf1 {\\pict", doc, nullptr, &dropped));
    EXPECT_TRUE(dropped.isEmpty());
}
