/*
 * Checks that the blob field editor reads large values sparingly. Each test counts whole-value and
 * part reads on an in-memory cursor or a database-backed data set while the form is prepared, its
 * tabs are visited, records are moved and the form is closed. The helpers find the editor's tab
 * widget and hex view and walk every tab with event processing so each view loads. PrepareShow
 * comes before any view is inspected, and FinishClose ends each showing; after it the data link
 * must no longer hold the value.
 */
#include "DbTestSupport.h"
#include "ui/common/FakeUserServices.h"
#include "ui/views/ViewTestSupport.h"

#include "ui/fieldeditor/UBlobFieldEditor.h"
#include "ui/fieldeditor/UFieldEditForm.h"
#include "ui/sql/USqlDataSet.h"
#include "ui/views/UAlterBlobHexDBViewForm.h"
#include "ui/viewparts/UHexView.h"
#include "ui/views/UMemoDBViewForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Fills the array deterministically: each byte is the top eight bits of a 32-bit linear
// congruential step from a fixed seed. Calls with the same size therefore give equal arrays, and
// unsigned wrap-around keeps every step defined.
QByteArray SomeBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 seed = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
}

QTabWidget* Pages(TFieldEditor& editor)
{
    return editor.GetEditForm()->findChild<QTabWidget*>("pgcData");
}

THexView* HexOf(TFieldEditor& editor)
{
    // Precondition: the edit form has a TAlterBlobHexDBViewForm child, because the result of
    // findChild is used without a check.
    return editor.GetEditForm()->findChild<TAlterBlobHexDBViewForm*>()->HexEditor();
}

void VisitEveryTab(TFieldEditor& editor)
{
    QTabWidget* pages = Pages(editor);
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        // Processing events after each switch lets the newly current view load its value before
        // the next switch, and those loads are what the read counts measure.
        QApplication::processEvents();
    }
}

}  // namespace

// The view choice, the picture probe and the hex view need parts of the
// value; the other views share one whole read per showing, and closing lets
// go of it.
TEST(FieldEditorLargeValue, AValueIsReadOncePerShowing)
{
    TFakeUserServices services{mbYes};
    const QByteArray value = SomeBytes(300000);
    // The initial Hex showing costs no whole read when the cursor serves parts, and exactly one
    // when it can only give whole values.
    for (const bool byParts : {true, false}) {
        SCOPED_TRACE(byParts ? "cursor reads by parts" : "cursor reads whole values only");
        TBlobFieldEditor editor;
        TLinkedCursor data(ftBlob, {value, QByteArray("second")});
        data.Cursor.SetValueParts(byParts);
        editor.SetDataField("Value");
        editor.SetCursor(&data.Cursor);
        TFieldEditForm* form = editor.GetEditForm();
        form->PrepareShow();
        EXPECT_EQ(Pages(editor)->tabText(Pages(editor)->currentIndex()), QStringLiteral("Hex"));
        EXPECT_EQ(data.Cursor.WholeReadCount(), byParts ? 0 : 1);
        EXPECT_EQ(HexOf(editor)->Bytes(value.size() - 16, 16), value.right(16));
        VisitEveryTab(editor);
        // Both modes end at one whole read, because every view that needs the whole value shares
        // it.
        EXPECT_EQ(data.Cursor.WholeReadCount(), 1);
        form->FinishClose();
        EXPECT_FALSE(editor.GetEditForm()->GetDataLink()->HoldsValue());
        EXPECT_GE(data.Cursor.ReleaseCount(), 1);

        // The next showing reads again, once; so does the next record.
        form->PrepareShow();
        VisitEveryTab(editor);
        // Showing again reads once more (2), and moving to the second record reads once more again
        // (3).
        EXPECT_EQ(data.Cursor.WholeReadCount(), 2);
        form->MoveNext();
        VisitEveryTab(editor);
        EXPECT_EQ(data.Cursor.WholeReadCount(), 3);
        form->FinishClose();
    }
}

// A value larger than any view shows whole, and no picture: every view
// reads only the first part it shows (or its size), never the whole value.
TEST(FieldEditorLargeValue, ViewsShowingAPartReadOnlyThatPart)
{
    TFakeUserServices services{mbYes};
    // 17 * 1024 * 1024 bytes, which the text view's note reports as "of 17.0 MiB".
    const QByteArray value = SomeBytes(17 * 1024 * 1024);
    TBlobFieldEditor editor;
    TLinkedCursor data(ftBlob, {value});
    data.Cursor.SetValueParts(true);
    editor.SetDataField("Value");
    editor.SetCursor(&data.Cursor);
    TFieldEditForm* form = editor.GetEditForm();
    form->PrepareShow();
    Pages(editor)->setCurrentIndex(0);
    auto* text = editor.GetEditForm()->findChild<TMemoDBViewForm*>();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->NoteText().indexOf(QStringLiteral("of 17.0 MiB")), -1) << text->NoteText().toStdString();
    VisitEveryTab(editor);
    EXPECT_EQ(data.Cursor.WholeReadCount(), 0);
    // No value is held even before closing, because only parts were ever read.
    EXPECT_FALSE(form->GetDataLink()->HoldsValue());
    form->FinishClose();
}

class FieldEditorOnADatabase : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        // One row with a 4 MiB random blob, large enough that the hex view must page through
        // windows.
        Run("CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB);"
            "INSERT INTO t VALUES(1, randomblob(4 * 1024 * 1024));");
    }
    QByteArray Stored(const std::string& sql)
    {
        // Wraps the query in hex() so the scalar comes back as text, then decodes it, giving the
        // stored bytes for an exact comparison; the query must yield a single value.
        return QByteArray::fromHex(QByteArray::fromStdString(Scalar("select hex((" + sql + "))")));
    }
};

TEST_F(FieldEditorOnADatabase, TheHexViewOfALargeValueReadsOnlyWindows)
{
    TFakeUserServices services{mbYes};
    TSqlDataSet dataSet(&Connection);
    dataSet.Open("select id, data from t");
    TBlobFieldEditor editor;
    editor.SetDataField("data");
    editor.SetCursor(&dataSet);
    TFieldEditForm* form = editor.GetEditForm();
    // Gives the hex view a real size so it paints some rows and reads the windows behind them.
    form->resize(700, 430);
    form->PrepareShow();
    form->show();
    QApplication::processEvents();
    THexView* hex = HexOf(editor);
    ASSERT_TRUE(hex->isVisible());
    EXPECT_EQ(hex->DataSize(), 4 * 1024 * 1024);
    EXPECT_GT(hex->LastPaintedRows(), 0);
    EXPECT_LE(hex->WindowReads(), 2);
    // To the end: one more window, the last bytes as stored.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End moves to the end of the data, which needs at most one more window.
    QApplication::sendEvent(hex, &end);
    QApplication::processEvents();
    EXPECT_LE(hex->WindowReads(), 3);
    EXPECT_EQ(hex->Bytes(hex->DataSize() - 16, 16), Stored("select substr(data, -16) from t"));
    EXPECT_EQ(dataSet.WholeReadCount(), 0);
    // The probe's sample and the windows: parts, never the whole value.
    EXPECT_LE(dataSet.PartReadCount(), 6);

    // Saving it to a file reads it by parts too.
    TTempDir dir;
    services.Files = {dir.File("out.bin")};
    // SaveCurrent writes to the path queued in services.Files.
    form->SaveCurrent();
    EXPECT_EQ(dataSet.WholeReadCount(), 0);
    EXPECT_EQ(services.Messages.back(), "File " + dir.File("out.bin") + " saved.");
    EXPECT_EQ(QByteArray::fromStdString(ReadWholeFile(dir.File("out.bin"))), Stored("select data from t"));
    form->hide();
    form->FinishClose();
    EXPECT_FALSE(form->GetDataLink()->HoldsValue());
}

TEST_F(FieldEditorOnADatabase, LoadingAFileIntoTheHexViewWritesItsBytesOnly)
{
    TFakeUserServices services{mbYes};
    TSqlDataSet dataSet(&Connection);
    dataSet.Open("select id, data from t");
    TBlobFieldEditor editor;
    editor.SetDataField("data");
    editor.SetCursor(&dataSet);
    TFieldEditForm* form = editor.GetEditForm();
    form->PrepareShow();
    TTempDir dir;
    const QByteArray bytes = SomeBytes(100000);
    WriteWholeFile(dir.File("in.bin"), bytes.toStdString());
    services.Files = {dir.File("in.bin")};
    form->LoadCurrent();
    THexView* hex = HexOf(editor);
    EXPECT_EQ(hex->Data(), bytes);
    form->FinishClose();  // answers Yes to "Save Changes?"
    // The loaded 100000 bytes replace the stored 4 MiB value entirely.
    EXPECT_EQ(Stored("select data from t where id = 1"), bytes);
}
