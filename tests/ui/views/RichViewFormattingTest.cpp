#include "ui/viewparts/RtfSemantics.h"
#include "ui/views/ViewTestSupport.h"

#include "ui/viewparts/URtfListMarker.h"
#include "ui/viewparts/URtfReader.h"
#include "ui/viewparts/URtfWriter.h"
#include "ui/viewparts/UTabLeaders.h"
#include "ui/views/USimpleRichDBViewForm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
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

// after is before with one character more, at key: every other character
// keeps its character and paragraph format, and the document-wide part stays.
void ExpectOneCharacterMore(const QTextDocument& before, const QTextDocument& after, size_t key)
{
    const std::vector<QString> was = Semantics(before);
    std::vector<QString> now = Semantics(after);
    ASSERT_EQ(now.size(), was.size() + 1);
    now.erase(now.begin() + static_cast<std::ptrdiff_t>(key));
    for (size_t i = 0; i < was.size(); ++i)
        if (now[i] != was[i]) {
            ADD_FAILURE() << "position " << i << "\nbefore: " << was[i].toStdString()
                          << "\nafter:  " << now[i].toStdString();
            break;
        }
    EXPECT_EQ(DescribeTables(after).toStdString(), DescribeTables(before).toStdString());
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
                             "abiword-readme.rtf", "docbook-notes.rtf", "rtfwriter-letter.rtf",
                             "libreoffice-survey.rtf", "libreoffice-survey-docx.rtf", "libreoffice-steps.rtf",
                             "pandoc-survey.rtf", "abiword-survey.rtf"}) {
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
        ExpectOneCharacterMore(before, after, static_cast<size_t>(at));
        EXPECT_TRUE(Semantics(after)[static_cast<size_t>(at)].startsWith(QStringLiteral("U+0078")));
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
        // Before the number, or right after a bullet in a symbol font: after
        // the number or bullet, in the paragraph's font.
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard{\\pntext\\f0 1.\\tab}x\\par}", 0,
         "{\\pntext\\plain\\f0\\fs24 1.\\tab }\\plain\\f0\\fs24 Zx", "Z1."},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\pard{\\pntext\\f1\\'B7\\tab}\\f0 x\\par}", 1,
         "\\tab }\\plain\\f0\\fs24 Zx", "\\f1\\fs24 Z"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\pard{\\pntext\\f1\\'B7\\tab}\\f0\\par}", 2,
         "\\tab }\\plain\\f0\\fs24 Z\\par", "\\f1\\fs24 Z"},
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
        EXPECT_TRUE(after.begin().text().contains(QStringLiteral("\tZ")) || after.begin().text().at(c.At) == u'Z')
            << after.begin().text().toStdString();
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

namespace {
// Where the user types in a paragraph.
enum class TTypedAt {
    CtrlHome,     // Ctrl+Home: the document's start, before a list's number
    Home,         // Home in the paragraph: before its list number
    AfterBullet,  // a click right after the list's bullet, before its tab
    End,          // the paragraph's end
};

// Places the view's cursor in the paragraph holding text as the user would.
void PlaceCursor(QTextEdit& memo, const QString& text, TTypedAt at)
{
    const QTextBlock block = memo.document()->find(text).block();
    ASSERT_TRUE(block.isValid()) << text.toStdString();
    QTextCursor cursor(block);
    switch (at) {
    case TTypedAt::CtrlHome:
    case TTypedAt::Home: {
        cursor.setPosition(block.position() + block.length() / 2);
        memo.setTextCursor(cursor);
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, at == TTypedAt::Home ? Qt::NoModifier : Qt::ControlModifier);
        QApplication::sendEvent(&memo, &home);
        return;
    }
    case TTypedAt::AfterBullet: cursor.setPosition(block.position() + 1); break;
    case TTypedAt::End: cursor.setPosition(block.position() + block.length() - 1); break;
    }
    memo.setTextCursor(cursor);
}

// A document's lines as LibreOffice's text export writes them: a list's
// number or bullet, then a space for its tab.
std::string LinesAsLibreOfficeWritesThem(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int marker = ListMarkerEnd(block) - block.position();
        lines << (marker > 0 ? block.text().left(marker).trimmed() + QLatin1Char(' ') + block.text().mid(marker)
                             : block.text());
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n')).toStdString();
}

// What LibreOffice 7.4 gave for a document (tests/ui/viewparts/rtf/
// libreoffice-read/): its text export, without the indent of list lines.
std::string LibreOfficeLines(const QString& name)
{
    QFile file(QStringLiteral(QUILLARY_SOURCE_DIR "/tests/ui/viewparts/rtf/libreoffice-read/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        while (line.startsWith(QLatin1Char(' ')))
            line.remove(0, 1);
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n')).toStdString();
}
}

// One key typed in documents of word processors and converters, where the
// key or the text after it used to be lost, or read as another character,
// by word processors: a key at a list paragraph's start or right after its
// bullet goes after the list's number or bullet in the format of the
// paragraph's text (not into the number's group, which readers that number
// lists themselves drop, nor in the bullet's symbol font); and a
// superscript stays in its own group, so that the text after it is not lost.
// What the view saves reads back with its reader as the document with the
// key, and saving it again gives the same bytes. For the documents made with
// LibreOffice, LibreOffice's own text of the original and of what the view
// saved were recorded; they equal the view's reading of each.
TEST(RichView, WhatItSavesWordProcessorsReadWithTheTypedKey)
{
    const struct {
        const char* Fixture;
        const char* Case;  // names LibreOffice's text of the saved document
        const char* Paragraph;
        TTypedAt At;
        const char* Typed;  // the paragraph's text after the key
    } cases[] = {
        {"libreoffice-steps.rtf", "ctrl-home", "Measure the floor", TTypedAt::CtrlHome, " 1.\tQMeasure the floor"},
        {"libreoffice-steps.rtf", "after-bullet", "Check the radiators", TTypedAt::AfterBullet,
         "\u2022\tQCheck the radiators"},
        {"libreoffice-survey.rtf", "home", "Measure the floor", TTypedAt::Home, " 1.\tQMeasure the floor"},
        {"libreoffice-survey.rtf", "after-bullet", "Windows face south", TTypedAt::AfterBullet,
         "\u2022\tQWindows face south"},
        {"libreoffice-survey.rtf", "title-end", "Room survey", TTypedAt::End, "Room surveyQ"},
        {"libreoffice-survey-docx.rtf", "title-end", "Room survey", TTypedAt::End, "Room surveyQ"},
        {"pandoc-survey.rtf", nullptr, "Room survey", TTypedAt::End, "Room surveyQ"},
        {"abiword-survey.rtf", nullptr, "Room survey", TTypedAt::End, "Room surveyQ"},
        {"abiword-survey.rtf", nullptr, "Windows face south", TTypedAt::Home, "\u2022\tQWindows face south"},
    };
    // Where to write what the view saved, to record LibreOffice's text of it.
    const QString savedTo = qEnvironmentVariable("QUILLARY_RTF_SAVED_DIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Fixture) + " " + c.Paragraph);
        const QByteArray rtf = RtfFixture(c.Fixture);
        QTextDocument before;
        ReadWhole(rtf, before);
        const QString stem = QString::fromLatin1(c.Fixture).chopped(4);
        if (c.Case) {
            EXPECT_EQ(LinesAsLibreOfficeWritesThem(before), LibreOfficeLines(stem + QStringLiteral(".txt")));
        }

        TLinkedCursor data(ftBlob, {rtf});
        TSimpleRichDBViewForm rich;
        rich.resize(700, 500);
        rich.SetDataLink(&data.Link);
        ASSERT_TRUE(rich.IsEditable());
        // (Laid out, for Home to find the line's start.)
        rich.show();
        QApplication::processEvents();
        PlaceCursor(*rich.RichMemo(), QString::fromUtf8(c.Paragraph), c.At);
        const int at = rich.RichMemo()->textCursor().position();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ShiftModifier, QStringLiteral("Q"));
        QApplication::sendEvent(rich.RichMemo(), &press);
        rich.PostIfModified();
        const QByteArray saved = data.Cursor.GetValue(1);
        if (!savedTo.isEmpty() && c.Case) {
            QFile out(QDir(savedTo).filePath(stem + QLatin1Char('.') + QString::fromLatin1(c.Case) + ".rtf"));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(saved);
        }

        QTextDocument after;
        ReadWhole(saved, after);
        // (Found by its end, which the key leaves as it was.)
        const QTextBlock typedIn = after.find(QString::fromUtf8(c.Paragraph).right(4)).block();
        EXPECT_EQ(typedIn.text(), QString::fromUtf8(c.Typed));
        // Every other character as it was; the key in the format of the
        // paragraph's text beside it.
        const size_t key = static_cast<size_t>(typedIn.position() + typedIn.text().indexOf(QLatin1Char('Q')));
        EXPECT_GE(key, static_cast<size_t>(at));
        ExpectOneCharacterMore(before, after, key);
        const std::vector<QString> now = Semantics(after);
        ASSERT_LT(key + 1, now.size());
        const QString beside = now[key + 1].startsWith(QStringLiteral("\\n")) ? now[key - 1] : now[key + 1];
        // ("U+0051 | " aside.)
        EXPECT_EQ(now[key].mid(9).toStdString(), beside.mid(9).toStdString());
        EXPECT_EQ(WriteRtf(after).toStdString(), saved.toStdString());
        if (c.Case) {
            EXPECT_EQ(LinesAsLibreOfficeWritesThem(after),
                      LibreOfficeLines(stem + QLatin1Char('.') + QString::fromLatin1(c.Case) + ".txt"));
        }
    }
}
