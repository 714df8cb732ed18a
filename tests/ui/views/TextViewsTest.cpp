#include "ui/common/FakeUserServices.h"
#include "TestSupport.h"
#include "ui/views/ViewTestSupport.h"

#include "ui/common/UAccessibleNames.h"
#include "ui/fieldeditor/UBlobFieldEditor.h"
#include "ui/fieldeditor/UFieldEditForm.h"
#include "ui/views/UAlterBinaryHexDBViewForm.h"
#include "ui/views/UExactText.h"
#include "ui/views/UJsonDBViewForm.h"
#include "ui/views/UMemoDBViewForm.h"
#include "ui/views/USimpleRichDBViewForm.h"
#include "ui/views/UXmlDBViewForm.h"
#include "ui/viewparts/UFontChooser.h"

#include "ui/views/UQsci.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QElapsedTimer>
#include <QLabel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {
// One text view under test, driven as the user drives it.
struct TTextViewDriver {
    const char* Name;
    std::function<TDBViewForm*()> Create;
    // Types keys at the end of the text.
    std::function<void(TDBViewForm*, const QString&)> TypeAtEnd;
    std::function<QString(TDBViewForm*)> Note;
    std::function<bool(TDBViewForm*)> ReadOnly;
    // The editor keeps each line's own end (mixed line ends stay editable).
    bool KeepsLineEnds;
};

// Keys as the user types them; "\n" is the Return key.
void TypeKeys(QWidget* editor, const QString& keys)
{
    for (const QChar ch : keys) {
        const bool enter = ch == QLatin1Char('\n');
        QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : 0, Qt::NoModifier,
                        enter ? QStringLiteral("\r") : QString(ch));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, enter ? Qt::Key_Return : 0, Qt::NoModifier,
                          enter ? QStringLiteral("\r") : QString(ch));
        QApplication::sendEvent(editor, &release);
    }
}

template <typename T>
TTextViewDriver ScintillaDriver(const char* name)
{
    return {name, [] { return new T(); },
            [](TDBViewForm* view, const QString& keys) {
                QsciScintilla* editor = static_cast<T*>(view)->Editor();
                editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
                TypeKeys(editor, keys);
            },
            [](TDBViewForm* view) { return static_cast<T*>(view)->NoteText(); },
            [](TDBViewForm* view) { return static_cast<T*>(view)->Editor()->isReadOnly(); }, true};
}

std::vector<TTextViewDriver> TextViewDrivers()
{
    return {
        {"Text", [] { return new TMemoDBViewForm(); },
         [](TDBViewForm* view, const QString& keys) {
             QPlainTextEdit* memo = static_cast<TMemoDBViewForm*>(view)->Memo();
             memo->moveCursor(QTextCursor::End);
             TypeKeys(memo, keys);
         },
         [](TDBViewForm* view) { return static_cast<TMemoDBViewForm*>(view)->NoteText(); },
         [](TDBViewForm* view) { return static_cast<TMemoDBViewForm*>(view)->Memo()->isReadOnly(); }, false},
        ScintillaDriver<TXmlDBViewForm>("Xml"),
        ScintillaDriver<TJsonDBViewForm>("JSON"),
    };
}
}

// Load a value, type a line break and one character at its end, save: the
// bytes come back as they were plus what was typed, with the value's own
// line end; a value the editor cannot show exactly is read-only with a note.
TEST(TextViews, ValuesComeBackByteForByte)
{
    const struct {
        const char* Name;
        QByteArray Value;
        // "" when the view must refuse to edit; else the line end typed.
        const char* LineBreak;
        // For an editor keeping each line's end, when it differs.
        const char* KeepingLineBreak;
    } cases[] = {
        {"no line end", "abc", "\n", nullptr},
        {"LF", "a\nb\n", "\n", nullptr},
        {"CR", "a\rb", "\r", nullptr},
        {"CR LF", "a\r\nb\r\n", "\r\n", nullptr},
        {"mixed", "a\r\nb\nc\rd", "", "\r\n"},
        {"byte-order mark", "\xEF\xBB\xBFhello\n", "\n", nullptr},
        {"no-break space and line separator", "a\xC2\xA0" "b\xE2\x80\xA8" "c", "\n", nullptr},
        {"paragraph separator", "a\xE2\x80\xA9" "b", "", "\n"},
        {"invalid UTF-8", "caf\xE9 \xFF", "", ""},
        {"overlong UTF-8", "a\xC0\xAF", "", ""},
        {"encoded surrogate", "a\xED\xA0\x80", "", ""},
        {"NUL", QByteArray("a\0b\n", 4), "", ""},
    };
    for (const TTextViewDriver& driver : TextViewDrivers()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(driver.Name) + ": " + c.Name);
            TLinkedCursor data(ftMemo, {c.Value});
            std::unique_ptr<TDBViewForm> view(driver.Create());
            view->SetDataLink(&data.Link);
            const QByteArray lineBreak(driver.KeepsLineEnds && c.KeepingLineBreak ? c.KeepingLineBreak : c.LineBreak);
            if (lineBreak.isEmpty()) {
                EXPECT_TRUE(driver.ReadOnly(view.get()));
                EXPECT_TRUE(driver.Note(view.get()).contains(QStringLiteral(" edit"))) << driver.Note(view.get()).toStdString();
                driver.TypeAtEnd(view.get(), QStringLiteral("x"));
                EXPECT_FALSE(view->IsModified());
                view->PostIfModified();
                EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
                EXPECT_EQ(data.Cursor.GetValue(1), c.Value);
                continue;
            }
            EXPECT_FALSE(driver.ReadOnly(view.get()));
            EXPECT_TRUE(driver.Note(view.get()).isEmpty());
            EXPECT_FALSE(view->IsModified());
            driver.TypeAtEnd(view.get(), QStringLiteral("\nx"));
            EXPECT_TRUE(view->IsModified());
            view->PostIfModified();
            EXPECT_EQ(data.Cursor.GetValue(1).toHex(' ').toStdString(), (c.Value + lineBreak + "x").toHex(' ').toStdString());
        }
    }
}

// A value beyond the size shown at once: its first part, read-only, with a
// note; "Show all" loads it whole (up to a bound), and only then it edits.
TEST(TextViews, LargeValuesShowAPartFirst)
{
    QByteArray line("0123456789 abcdefghij\n");
    const QByteArray large = line.repeated(WholeTextLimit / line.size() + 10);
    const QByteArray huge = line.repeated(ShowAllLimit / line.size() + 10);
    for (const TTextViewDriver& driver : TextViewDrivers()) {
        SCOPED_TRACE(driver.Name);
        TLinkedCursor data(ftMemo, {large, huge});
        std::unique_ptr<TDBViewForm> view(driver.Create());
        view->SetDataLink(&data.Link);
        EXPECT_TRUE(driver.ReadOnly(view.get()));
        EXPECT_TRUE(driver.Note(view.get()).contains(QStringLiteral("first 256 KiB of 1.0 MiB")))
            << driver.Note(view.get()).toStdString();
        auto* showAll = view->findChild<QPushButton*>(QStringLiteral("btnShowAll"));
        ASSERT_NE(showAll, nullptr);
        EXPECT_FALSE(showAll->isHidden());
        driver.TypeAtEnd(view.get(), QStringLiteral("x"));
        view->PostIfModified();
        EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
        showAll->click();
        EXPECT_FALSE(driver.ReadOnly(view.get()));
        EXPECT_TRUE(driver.Note(view.get()).isEmpty());
        driver.TypeAtEnd(view.get(), QStringLiteral("x"));
        view->PostIfModified();
        EXPECT_EQ(data.Cursor.GetValue(1), large + "x");
        data.Link.Cancel();

        ASSERT_TRUE(data.Cursor.MoveTo(1));
        view->SetDataLink(&data.Link);
        EXPECT_TRUE(driver.ReadOnly(view.get()));
        EXPECT_TRUE(showAll->isHidden());
        EXPECT_TRUE(driver.Note(view.get()).contains(QStringLiteral("Hex view shows all"))) << driver.Note(view.get()).toStdString();
        view->ClearView();
    }
}

TEST(TextViews, MemoLoadsFilesAsTheyAreAndSavesTextWithCrLf)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    const std::string in = dir.File("in.txt");
    WriteWholeFile(in, "one\ntwo\nthree");
    TLinkedCursor data(ftMemo, {QByteArray("old")});
    TMemoDBViewForm memo;
    memo.SetDataLink(&data.Link);
    services.Files = {in};
    memo.LoadFromFile();
    EXPECT_EQ(data.Cursor.GetValue(1), QByteArray("one\ntwo\nthree"));
    EXPECT_EQ(memo.Memo()->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_FALSE(memo.Memo()->isReadOnly());

    const std::string out = dir.File("out.txt");
    services.Files = {out};
    memo.SaveToFile();
    EXPECT_EQ(ReadWholeFile(out), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(services.Filters.back(), "Text file (*.txt)|*.txt|All (*.*)|*.*");

    // A file with mixed line ends is stored as it is, and shown read-only.
    WriteWholeFile(in, "one\ntwo\rthree");
    services.Files = {in, out};
    memo.LoadFromFile();
    EXPECT_EQ(data.Cursor.GetValue(1), QByteArray("one\ntwo\rthree"));
    EXPECT_TRUE(memo.Memo()->isReadOnly());
    // Read-only, its lines are still read by the keys' caret.
    EXPECT_TRUE(memo.Memo()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_EQ(memo.NoteText(), QStringLiteral("The value mixes line ends (CR LF, LF, CR): the Text view shows it "
                                              "read-only; the Xml and JSON views edit it."));
    memo.SaveToFile();
    EXPECT_EQ(ReadWholeFile(out), "one\ntwo\rthree");

    // A value with LF line ends keeps them when written back.
    TLinkedCursor lf(ftMemo, {QByteArray("a\nb")});
    memo.SetDataLink(&lf.Link);
    EXPECT_TRUE(memo.Memo()->textInteractionFlags() & Qt::TextEditable);
    memo.Memo()->moveCursor(QTextCursor::End);
    memo.Memo()->insertPlainText(QStringLiteral("\nc"));
    memo.PostIfModified();
    EXPECT_EQ(lf.Cursor.GetValue(1), QByteArray("a\nb\nc"));
}

TEST(TextViews, RichViewShowsUnreadableTextReadOnlyAndNeverWritesIt)
{
    TLinkedCursor data(ftBlob, {QByteArray("{\\rtf1 broken"), QByteArray("{\\rtf1 fine}")});
    TSimpleRichDBViewForm rich;
    rich.SetDataLink(&data.Link);
    EXPECT_FALSE(rich.IsRichText());
    EXPECT_TRUE(rich.RichMemo()->isReadOnly());
    EXPECT_TRUE(rich.RichMemo()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_EQ(rich.RichMemo()->toPlainText(), QStringLiteral("{\\rtf1 broken"));
    EXPECT_EQ(rich.NoteText(), QStringLiteral("The value is no readable rich text (the document ends inside a group): "
                                              "shown as plain text, read-only; the Text view edits it."));
    rich.RichMemo()->insertPlainText(QStringLiteral("x"));
    EXPECT_FALSE(rich.IsModified());
    rich.SaveToField();
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);

    // Moving the caret or selecting changes nothing; typing does.
    ASSERT_TRUE(data.Cursor.MoveTo(1));
    rich.SetDataLink(&data.Link);
    EXPECT_TRUE(rich.IsRichText());
    EXPECT_FALSE(rich.RichMemo()->isReadOnly());
    EXPECT_TRUE(rich.RichMemo()->textInteractionFlags() & Qt::TextEditable);
    rich.RichMemo()->moveCursor(QTextCursor::End);
    rich.RichMemo()->selectAll();
    EXPECT_FALSE(rich.IsModified());
    rich.PostIfModified();
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
    rich.RichMemo()->moveCursor(QTextCursor::End);
    rich.RichMemo()->insertPlainText(QStringLiteral("!"));
    EXPECT_TRUE(rich.IsModified());
    rich.PostIfModified();
    EXPECT_TRUE(data.Cursor.GetValue(1).startsWith("{\\rtf1"));
    EXPECT_TRUE(data.Cursor.GetValue(1).contains("fine!"));
}

TEST(TextViews, ByteHexSavesTheCellAndLoadsEmptyFilesAsNull)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    TLinkedCursor data(ftBytes, {QByteArray("\x01\x02\x03", 3)});
    TAlterBinaryHexDBViewForm hex;
    hex.SetDataLink(&data.Link);
    const std::string file = dir.File("x.bin");
    services.Files = {file};
    hex.SaveToFile();
    EXPECT_EQ(ReadWholeFile(file).size(), 3u);
    EXPECT_EQ(services.Messages, std::vector<std::string>{"File " + file + " saved."});

    const std::string empty = dir.File("empty.bin");
    WriteWholeFile(empty, "");
    services.Files = {empty};
    hex.LoadFromFile();
    EXPECT_TRUE(data.Cursor.IsNull(1));
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Edit);
}

TEST(TextViews, FieldLinkAndMemoryCursor)
{
    TLinkedCursor data(ftMemo, {QByteArray("a"), std::nullopt}, true);
    TFieldLink& link = data.Link;
    EXPECT_EQ(link.FieldIndex(), 1);  // names compare without regard to case
    EXPECT_EQ(link.GetText(), QStringLiteral("a"));
    EXPECT_FALSE(link.IsModified());
    link.SetText(QString::fromUtf8("é"));
    EXPECT_TRUE(link.IsModified());
    EXPECT_EQ(data.Cursor.GetValue(1), QByteArray("\xc3\xa9"));
    EXPECT_THROW(data.Cursor.MoveTo(1), std::runtime_error);  // edit pending
    link.Cancel();
    EXPECT_EQ(data.Stored().value(), QByteArray("a"));
    ASSERT_TRUE(data.Cursor.MoveTo(1));
    EXPECT_TRUE(link.IsNull());
    EXPECT_TRUE(link.GetBytes().isEmpty());
    link.SetBytes(QByteArray());
    EXPECT_FALSE(data.Cursor.IsNull(1));  // empty, not NULL
    link.Post();
    EXPECT_EQ(data.Cursor.PostCount(), 1);
    EXPECT_FALSE(data.Cursor.MoveTo(5));

    link.SetFieldName("missing");
    EXPECT_FALSE(link.HasField());
    EXPECT_THROW(link.SetText(QStringLiteral("x")), std::runtime_error);
    link.SetFieldName("Value");
    link.SetReadOnly(true);
    EXPECT_FALSE(link.CanWrite());
    EXPECT_THROW(link.SetNull(), std::runtime_error);

    TLinkedCursor readOnly(ftMemo, {QByteArray("a")}, false);
    EXPECT_FALSE(readOnly.Link.CanWrite());
    EXPECT_THROW(readOnly.Cursor.SetValue(1, "b"), std::runtime_error);
}

// The rich view never writes back a document it cannot keep: one that holds
// what the reader skips or does not know is read-only with a note naming what
// and the Text view; documents the reader keeps whole (headers, footers, the
// style sheet and document information kept as they stand) stay editable.
TEST(TextViews, RichViewKeepsDocumentsItCannotWriteReadOnly)
{
    const struct {
        const char* Name;
        const char* Rtf;
        // The words the note names; nullptr when the document stays editable.
        const char* Dropped;
    } cases[] = {
        {"table", "{\\rtf1 {\\trowd\\cellx1000\\cellx2000 A1\\cell B1\\cell\\row}}", "a table"},
        {"picture", "{\\rtf1 x{\\pict\\pngblip 89504e470d0a}y}", "a picture"},
        {"picture in a \\* group", "{\\rtf1 x{\\*\\shppict{\\pict\\pngblip 89}}y}", "a picture"},
        {"object", "{\\rtf1 x{\\object\\objemb{\\*\\objdata 0102}}}", "an object"},
        {"field", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}}", "a field"},
        {"header", "{\\rtf1 {\\header Page head}body}", nullptr},
        {"footer", "{\\rtf1 {\\footer Page foot}body}", nullptr},
        {"footnote", "{\\rtf1 body{\\footnote note}}", "a footnote"},
        {"style sheet", "{\\rtf1 {\\stylesheet{\\s1 heading 1;}}\\s1 body}", nullptr},
        {"document information", "{\\rtf1 {\\info{\\title T}}body}", nullptr},
        {"unknown \\* destination", "{\\rtf1 {\\*\\mystery kept}body}", nullptr},
        {"bookmark", "{\\rtf1 {\\*\\bkmkstart b}body}", "bookmarks"},
        {"binary data", "{\\rtf1 a\\bin2 xyb}", "binary data"},
        {"page break", "{\\rtf1 a\\page b}", "page or section breaks"},
        {"table and picture", "{\\rtf1 {\\pict 00}\\intbl A\\cell\\row}", "a picture and a table"},
        {"unknown control word", "{\\rtf1 a\\frobnicate7 b}", "\\frobnicate"},
        {"text, fonts, colours, styles, non-ASCII",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Caf\\u233?;}}"
         "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20 10.0}\\viewkind4\\uc1"
         "\\pard\\sa200\\qc\\f1\\fs28\\b Bold\\b0  {\\cf1 red} caf\\'e9 \\u8364?\\par}",
         nullptr},
    };
    TSimpleRichDBViewForm rich;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLinkedCursor data(ftBlob, {QByteArray(c.Rtf)});
        rich.SetDataLink(&data.Link);
        ASSERT_FALSE(rich.IsReading());
        EXPECT_TRUE(rich.IsRichText());
        rich.RichMemo()->moveCursor(QTextCursor::End);
        rich.RichMemo()->insertPlainText(QStringLiteral("!"));
        rich.PostIfModified();
        if (!c.Dropped) {
            EXPECT_FALSE(rich.RichMemo()->isReadOnly());
            EXPECT_TRUE(rich.NoteText().isEmpty()) << rich.NoteText().toStdString();
            EXPECT_EQ(data.Cursor.GetState(), TRecordState::Edit);
            EXPECT_TRUE(data.Cursor.GetValue(1).contains("!"));
            continue;
        }
        EXPECT_TRUE(rich.RichMemo()->isReadOnly());
        EXPECT_FALSE(rich.IsEditable());
        const QString note = rich.NoteText();
        EXPECT_TRUE(note.contains(QString::fromUtf8(c.Dropped))) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("Text view edits it"))) << note.toStdString();
        EXPECT_FALSE(rich.IsModified());
        EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
        EXPECT_EQ(data.Cursor.GetValue(1), QByteArray(c.Rtf));
    }
}

// A large document is read in steps with the event loop running, read-only
// meanwhile; a value beyond the limit is not laid out; a large value that is
// no rich text shows its first part as plain text.
TEST(TextViews, RichViewReadsLargeDocumentsInSteps)
{
    QByteArray document("{\\rtf1 ");
    while (document.size() < 3 * TSimpleRichDBViewForm::ReadStepSize)
        document += "\\pard Line of {\\b rich} text.\\par\r\n";
    document += "}";
    const QByteArray plain = QByteArray("plain text line\n").repeated(TSimpleRichDBViewForm::PlainTextPart / 8);
    QByteArray tooLarge(TSimpleRichDBViewForm::RichTextLimit + 1, 'x');
    tooLarge.replace(0, 6, "{\\rtf1");
    TLinkedCursor data(ftBlob, {document, plain, tooLarge});
    TSimpleRichDBViewForm rich;
    rich.SetDataLink(&data.Link);
    EXPECT_TRUE(rich.IsReading());
    EXPECT_TRUE(rich.RichMemo()->isReadOnly());
    EXPECT_TRUE(rich.NoteText().startsWith(QStringLiteral("Reading the document"))) << rich.NoteText().toStdString();
    for (int i = 0; i < 1000 && rich.IsReading(); ++i)
        QApplication::processEvents();
    ASSERT_FALSE(rich.IsReading());
    EXPECT_FALSE(rich.RichMemo()->isReadOnly());
    EXPECT_TRUE(rich.NoteText().isEmpty());
    EXPECT_TRUE(rich.RichMemo()->toPlainText().startsWith(QStringLiteral("Line of rich text.")));
    EXPECT_FALSE(rich.RichMemo()->document()->isUndoAvailable());

    // Another record while reading: the old reading stops.
    rich.SetDataLink(&data.Link);
    ASSERT_TRUE(data.Cursor.MoveTo(1));
    rich.SetDataLink(&data.Link);
    EXPECT_FALSE(rich.IsReading());
    EXPECT_FALSE(rich.IsRichText());
    EXPECT_TRUE(rich.RichMemo()->isReadOnly());
    EXPECT_TRUE(rich.RichMemo()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(rich.NoteText().contains(QStringLiteral("the first 64 KiB of"))) << rich.NoteText().toStdString();
    EXPECT_LE(rich.RichMemo()->toPlainText().size(), TSimpleRichDBViewForm::PlainTextPart);

    ASSERT_TRUE(data.Cursor.MoveTo(2));
    rich.SetDataLink(&data.Link);
    EXPECT_FALSE(rich.IsReading());
    EXPECT_TRUE(rich.RichMemo()->document()->isEmpty());
    EXPECT_TRUE(rich.NoteText().contains(QStringLiteral("larger than the Rich view shows"))) << rich.NoteText().toStdString();
    rich.RichMemo()->insertPlainText(QStringLiteral("x"));
    rich.PostIfModified();
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
}

// Escape closes the field editor from each text view, the source editors
// (which take keys for themselves) included.
TEST(TextViews, TabLeavesAndEscapeClosesTheFieldEditorFromEveryTextView)
{
    TFakeUserServices services{mbNo};
    TBlobFieldEditor editor;
    TLinkedCursor data(ftBlob, {QByteArray("{\"a\": 1}")});
    editor.SetDataField("Value");
    editor.SetCursor(&data.Cursor);
    for (const char* name : {"DBMemo", "TheRichMemo", "XmlSynEdit", "JsonSynEdit"}) {
        SCOPED_TRACE(name);
        const size_t questionsBefore = services.Questions.size();
        bool escaped = false;
        bool tabLeft = false;
        bool forced = false;
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            auto* view = window->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(view, nullptr);
            auto* pages = window->findChild<QTabWidget*>(QStringLiteral("pgcData"));
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(view))
                    pages->setCurrentIndex(i);
            QApplication::setActiveWindow(window);
            view->setFocus();
            // Tab moves on to the next control and types nothing (the Rich
            // view keeps Tab for the document).
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QApplication::sendEvent(view, &tab);
            tabLeft = !view->hasFocus() || QLatin1String(name) == QLatin1String("TheRichMemo");
            view->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(view, &press);
            escaped = true;
        });
        // Should Escape not close it, the test ends the window itself.
        QTimer::singleShot(3000, [&] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                forced = true;
                window->close();
            }
        });
        ASSERT_TRUE(editor.Edit());
        EXPECT_TRUE(escaped);
        EXPECT_TRUE(tabLeft);
        EXPECT_FALSE(forced);
        // Nothing was typed, so closing asked nothing.
        EXPECT_EQ(services.Questions.size(), questionsBefore);
        EXPECT_EQ(data.Cursor.GetValue(1), QByteArray("{\"a\": 1}"));
        QApplication::processEvents();
    }
}

// Names and addresses separated by tabs (an AUTHORS file) line up as in a
// terminal: the Text view's tab stops stand every 8 columns of its font,
// also after the font changed.
TEST(TextViews, TextViewTabStopsAreEightColumns)
{
    class TMonoChooser : public TFontChooser {
    public:
        TMonoChooser() { Previous = Install(this); }
        ~TMonoChooser() override { Install(Previous); }
        bool ChooseFont(TTextFont& font, QWidget*) override
        {
            font.Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.Font.setPointSize(15);
            return true;
        }
        TFontChooser* Previous;
    };
    TLinkedCursor data(ftMemo, {QByteArray("Jim\t<jim@example.org>\nKarl Berry\t<karl@example.org>\n")});
    TMemoDBViewForm memo;
    memo.resize(800, 300);
    memo.SetDataLink(&data.Link);
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        TMonoChooser mono;
        if (changed)
            memo.ChangeFont();
        const qreal column = QFontMetricsF(memo.Memo()->font()).horizontalAdvance(QLatin1Char(' '));
        EXPECT_DOUBLE_EQ(memo.Memo()->tabStopDistance(), 8 * column);
        memo.show();
        QApplication::processEvents();
        // The addresses start at columns 8 and 16.
        const int lines[][2] = {{0, 8}, {1, 16}};
        for (const auto& [line, columns] : lines) {
            const QTextBlock block = memo.Memo()->document()->findBlockByNumber(line);
            const QTextLine first = block.layout()->lineAt(0);
            const int tab = int(block.text().indexOf(u'\t'));
            EXPECT_NEAR(first.cursorToX(tab + 1) - first.cursorToX(0), columns * column, 0.5) << line;
        }
    }
}

// A view's note (why the value shows as it does) is told to a screen reader
// when its page comes up, as the Image view's on a value that is no picture.
TEST(TextViews, TheNoteOfTheViewInFrontIsAnnounced)
{
    TFakeUserServices services{mbNo};
    TBlobFieldEditor editor;
    TLinkedCursor data(ftBlob, {QByteArray("{\"a\": 1}")});
    editor.SetDataField("Value");
    editor.SetCursor(&data.Cursor);
    QString note;
    QString announced;
    QPointer<QWidget> shown;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        shown = window;
        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("pgcData"));
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QStringLiteral("Image"))
                pages->setCurrentIndex(i);
        note = window->findChild<QLabel*>(QStringLiteral("lblImageNote"))->text();
        QElapsedTimer waited;
        waited.start();
        while (AnnouncedText(window) != note && waited.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        announced = AnnouncedText(window);
        window->close();
    });
    editor.Edit();
    EXPECT_FALSE(note.isEmpty());
    EXPECT_EQ(announced, note);
    // The window may be shown again for another value: the note goes with
    // the value it was about.
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(AnnouncedText(shown), QString());
}
