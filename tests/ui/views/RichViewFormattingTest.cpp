#include "ui/viewparts/RtfSemantics.h"
#include "ui/views/ViewTestSupport.h"

#include "ui/viewparts/URtfReader.h"
#include "ui/viewparts/UTabLeaders.h"
#include "ui/views/USimpleRichDBViewForm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {
// Reads the document, failing the test when the reader loses anything.
void ReadWhole(const QByteArray& rtf, QTextDocument& doc)
{
    QString error;
    QStringList dropped;
    ASSERT_TRUE(ReadRtf(rtf, doc, &error, &dropped)) << error.toStdString();
    EXPECT_TRUE(dropped.isEmpty()) << dropped.join(QStringLiteral("; ")).toStdString();
}

// The x where text stands in the first line of its block.
qreal XOf(QTextDocument& doc, const QString& text)
{
    doc.documentLayout()->documentSize();  // lays the document out
    const QTextBlock block = doc.find(text).block();
    EXPECT_TRUE(block.isValid()) << text.toStdString();
    if (!block.isValid() || block.layout()->lineCount() == 0)
        return -1;
    return block.layout()->position().x() + block.layout()->lineAt(0).cursorToX(int(block.text().indexOf(text)));
}
}

// Documents as real converters and word processors write them (manual pages
// and READMEs through pandoc, LaTeX through latex2rtf, text and source
// through enscript; letters, minutes, lists and READMEs saved by LibreOffice
// 7.4 and AbiWord 3.0, release notes through docbook2rtf, a letter through
// Perl's RTF::Writer (whose colour 0 is black), with their
// footnote and language defaults, tab leaders, underline colours, shading
// and AbiWord's {\*\listtag0} groups):
// one character typed in the Rich view and saved, every other character
// keeps its character and paragraph format, and the document-wide part stays.
TEST(RichView, AOneCharacterEditOfAConverterDocumentKeepsEverythingElse)
{
    for (const char* name : {"pandoc-readme.rtf", "pandoc-manpage.rtf", "latex2rtf-notes.rtf", "enscript-readme.rtf",
                             "enscript-highlighted.rtf", "libreoffice-letter.rtf", "libreoffice-minutes.rtf",
                             "libreoffice-formatting.rtf",
                             "libreoffice-readme.rtf", "abiword-letter.rtf", "abiword-list.rtf",
                             "abiword-readme.rtf", "docbook-notes.rtf", "rtfwriter-letter.rtf"}) {
        SCOPED_TRACE(name);
        const QByteArray rtf = RtfFixture(name);
        ASSERT_FALSE(rtf.isEmpty());
        QTextDocument before;
        ReadWhole(rtf, before);

        TLinkedCursor data(ftBlob, {rtf});
        TSimpleRichDBViewForm rich;
        rich.SetDataLink(&data.Link);
        ASSERT_TRUE(rich.IsEditable());
        EXPECT_TRUE(rich.NoteText().isEmpty()) << rich.NoteText().toStdString();
        const int at = before.characterCount() / 2;
        QTextCursor cursor = rich.RichMemo()->textCursor();
        cursor.setPosition(at);
        rich.RichMemo()->setTextCursor(cursor);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(rich.RichMemo(), &press);
        ASSERT_TRUE(rich.IsModified());
        rich.PostIfModified();

        QTextDocument after;
        ReadWhole(data.Cursor.GetValue(1), after);
        std::vector<QString> was = Semantics(before);
        std::vector<QString> now = Semantics(after);
        ASSERT_EQ(now.size(), was.size() + 1);
        EXPECT_TRUE(now[static_cast<size_t>(at)].startsWith(QStringLiteral("U+0078"))) << now[at].toStdString();
        now.erase(now.begin() + at);
        for (size_t i = 0; i < was.size(); ++i)
            if (now[i] != was[i]) {
                ADD_FAILURE() << "position " << i << "\nbefore: " << was[i].toStdString()
                              << "\nafter:  " << now[i].toStdString();
                break;
            }
        EXPECT_EQ(DescribeTables(after).toStdString(), DescribeTables(before).toStdString());
    }
}

// A character typed in the view takes the format of the text around it:
// at the document's start the first characters' format, not the editor's
// default font; after a list's bullet and tab the paragraph's own text,
// written outside the bullet's group (where word processors would drop it).
TEST(RichView, TypedTextTakesTheFormatAroundIt)
{
    const struct {
        const char* Rtf;
        int At;
        const char* Written;
        const char* NotWritten;
    } cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 abc}", 0, "\\plain\\f0\\fs40 Zabc", "\\f1"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 abc\\par def}", 0, "\\plain\\f0\\fs40 Zabc", "\\f1"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40\\par def}", 0, "\\plain\\f0\\fs40 Z\\par", "\\f1"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\ls1{\\listtext\\f0 \\u8226?\\tab}Item\\par}", 2,
         "\\u8226?\\tab }\\plain\\f0\\fs24 Z", "Z}"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard{\\pntext\\f0 1.\\tab}x\\par}", 3,
         "{\\pntext\\plain\\f0\\fs24 1.\\tab }\\plain\\f0\\fs24 Z", "Z}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rtf);
        TLinkedCursor data(ftBlob, {QByteArray(c.Rtf)});
        TSimpleRichDBViewForm rich;
        rich.SetDataLink(&data.Link);
        ASSERT_TRUE(rich.IsEditable());
        QTextCursor cursor = rich.RichMemo()->textCursor();
        cursor.setPosition(c.At);
        rich.RichMemo()->setTextCursor(cursor);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z"));
        QApplication::sendEvent(rich.RichMemo(), &press);
        ASSERT_TRUE(rich.IsModified());
        rich.PostIfModified();
        const QByteArray written = data.Cursor.GetValue(1);
        EXPECT_TRUE(written.contains(c.Written)) << written.toStdString();
        EXPECT_FALSE(written.contains(c.NotWritten)) << written.toStdString();
        QTextDocument after;
        ReadWhole(written, after);
        EXPECT_EQ(after.begin().text().at(c.At), QLatin1Char('Z'));
    }
}

// What such documents hold beyond formatting keeps them read-only, the note
// naming it: a link (a field) and a table; troff source that enscript wrote
// with its backslashes unescaped, which reads as control words nobody knows.
TEST(RichView, ConverterDocumentsWithWhatItDoesNotKeepAreReadOnly)
{
    const struct {
        const char* Name;
        QStringList Named;
    } cases[] = {
        {"pandoc-link-and-table.rtf", {QStringLiteral("a field"), QStringLiteral("a table")}},
        {"enscript-troff-source.rtf", {QStringLiteral("\\fBsuccessfully"), QStringLiteral("\\fR")}},
    };
    TSimpleRichDBViewForm rich;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray rtf = RtfFixture(c.Name);
        TLinkedCursor data(ftBlob, {rtf});
        rich.SetDataLink(&data.Link);
        EXPECT_FALSE(rich.IsEditable());
        EXPECT_TRUE(rich.RichMemo()->isReadOnly());
        for (const QString& named : c.Named)
            EXPECT_TRUE(rich.NoteText().contains(named)) << rich.NoteText().toStdString();
    }
}

// The view lays out what it keeps: indents, tab stops and spacing move the
// text.
TEST(RichView, ShowsIndentsAndSpacing)
{
    TLinkedCursor data(ftBlob, {RtfFixture("pandoc-readme.rtf")});
    TSimpleRichDBViewForm rich;
    rich.resize(600, 400);
    rich.SetDataLink(&data.Link);
    QTextDocument& doc = *rich.RichMemo()->document();
    const qreal plain = XOf(doc, QStringLiteral("Small tools"));
    EXPECT_NEAR(XOf(doc, QStringLiteral("A quoted remark")) - plain, 720 / TwipsPerPixel, 0.5);
    EXPECT_NEAR(XOf(doc, QStringLiteral("Its definition")) - plain, 360 / TwipsPerPixel, 0.5);
    EXPECT_DOUBLE_EQ(rich.RichMemo()->tabStopDistance(), 720 / TwipsPerPixel);
    // A hanging bullet: the text after the tab stands at the indent.
    EXPECT_NEAR(XOf(doc, QStringLiteral("Works on Linux")) - plain, 360 / TwipsPerPixel, 0.5);
    // Space after: the next paragraph starts that far below the heading's
    // last line.
    const QTextBlock heading = doc.find(QStringLiteral("Building")).block();
    const qreal headingEnd = heading.layout()->position().y() + heading.layout()->boundingRect().height();
    EXPECT_NEAR(heading.next().layout()->position().y() - headingEnd, 180 / TwipsPerPixel, 0.5);
}

// An empty value typed into after a document writes nothing of the document
// shown before (its style sheet, headers, settings).
TEST(RichView, AnEmptyValueKeepsNothingOfTheDocumentBefore)
{
    TLinkedCursor first(ftBlob, {QByteArray("{\\rtf1{\\stylesheet{\\s1 heading;}}\\paperw9000\\deftab360\\s1 x}")});
    TLinkedCursor empty(ftBlob, {QByteArray()});
    TSimpleRichDBViewForm rich;
    rich.SetDataLink(&first.Link);
    ASSERT_TRUE(rich.IsEditable());
    const qreal narrow = rich.RichMemo()->document()->defaultTextOption().tabStopDistance();
    rich.SetDataLink(&empty.Link);
    EXPECT_GT(rich.RichMemo()->document()->defaultTextOption().tabStopDistance(), narrow);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    QApplication::sendEvent(rich.RichMemo(), &press);
    rich.PostIfModified();
    const QByteArray written = empty.Cursor.GetValue(1);
    EXPECT_TRUE(written.contains(" y")) << written.toStdString();
    EXPECT_FALSE(written.contains("stylesheet")) << written.toStdString();
    EXPECT_FALSE(written.contains("paperw")) << written.toStdString();
}

// Tab leaders are drawn: LibreOffice's "Rent ........ £40.00" shows its dots
// in the space the tab leaves, where the same line without a leader is blank.
TEST(RichView, DrawsTabLeaders)
{
    const QByteArray dotted = RtfFixture("libreoffice-letter.rtf");
    ASSERT_TRUE(dotted.contains("\\tldot\\tqr\\tx6803"));
    QByteArray blank = dotted;
    blank.replace("\\tldot", "");
    int inked[2] = {0, 0};
    int index = 0;
    for (const QByteArray& rtf : {dotted, blank}) {
        TLinkedCursor data(ftBlob, {rtf});
        TSimpleRichDBViewForm rich;
        rich.resize(700, 400);
        rich.SetDataLink(&data.Link);
        rich.show();
        QApplication::processEvents();
        QTextDocument& doc = *rich.RichMemo()->document();
        doc.documentLayout()->documentSize();
        const QTextBlock rent = doc.find(QStringLiteral("Rent")).block();
        const QList<TTabLeaderSpan> spans = TabLeadersOf(rent);
        if (index == 0) {
            ASSERT_EQ(spans.size(), 1);
            EXPECT_EQ(spans[0].Kind, TTabLeader::Dots);
            EXPECT_GT(spans[0].Right - spans[0].Left, 100);
        } else {
            EXPECT_TRUE(spans.isEmpty());
        }
        // The tab's space on screen, between the word and the amount.
        const QTextLine line = rent.layout()->lineAt(0);
        const qreal left = rent.layout()->position().x() + line.cursorToX(int(rent.text().indexOf(u'\t'))) + 8;
        const qreal right = rent.layout()->position().x() + line.cursorToX(int(rent.text().indexOf(u'\t')) + 1) - 8;
        const QRect area = QRectF(left, rent.layout()->position().y() + line.y(), right - left, line.height())
                               .toAlignedRect()
                               .translated(-rich.RichMemo()->horizontalScrollBar()->value(),
                                           -rich.RichMemo()->verticalScrollBar()->value());
        const QImage shown = rich.RichMemo()->viewport()->grab().toImage();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.rect().contains(x, y) && qGray(shown.pixel(x, y)) < 128)
                    ++inked[index];
        ++index;
    }
    EXPECT_GT(inked[0], 20) << inked[0];
    EXPECT_EQ(inked[1], 0);
}
