// Values a stranger wrote, held against the bounds of the views: tables
// nested deep, a GIF whose screen is far larger than its frame, and texts
// whose encoding their byte-order mark names.
#include "TestSupport.h"
#include "ui/common/FakeUserServices.h"
#include "ui/viewparts/HostilePictures.h"
#include "ui/views/ViewTestSupport.h"

#include "core/UAppSettings.h"
#include "ui/fieldeditor/UBlobFieldEditor.h"
#include "ui/fieldeditor/UFieldEditForm.h"
#include "ui/fieldeditor/UViewChoice.h"
#include "ui/viewparts/UHtmlBrowser.h"
#include "ui/viewparts/UHtmlDocument.h"
#include "ui/viewparts/UImageBox.h"
#include "ui/viewparts/UPictureDecoder.h"
#include "ui/views/UAlterImageDBViewForm.h"
#include "ui/views/UExactText.h"
#include "ui/views/UHtmlDBViewForm.h"
#include "ui/views/UJsonDBViewForm.h"
#include "ui/views/UMemoDBViewForm.h"
#include "ui/views/UQsci.h"
#include "ui/views/UScintillaDBViewForm.h"
#include "ui/views/UXmlDBViewForm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTextTable>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {
// The process's peak resident size in MiB, and a reset of it, so that a
// test sees what its own steps took.
long PeakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QByteArray NestedTables(int depth, const QByteArray& inside = "deep")
{
    return "<html><body>" + QByteArray("<table><tr><td>").repeated(depth) + inside +
           QByteArray("</td></tr></table>").repeated(depth) + "</body></html>";
}

int TableCount(QTextDocument* document)
{
    int tables = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (QTextCursor(block).currentTable())
            ++tables;
    return tables;
}

QString HtmlNote(THtmlDBViewForm& view)
{
    auto* note = view.findChild<QLabel*>(QStringLiteral("lblHtmlNote"));
    return note && note->parentWidget()->isVisibleTo(&view) ? note->text() : QString();
}
}  // namespace

// Each level of tables doubles the layout's work: 16 levels took 1 s, 40
// levels (1,350 bytes) never ended; reading HTML takes time with its
// elements times their nesting (8,000 nested tables 12 s). Past either
// bound the view shows the text alone or the markup, at once, with a note;
// what lays out in time is shown as HTML.
TEST(HtmlView, NestedTablesAreLaidOutWithinABound)
{
    const QByteArray row = "<tr><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</td><td>42</td></tr>";
    const QByteArray para = "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.";
    const struct {
        const char* Name;
        QByteArray Value;
        THtmlShown Shown;
        const char* Note;
    } cases[] = {
        {"16 levels", NestedTables(16), THtmlShown::TextAlone, "The value's tables would take too long to lay out"},
        {"40 levels", NestedTables(40), THtmlShown::TextAlone, "The value's tables would take too long to lay out"},
        {"7,000 levels", NestedTables(7000), THtmlShown::Markup, "The value's elements nest too deep"},
        {"8,000 nested <div>", "<html><body>" + QByteArray("<div>x").repeated(8000) + "deep", THtmlShown::Markup,
         "The value's elements nest too deep"},
        {"5 levels", NestedTables(5), THtmlShown::Html, nullptr},
        {"a table of 2,000 rows", "<html><body><table>" + row.repeated(2000) + "</table></body></html>",
         THtmlShown::Html, nullptr},
        {"4,000 paragraphs left open", "<html><body>" + para.repeated(4000) + "<p>deep", THtmlShown::Html, nullptr},
    };
    THtmlDBViewForm view;
    view.resize(600, 400);
    view.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLinkedCursor data(ftMemo, {c.Value});
        QElapsedTimer clock;
        clock.start();
        view.SetDataLink(&data.Link);
        view.HtmlPanel()->viewport()->grab();
        QApplication::processEvents();
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(int(view.Shown()), int(c.Shown));
        EXPECT_EQ(TableCount(view.HtmlPanel()->document()) > 0, c.Shown == THtmlShown::Html && c.Value.contains("<table"));
        EXPECT_EQ(HtmlNote(view).isEmpty(), !c.Note) << HtmlNote(view).toStdString();
        if (c.Note) {
            EXPECT_TRUE(HtmlNote(view).startsWith(QLatin1String(c.Note))) << HtmlNote(view).toStdString();
        }
        EXPECT_TRUE(view.HtmlPanel()->toPlainText().contains(QStringLiteral("deep")) || c.Value.contains("<tr>"));
        view.ClearView();
    }
    EXPECT_TRUE(HtmlNote(view).isEmpty());

    // The field editor chooses the Html view for it, and shows it as soon.
    TFakeUserServices services{mbNo};
    TBlobFieldEditor editor;
    TLinkedCursor data(ftMemo, {NestedTables(40)});
    editor.SetDataField("Value");
    editor.SetCursor(&data.Cursor);
    TFieldEditForm* form = editor.GetEditForm();
    QElapsedTimer clock;
    clock.start();
    form->PrepareShow();
    form->show();
    form->grab();
    QApplication::processEvents();
    EXPECT_LT(clock.elapsed(), 3000);
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pgcData"));
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Html"));
    form->FinishClose();
    form->hide();
}

// A GIF of 35 bytes declaring a 16000 x 8000 screen around a 1 x 1 frame:
// its reader tells 1 x 1 and yet decodes 128 million pixels (6.6 s and 504
// MiB on the window's thread, in the Image view and in the Html view's
// layout). Every bound counts the screen.
TEST(PictureBounds, AGifCountsItsLogicalScreen)
{
    constexpr qint64 MiB = 1024 * 1024;
    const QByteArray gif = GifScreenBomb(16000, 8000);
    ASSERT_EQ(gif.size(), 35);
    ResetPeak();
    const long peakBefore = PeakMiB();
    QElapsedTimer clock;
    clock.start();

    // The probe tells the decoder's size; a limit below it refuses the
    // picture before a pixel is decoded.
    EXPECT_EQ(ProbePicture(gif, 512 * MiB).FullSize, QSize(16000, 8000));
    const TDecodedPicture refused = DecodePicture(gif, QSize(100, 50), 256 * MiB);
    EXPECT_EQ(refused.Status, TPictureStatus::TooLarge);
    EXPECT_TRUE(refused.Refusal.contains(QStringLiteral("16000 x 8000 pixels"))) << refused.Refusal.toStdString();
    EXPECT_EQ(DecodePicture(GifScreenBomb(300, 200), QSize(), 512 * MiB).Image.size(), QSize(300, 200));

    // The Image view: past the limit, a note and no decoding; within it, a
    // screen larger than the box decodes on the spot goes to the picture
    // thread.
    WriteAppSetting(AppSettingImageMemoryLimit, "64");
    {
        TLinkedCursor data(ftBlob, {gif});
        TAlterImageDBViewForm view;
        view.resize(300, 200);
        view.show();
        view.SetDataLink(&data.Link);
        QApplication::processEvents();
        EXPECT_FALSE(view.IsImageLoaded());
        EXPECT_NE(view.Note().indexOf(QStringLiteral("too large to show: 16000 x 8000 pixels")), -1)
            << view.Note().toStdString();
    }
    WriteAppSetting(AppSettingImageMemoryLimit, "");
    {
        TLinkedCursor data(ftBlob, {GifScreenBomb(3000, 3000)});
        TAlterImageDBViewForm view;
        view.resize(300, 200);
        view.show();
        view.SetDataLink(&data.Link);
        EXPECT_TRUE(view.IsImageLoaded());
        EXPECT_EQ(view.ImageBox()->FullSize(), QSize(3000, 3000));
        QElapsedTimer wait;
        wait.start();
        while (view.ImageBox()->IsPending() && wait.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(view.ImageBox()->Image().isNull());
    }

    // An inline picture of the Html view: a placeholder, nothing decoded;
    // inside an SVG: past the budget it shares with the drawing.
    THtmlDocument document;
    document.setHtml("<p>x<img src='" + DataUrl("image/gif", gif) + "'></p>");
    document.setTextWidth(800);
    document.documentLayout()->documentSize();
    EXPECT_EQ(document.DecodedPixels(), 0);
    EXPECT_EQ(document.RefusedCount(), 1);
    EXPECT_EQ(ProbePicture(SvgWithInlinePictures(1, gif), 512 * MiB).Status, TPictureStatus::TooLarge);

    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_LT(PeakMiB() - peakBefore, 100);
}

namespace {
QString ShownText(TDBViewForm& view)
{
    if (auto* memo = dynamic_cast<TMemoDBViewForm*>(&view))
        return memo->Memo()->toPlainText();
    return static_cast<TScintillaDBViewForm&>(view).Editor()->text();
}

bool ShownReadOnly(TDBViewForm& view)
{
    if (auto* memo = dynamic_cast<TMemoDBViewForm*>(&view))
        return memo->Memo()->isReadOnly();
    return static_cast<TScintillaDBViewForm&>(view).Editor()->isReadOnly();
}

QString NoteOf(TDBViewForm& view)
{
    if (auto* memo = dynamic_cast<TMemoDBViewForm*>(&view))
        return memo->NoteText();
    return static_cast<TScintillaDBViewForm&>(view).NoteText();
}
}  // namespace

// Texts whose byte-order mark names UTF-16 or UTF-32 show their characters
// in the Text, Xml and JSON views (they showed mojibake), read-only with a
// note: written back from an editor they would be UTF-8. A value after a
// UTF-8 mark is chosen by what follows the mark.
TEST(TextViews, TextsShowTheCharactersTheirByteOrderMarkNames)
{
    const QString text = QStringLiteral("{\"name\": \"Zo\u00eb \u20ac \U0001F600\"}");
    const QStringConverter::Encoding encodings[] = {QStringConverter::Utf16LE, QStringConverter::Utf16BE,
                                                    QStringConverter::Utf32LE, QStringConverter::Utf32BE};
    for (const QStringConverter::Encoding encoding : encodings) {
        const QString name = QLatin1String(QStringConverter::nameForEncoding(encoding));
        for (const QString& lineEnd : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
            QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
            const QByteArray value = encoder.encode(text + lineEnd + text);
            const std::unique_ptr<TDBViewForm> views[] = {std::make_unique<TMemoDBViewForm>(),
                                                           std::make_unique<TXmlDBViewForm>(),
                                                           std::make_unique<TJsonDBViewForm>()};
            for (const auto& view : views) {
                SCOPED_TRACE(name.toStdString() + " " + view->windowTitle().toStdString());
                TLinkedCursor data(ftMemo, {value});
                view->SetDataLink(&data.Link);
                const bool plainEditor = dynamic_cast<TMemoDBViewForm*>(view.get()) != nullptr;
                EXPECT_EQ(ShownText(*view), text + (plainEditor ? QStringLiteral("\n") : lineEnd) + text);
                EXPECT_TRUE(ShownReadOnly(*view));
                EXPECT_EQ(NoteOf(*view), "The value is " + name + " text, as its byte-order mark says: the " +
                                             view->windowTitle() + " view shows it read-only; no view edits it" +
                                             " (Load from file replaces it; Save to file keeps its bytes).");
                view->PostIfModified();
                EXPECT_EQ(data.Stored(), value);
            }
        }
    }
    // More than the views show whole: the first part, decoded.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray large = encoder.encode(QStringLiteral("\u00e9t\u00e9\n").repeated(300000));
    ASSERT_GT(large.size(), WholeTextLimit);
    TMemoDBViewForm memo;
    TLinkedCursor data(ftMemo, {large});
    memo.SetDataLink(&data.Link);
    EXPECT_TRUE(memo.Memo()->toPlainText().startsWith(QStringLiteral("\u00e9t\u00e9\n\u00e9t\u00e9\n")));
    EXPECT_TRUE(memo.NoteText().startsWith(QStringLiteral("The Text view shows the first 256 KiB of")))
        << memo.NoteText().toStdString();

    // A UTF-8 mark: the view is chosen by what follows, and edits the value.
    const struct {
        QByteArray Value;
        TViewKind View;
    } marked[] = {
        {"\xEF\xBB\xBF{\"a\": 1}", TViewKind::Json},
        {"\xEF\xBB\xBF[1, 2]", TViewKind::Json},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", TViewKind::Xml},
        {"\xEF\xBB\xBF<!DOCTYPE html><html><body>x</body></html>", TViewKind::Html},
    };
    for (const auto& c : marked)
        EXPECT_EQ(ViewKindName(ChooseBlobView(ftMemo, false, c.Value, nullptr)), std::string(ViewKindName(c.View)))
            << c.Value.toStdString();
    TJsonDBViewForm json;
    TLinkedCursor jsonData(ftMemo, {marked[0].Value});
    json.SetDataLink(&jsonData.Link);
    EXPECT_FALSE(json.Editor()->isReadOnly());
    EXPECT_TRUE(json.NoteText().isEmpty()) << json.NoteText().toStdString();
    json.SaveToField();
    EXPECT_EQ(jsonData.Stored(), marked[0].Value);
}
