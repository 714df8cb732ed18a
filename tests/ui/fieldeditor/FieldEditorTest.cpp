/*
 * Exercises the field editor forms through their public calls. The tests cover the set and order
 * of view tabs, the tab chosen for each field type and value, record navigation and read-only
 * handling. They also cover writing edits back on tab change, move and close, failed posts, search
 * commands, the font setting, the modal Edit loop, a failing view factory and window sizing. Each
 * test binds an editor to an in-memory TLinkedCursor over the column named Value, calls
 * PrepareShow before inspecting views, and calls FinishClose to end the showing, where a pending
 * change raises the save question. TFakeUserServices supplies scripted answers and files and
 * records questions and messages.
 */
#include "ui/common/FakeUserServices.h"
#include "TestSupport.h"
#include "ui/views/ViewTestSupport.h"

#include "core/UAppSettings.h"
#include "ui/views/UAlterImageDBViewForm.h"
#include "ui/fieldeditor/UBinaryEditor.h"
#include "ui/fieldeditor/UBlobFieldEditor.h"
#include "ui/fieldeditor/UCommonFieldEditForm.h"
#include "ui/fieldeditor/UDBViewFormSelector.h"
#include "ui/viewparts/UFontChooser.h"
#include "ui/views/UMemoDBViewForm.h"
#include "ui/fieldeditor/UStringEditor.h"
#include "ui/views/UXmlDBViewForm.h"

#include "ui/views/UQsci.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
QString CurrentCaption(TFieldEditor& editor)
{
    auto* pages = editor.GetEditForm()->findChild<QTabWidget*>("pgcData");
    return pages->tabText(pages->currentIndex());
}

QAction* Action(TFieldEditor& editor, const char* name)
{
    return editor.GetEditForm()->findChild<QAction*>(name);
}

// readOnly is applied to the editor itself, not to the field; the default of false lets the same
// helper bind writable and read-only cells.
void Bind(TFieldEditor& editor, TLinkedCursor& data, bool readOnly = false)
{
    editor.SetDataField("Value");
    editor.SetCursor(&data.Cursor);
    editor.SetReadOnly(readOnly);
}

class TFakeFontChooser : public TFontChooser {
public:
    // Install returns the chooser it replaces; the destructor puts that one back, so later tests
    // get the previous chooser again.
    TFakeFontChooser() { Previous = Install(this); }
    ~TFakeFontChooser() override { Install(Previous); }
    // Always reports success with a fixed family, size and weight, so the saved setting and a new
    // memo's font can be compared exactly.
    bool ChooseFont(TTextFont& font, QWidget*) override
    {
        font.Font.setFamily(QStringLiteral("Mono Test"));
        font.Font.setPointSize(13);
        font.Font.setBold(true);
        return true;
    }
    TFontChooser* Previous;
};
}

TEST(FieldEditor, BlobEditorHasSevenViewsInOrder)
{
    TBlobFieldEditor editor;
    auto* pages = editor.GetEditForm()->findChild<QTabWidget*>("pgcData");
    ASSERT_NE(pages, nullptr);
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    // The default view index 6 is the last tab, Hex, and the image view sits at index 5.
    EXPECT_EQ(captions, (QStringList{"Text", "Rich", "Xml", "Html", "JSON", "Image", "Hex"}));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(editor.GetSelector()->DefaultFormIndex(), 6);
    EXPECT_EQ(editor.GetSelector()->IndexOfFormClass<TAlterImageDBViewForm>(), 5);
    EXPECT_EQ(pages->widget(4)->property("imageIndex").toInt(), 8);
    EXPECT_EQ(editor.GetEditForm()->windowTitle(), QStringLiteral("Field Data Editor"));
    for (const char* name : {"tbOpen", "tbSave", "btnSearchFind", "btnSearchFindNext", "btnSearchReplace", "tbPrior",
                             "tbNext", "StatusBar1", "MainMenu1", "ToolBar1"})
        EXPECT_NE(editor.GetEditForm()->findChild<QWidget*>(name), nullptr) << name;
    for (const char* name : {"acLoad", "acSave", "EditCut1", "EditCopy1", "EditPaste1", "EditSelectAll1", "EditUndo1",
                             "actPrior", "actNext", "mniFont", "mniSearchFind", "mniSearchFindNext", "mniSearchReplace"})
        EXPECT_NE(Action(editor, name), nullptr) << name;
    // Edit returns false while no cursor or field is bound.
    EXPECT_FALSE(editor.Edit());  // nothing bound
}

TEST(FieldEditor, StringAndBinaryEditorsShowOneView)
{
    TStringEditor text;
    auto* pages = text.GetEditForm()->findChild<QTabWidget*>("pgcData");
    EXPECT_EQ(pages->count(), 1);
    // With a single view, the string editor hides its tab bar, while the binary editor below keeps
    // its tab bar visible.
    EXPECT_FALSE(pages->tabBar()->isVisibleTo(text.GetEditForm()));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Text"));

    TBinaryEditor bytes;
    pages = bytes.GetEditForm()->findChild<QTabWidget*>("pgcData");
    EXPECT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Hex"));
    EXPECT_TRUE(pages->tabBar()->isVisibleTo(bytes.GetEditForm()));
}

TEST(FieldEditor, ChoosesTheTabForEachValueAndNavigates)
{
    // Each case puts Value in the middle of three rows, with nullopt meaning NULL, and names the
    // tab expected for it. The same XML text opens Xml for a memo but Hex for a blob, a graphic
    // field opens Image even for bytes that are no picture, and NULL opens Hex for both memo and
    // blob.
    const struct {
        TFieldType Kind;
        TMemoryRecordCursor::TValue Value;
        QString Tab;
    } cases[] = {
        {ftMemo, QByteArray("{\\rtf1\\ansi x}"), "Rich"},
        {ftMemo, QByteArray("<a>\r\n<b/>\r\n</a>"), "Xml"},
        {ftMemo, QByteArray("[1,2]"), "JSON"},
        {ftMemo, QByteArray("<html><body>x</body>"), "Html"},
        {ftMemo, QByteArray("plain text"), "Text"},
        {ftMemo, std::nullopt, "Hex"},
        {ftBlob, PngBytes(), "Image"},
        {ftBlob, QByteArray("{\\rtf1\\ansi x}"), "Rich"},
        {ftBlob, QByteArray("<a>\r\n<b/>\r\n</a>"), "Hex"},
        {ftBlob, std::nullopt, "Hex"},
        {ftGraphic, QByteArray("no picture"), "Image"},
        {ftFmtMemo, QByteArray("x"), "Rich"},
    };
    for (const auto& c : cases) {
        TBlobFieldEditor editor;
        TLinkedCursor data(c.Kind, {QByteArray("first"), c.Value, QByteArray("last")});
        // Row 1 has a row on each side, so both navigation actions must be enabled.
        ASSERT_TRUE(data.Cursor.MoveTo(1));
        Bind(editor, data);
        editor.GetEditForm()->PrepareShow();
        EXPECT_EQ(CurrentCaption(editor), c.Tab) << FieldTypeName(c.Kind) << " " << c.Value.value_or("NULL").toStdString();
        EXPECT_TRUE(Action(editor, "actPrior")->isEnabled());
        EXPECT_TRUE(Action(editor, "actNext")->isEnabled());
        editor.GetEditForm()->FinishClose();
    }

    // Navigation at the ends and with a single record.
    TBlobFieldEditor editor;
    TLinkedCursor data(ftMemo, {QByteArray("one"), QByteArray("[2]")});
    Bind(editor, data);
    TFieldEditForm* form = editor.GetEditForm();
    form->PrepareShow();
    EXPECT_EQ(form->RecordCount(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Column: Value"));
    EXPECT_FALSE(Action(editor, "actPrior")->isEnabled());
    EXPECT_TRUE(Action(editor, "actNext")->isEnabled());
    Action(editor, "actNext")->trigger();
    EXPECT_EQ(data.Cursor.GetCurrentRow(), 1);
    // The second row holds "[2]", so moving to it switches the chosen tab to JSON.
    EXPECT_EQ(CurrentCaption(editor), QStringLiteral("JSON"));
    EXPECT_TRUE(Action(editor, "actPrior")->isEnabled());
    EXPECT_FALSE(Action(editor, "actNext")->isEnabled());
    form->FinishClose();

    // With one record, both Prior and Next stay disabled.
    TBlobFieldEditor single;
    TLinkedCursor one(ftMemo, {QByteArray("x")});
    Bind(single, one);
    single.GetEditForm()->PrepareShow();
    EXPECT_FALSE(Action(single, "actPrior")->isEnabled());
    EXPECT_FALSE(Action(single, "actNext")->isEnabled());
}

TEST(FieldEditor, ReadOnlyCellShowsItAndRefusesLoad)
{
    TBlobFieldEditor editor;
    TLinkedCursor data(ftMemo, {QByteArray("<a>\r\n</a>")});
    Bind(editor, data, true);
    editor.GetEditForm()->PrepareShow();
    // Saving to a file stays enabled on a read-only cell because it does not write the cell; only
    // loading is refused.
    EXPECT_EQ(editor.GetEditForm()->windowTitle(), QStringLiteral("Column: Value  (ReadOnly)"));
    EXPECT_FALSE(Action(editor, "acLoad")->isEnabled());
    EXPECT_TRUE(Action(editor, "acSave")->isEnabled());
    auto* xml = editor.GetSelector()->FindForm<TXmlDBViewForm>();
    EXPECT_TRUE(xml->Editor()->isReadOnly());

    // The same editor on a writable cell again.
    editor.GetEditForm()->FinishClose();
    // Read-only is changed between showings, and the next PrepareShow applies it to the views
    // again, including the same Xml form instance fetched earlier.
    editor.SetReadOnly(false);
    editor.GetEditForm()->PrepareShow();
    EXPECT_TRUE(Action(editor, "acLoad")->isEnabled());
    EXPECT_FALSE(xml->Editor()->isReadOnly());

    // A field that is read-only by itself.
    TBlobFieldEditor fieldEditor;
    // The trailing arguments make the field itself read-only, so the views turn read-only without
    // SetReadOnly.
    TLinkedCursor readOnlyField(ftMemo, {QByteArray("<a>\r\n</a>")}, true, true);
    Bind(fieldEditor, readOnlyField);
    fieldEditor.GetEditForm()->PrepareShow();
    EXPECT_TRUE(fieldEditor.GetSelector()->FindForm<TXmlDBViewForm>()->Editor()->isReadOnly());
    EXPECT_FALSE(fieldEditor.GetEditForm()->findChild<QAction*>("acLoad")->isEnabled());
}

TEST(FieldEditor, ClosingWritesTheViewAndAsks)
{
    // For either answer, exactly one question captioned "Save" is asked and the record returns to
    // Browse; Yes stores the appended text, No keeps the original.
    for (const TMsgButton answer : {mbYes, mbNo}) {
        TFakeUserServices services;
        services.Answer = answer;
        TBlobFieldEditor editor;
        TLinkedCursor data(ftMemo, {QByteArray("<a>\r\n</a>")});
        Bind(editor, data);
        editor.GetEditForm()->PrepareShow();
        auto* xml = editor.GetSelector()->FindForm<TXmlDBViewForm>();
        xml->Editor()->append(QStringLiteral("<!-- x -->"));
        editor.GetEditForm()->FinishClose();
        ASSERT_EQ(services.Questions.size(), 1u);
        EXPECT_EQ(services.QuestionCaptions[0] + ": " + services.Questions[0], "Save: Save Changes?");
        EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
        EXPECT_EQ(data.Stored().value(),
                  answer == mbYes ? QByteArray("<a>\r\n</a><!-- x -->") : QByteArray("<a>\r\n</a>"));
    }
    // Nothing changed: no question.
    TFakeUserServices services{mbYes};
    TBlobFieldEditor editor;
    TLinkedCursor data(ftMemo, {QByteArray("text")});
    Bind(editor, data);
    editor.GetEditForm()->PrepareShow();
    editor.GetEditForm()->FinishClose();
    // An unmodified view closes without any question.
    EXPECT_TRUE(services.Questions.empty());
}

TEST(FieldEditor, MovingAndTabChangesKeepEdits)
{
    TFakeUserServices services{mbYes};
    TBlobFieldEditor editor;
    TLinkedCursor data(ftMemo, {QByteArray("first"), QByteArray("second")});
    Bind(editor, data);
    TFieldEditForm* form = editor.GetEditForm();
    form->PrepareShow();
    auto* memo = editor.GetSelector()->FindForm<TMemoDBViewForm>();
    ASSERT_EQ(CurrentCaption(editor), QStringLiteral("Text"));
    memo->Memo()->moveCursor(QTextCursor::End);
    memo->Memo()->insertPlainText(QStringLiteral(" edited"));
    // Next writes the memo into the record, asks, and posts on Yes.
    form->MoveNext();
    ASSERT_EQ(services.Questions.size(), 1u);
    // StoredValue takes row then column; column 1 is the edited field here, and MoveNext has
    // already posted it.
    EXPECT_EQ(data.Cursor.StoredValue(0, 1).value(), QByteArray("first edited"));
    EXPECT_EQ(data.Cursor.GetCurrentRow(), 1);
    EXPECT_EQ(memo->Memo()->toPlainText(), QStringLiteral("second"));

    // Changing the tab writes the view's change; the new tab shows it.
    memo->Memo()->moveCursor(QTextCursor::End);
    memo->Memo()->insertPlainText(QStringLiteral("!"));
    auto* pages = form->findChild<QTabWidget*>("pgcData");
    // Switching tabs writes the memo into the record, leaving the cursor in Edit without posting,
    // and the Xml view then shows the written text.
    pages->setCurrentIndex(editor.GetSelector()->IndexOfFormClass<TXmlDBViewForm>());
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Edit);
    EXPECT_EQ(data.Cursor.GetValue(1), QByteArray("second!"));
    EXPECT_EQ(editor.GetSelector()->FindForm<TXmlDBViewForm>()->Editor()->text(), QStringLiteral("second!"));
    // Answering No on close cancels the edit, so the stored value stays "second".
    services.Answer = mbNo;
    form->FinishClose();
    EXPECT_EQ(data.Cursor.StoredValue(1, 1).value(), QByteArray("second"));

    // Opening the editor leaves the record's other pending edits alone.
    ASSERT_TRUE(data.Cursor.MoveTo(0));
    // An edit to another column is pending before the editor opens; PrepareShow must keep it, and
    // a Yes on close posts it together with the rest.
    data.Cursor.Edit();
    data.Cursor.SetValue(0, QByteArray("77"));
    form->PrepareShow();
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Edit);
    EXPECT_EQ(data.Cursor.GetValue(0), QByteArray("77"));
    services.Answer = mbYes;
    form->FinishClose();
    EXPECT_EQ(data.Cursor.StoredValue(0, 0).value(), QByteArray("77"));
}

TEST(FieldEditor, FailedPostKeepsTheRecordAndItsEdits)
{
    TFakeUserServices services{mbYes};
    TBlobFieldEditor editor;
    TLinkedCursor data(ftMemo, {QByteArray("a"), QByteArray("b")});
    Bind(editor, data);
    TFieldEditForm* form = editor.GetEditForm();
    form->PrepareShow();
    auto* memo = editor.GetSelector()->FindForm<TMemoDBViewForm>();
    memo->Memo()->insertPlainText(QStringLiteral("x"));
    // A refused post is told in a plain message (it is no fault of the
    // program, so no exception report), and the editor stays on the row.
    data.Cursor.FailNextPost("disk full");
    form->MoveNext();
    ASSERT_EQ(services.Messages.size(), 1u);
    EXPECT_EQ(services.Messages[0], "disk full");
    EXPECT_EQ(services.MessageKinds[0], TMsgKind::Error);
    EXPECT_EQ(data.Cursor.GetCurrentRow(), 0);
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Edit);
    EXPECT_EQ(data.Cursor.GetValue(1), QByteArray("xa"));
    form->FinishClose();
    EXPECT_EQ(data.Cursor.StoredValue(0, 1).value(), QByteArray("xa"));
}

TEST(FieldEditor, SearchCommandsFollowTheView)
{
    TFakeUserServices services{mbYes};
    TBlobFieldEditor editor;
    TLinkedCursor data(ftMemo, {QByteArray("alpha beta alpha"), QByteArray("[1]")});
    Bind(editor, data);
    TFieldEditForm* form = editor.GetEditForm();
    form->PrepareShow();
    EXPECT_TRUE(Action(editor, "mniSearchFind")->isEnabled());
    EXPECT_TRUE(Action(editor, "mniSearchReplace")->isEnabled());
    auto* memo = editor.GetSelector()->FindForm<TMemoDBViewForm>();
    // The second argument makes the search case-sensitive, so "BETA" is not found; the
    // case-insensitive ReplaceAll replaces both "alpha" occurrences and returns 2.
    EXPECT_TRUE(memo->FindNext(QStringLiteral("beta"), false));
    EXPECT_EQ(memo->Memo()->textCursor().selectedText(), QStringLiteral("beta"));
    EXPECT_FALSE(memo->FindNext(QStringLiteral("BETA"), true));
    EXPECT_EQ(memo->ReplaceAll(QStringLiteral("ALPHA"), QStringLiteral("x"), false), 2);
    EXPECT_EQ(memo->Memo()->toPlainText(), QStringLiteral("x beta x"));
    EXPECT_TRUE(memo->IsModified());
    form->MoveNext();  // asks (fake: Yes) and posts
    EXPECT_EQ(data.Cursor.StoredValue(0, 1).value(), QByteArray("x beta x"));
    EXPECT_EQ(CurrentCaption(editor), QStringLiteral("JSON"));
    // The JSON view chosen for "[1]" offers no search, so all three search actions are disabled.
    EXPECT_FALSE(Action(editor, "mniSearchFind")->isEnabled());
    EXPECT_FALSE(Action(editor, "mniSearchFindNext")->isEnabled());
    EXPECT_FALSE(Action(editor, "mniSearchReplace")->isEnabled());
    form->FinishClose();
}

TEST(FieldEditor, FontIsKeptInTheSettings)
{
    TFakeFontChooser chooser;
    TStringEditor editor;
    TLinkedCursor data(ftString, {QByteArray("x")});
    Bind(editor, data);
    editor.GetEditForm()->PrepareShow();
    editor.GetEditForm()->findChild<QAction*>("mniFont")->trigger();
    // The stored font setting must match this exact text, built from the fake chooser's family,
    // size and bold flag.
    EXPECT_EQ(ReadAppSetting(AppSettingFont), "1, \"Mono Test\", 13, [Bold], [clWindowText]");
    // A new memo view starts with the stored font.
    TMemoDBViewForm memo;
    EXPECT_EQ(memo.Memo()->font().family(), QStringLiteral("Mono Test"));
    EXPECT_EQ(memo.Memo()->font().pointSize(), 13);
    EXPECT_TRUE(memo.Memo()->font().bold());
    editor.GetEditForm()->FinishClose();
    // Clears the setting so other tests start from the default font.
    WriteAppSetting(AppSettingFont, "");
}

TEST(FieldEditor, EditRunsTheModalWindow)
{
    TFakeUserServices services{mbYes};
    TBlobFieldEditor editor;
    TLinkedCursor data(ftBlob, {PngBytes()});
    Bind(editor, data);
    QString shownTab;
    // A zero-delay timer fires inside the modal loop started by Edit; it records the shown tab and
    // closes the window so that Edit returns.
    QTimer::singleShot(0, [&] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            auto* pages = window->findChild<QTabWidget*>("pgcData");
            shownTab = pages->tabText(pages->currentIndex());
            window->close();
        }
    });
    EXPECT_TRUE(editor.Edit());
    EXPECT_EQ(shownTab, QStringLiteral("Image"));
    // The picture was not changed, so closing asks nothing and leaves the record in Browse.
    EXPECT_TRUE(services.Questions.empty());
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
}

TEST(FieldEditor, AFailingViewLeavesAHiddenTab)
{
    QTabWidget pages;
    TBlobDBViewFormSelector selector;
    selector.SetPageControl(&pages);
    selector.AddForm(viMemo, [](QWidget* sheet) -> TDBViewForm* { return new TMemoDBViewForm(sheet); });
    // A throwing factory still adds a page, but with no form, an empty caption and a hidden tab,
    // so later indices keep their places. The viHex slot holds an Xml form here, showing that
    // lookup goes by class and not by slot.
    selector.AddForm(viRich, [](QWidget*) -> TDBViewForm* { throw std::runtime_error("no rich text"); });
    selector.AddForm(viHex, [](QWidget* sheet) -> TDBViewForm* { return new TXmlDBViewForm(sheet); });
    ASSERT_EQ(selector.FormCount(), 3);
    EXPECT_EQ(pages.count(), 3);
    EXPECT_EQ(selector.FormAt(1), nullptr);
    EXPECT_TRUE(selector.CaptionAt(1).isEmpty());
    EXPECT_FALSE(pages.isTabVisible(1));
    EXPECT_EQ(selector.IndexOfFormClass<TXmlDBViewForm>(), 2);
    EXPECT_EQ(selector.IndexOfFormClass<TAlterImageDBViewForm>(), -1);
}

// A long note (a document naming many words the Rich view does not keep)
// wraps inside the window: the window keeps the size it has and stays on
// the screen, and the next value opens at that size too.
TEST(FieldEditor, ALongNoteWrapsAndLeavesTheWindowsSize)
{
    QByteArray words;
    // Builds 40 distinct unknown control words with two-letter suffixes from i / 26 and i % 26,
    // for example i = 27 gives "bb". With "and 30 more" expected, the note names 10 of them and
    // counts the rest.
    for (int i = 0; i < 40; ++i)
        words += QByteArray("\\unknownlongcontrolword") + char('a' + i / 26) + char('a' + i % 26) + ' ';
    TBlobFieldEditor editor;
    TLinkedCursor data(ftBlob, {QByteArray("{\\rtf1 ") + words + "text}", QByteArray("{\\rtf1 plain text}")});
    Bind(editor, data);
    TFieldEditForm* form = editor.GetEditForm();
    // The size before the first showing is the baseline that the later showings must keep.
    const QSize size = form->size();
    const QRect screen = form->screen()->availableGeometry();
    ASSERT_LE(size.width(), screen.width());
    form->PrepareShow();
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(CurrentCaption(editor), QStringLiteral("Rich"));
    auto* note = form->findChild<QTabWidget*>("pgcData")->currentWidget()->findChild<QLabel*>("lblViewNote");
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("and 30 more"))) << note->text().toStdString();
    EXPECT_EQ(form->size(), size);
    // The note's right edge stays within the form, so the long text wraps instead of widening the
    // window.
    EXPECT_LE(note->mapTo(form, QPoint(note->width(), 0)).x(), form->width());
    // The next record, plain RTF, opens at the same size.
    Action(editor, "actNext")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->size(), size);
    form->hide();
    // A window made larger than the screen opens within it.
    form->resize(screen.width() + 500, size.height());
    form->PrepareShow();
    EXPECT_LE(form->width(), screen.width());
    form->FinishClose();
}
