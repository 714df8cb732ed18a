// One suite run against every large-object view: set a value, clear it,
// modified state, save to a file and load it back, a cancelled load.
#include "ui/common/FakeUserServices.h"
#include "TestSupport.h"
#include "ui/views/ViewTestSupport.h"

#include "ui/views/UAlterBinaryHexDBViewForm.h"
#include "ui/views/UAlterBlobHexDBViewForm.h"
#include "ui/views/UAlterImageDBViewForm.h"
#include "ui/viewparts/UHexView.h"
#include "ui/viewparts/UImageBox.h"
#include "ui/viewparts/UHtmlBrowser.h"
#include "ui/views/UHtmlDBViewForm.h"
#include "ui/views/UJsonDBViewForm.h"
#include "ui/views/UMemoDBViewForm.h"
#include "ui/views/USimpleRichDBViewForm.h"
#include "ui/views/UXmlDBViewForm.h"

#include "ui/views/UQsci.h"

#include <QPlainTextEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {
// Its plain text is "Hello rich text" and a paragraph end, which TRichTraits::ShownSample expects,
// so the bold switches must drop out of what the view shows.
const char SampleRtf[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello \\b rich\\b0  text\\par}";

// Per view: the field kind, a sample value, what the view shows of it, how
// a user changes it (nothing for views the user cannot edit) and the file
// extension.
struct TMemoTraits {
    using View = TMemoDBViewForm;
    static constexpr TFieldType Kind = ftMemo;
    // Lines end in CR LF here while ShownSample has LF only, so the first test needs the memo to
    // show each CR LF as one line break.
    static QByteArray Sample() { return "line one\r\nline two\r\n"; }
    static QString Shown(View& v) { return v.Memo()->toPlainText(); }
    static QString ShownSample() { return QStringLiteral("line one\nline two\n"); }
    static bool Edit(View& v)
    {
        // Moving to the end first puts the insertion after the last line end, whatever the cursor
        // position after loading.
        v.Memo()->moveCursor(QTextCursor::End);
        v.Memo()->insertPlainText(QStringLiteral("three"));
        return true;
    }
    // The written value keeps CR LF although the memo shows LF, so the view must restore the
    // field's line ends when it writes back; "three" has no line end because it follows the last
    // one.
    static QByteArray Edited() { return "line one\r\nline two\r\nthree"; }
    static const char* Ext() { return "txt"; }
};

struct TBinaryHexTraits {
    using View = TAlterBinaryHexDBViewForm;
    static constexpr TFieldType Kind = ftVarBytes;
    // The length 3 is needed because the literal holds a zero byte, where a plain char*
    // constructor would stop.
    static QByteArray Sample() { return QByteArray("\x01\x00\xff", 3); }
    static QString Shown(View& v) { return QString::fromLatin1(v.HexEditor()->Data().toHex()); }
    static QString ShownSample() { return QStringLiteral("0100ff"); }
    // Returning false marks a view the user cannot edit: UserChangeIsWrittenIntoTheField then only
    // checks that IsModified stays false and returns before Edited is read.
    static bool Edit(View&) { return false; }
    static QByteArray Edited() { return {}; }
    static const char* Ext() { return "bin"; }
};

// Sample, ShownSample, Edited and Ext come from TBinaryHexTraits; View, Kind, Shown and Edit are
// declared again because the suite reads this field kind and calls Shown and Edit with this view
// type.
struct TBlobHexTraits : TBinaryHexTraits {
    using View = TAlterBlobHexDBViewForm;
    static constexpr TFieldType Kind = ftBlob;
    static QString Shown(View& v) { return QString::fromLatin1(v.HexEditor()->Data().toHex()); }
    static bool Edit(View&) { return false; }
};

struct TRichTraits {
    using View = TSimpleRichDBViewForm;
    static constexpr TFieldType Kind = ftMemo;
    static QByteArray Sample() { return SampleRtf; }
    static QString Shown(View& v) { return v.RichMemo()->toPlainText(); }
    static QString ShownSample() { return QStringLiteral("Hello rich text\n"); }
    // Inserts one character at the start; with Edited empty the suite checks only that the written
    // bytes differ from SampleRtf and that reloading them shows other text.
    static bool Edit(View& v)
    {
        v.RichMemo()->moveCursor(QTextCursor::Start);
        v.RichMemo()->insertPlainText(QStringLiteral(">"));
        return true;
    }
    static QByteArray Edited() { return {}; }  // checked by reading it back
    static const char* Ext() { return "rtf"; }
};

// Traits shared by the two editor-based views; the extension comes in as a named char array
// because a string literal cannot be a non-type template argument, which is why XmlExt and JsonExt
// exist. Each derived struct adds Sample, ShownSample and Edited, the last being Sample plus the
// space Edit appends.
template <typename TView, const char* ExtText>
struct TSciTraits {
    using View = TView;
    static constexpr TFieldType Kind = ftMemo;
    static QString Shown(View& v) { return v.Editor()->text(); }
    static bool Edit(View& v)
    {
        v.Editor()->append(QStringLiteral(" "));
        return true;
    }
    static const char* Ext() { return ExtText; }
};

constexpr char XmlExt[] = "xml";
constexpr char JsonExt[] = "json";

struct TXmlTraits : TSciTraits<TXmlDBViewForm, XmlExt> {
    // UTF-8 bytes with CR LF ends; ShownSample keeps the CR LF, so unlike the memo this editor
    // shows line ends as stored while still decoding UTF-8.
    static QByteArray Sample() { return "<a>\r\n<b>\xc3\xa9</b>\r\n</a>"; }
    static QString ShownSample() { return QString::fromUtf8("<a>\r\n<b>é</b>\r\n</a>"); }
    static QByteArray Edited() { return Sample() + " "; }
};

struct TJsonTraits : TSciTraits<TJsonDBViewForm, JsonExt> {
    static QByteArray Sample() { return "[1, \"\xe2\x82\xac\"]"; }
    static QString ShownSample() { return QString::fromUtf8("[1, \"€\"]"); }
    static QByteArray Edited() { return Sample() + " "; }
};

struct THtmlTraits {
    using View = THtmlDBViewForm;
    static constexpr TFieldType Kind = ftMemo;
    static QByteArray Sample() { return "<html><body><p>Hello <b>web</b></p></body></html>"; }
    static QString Shown(View& v) { return v.HtmlPanel()->toPlainText(); }
    static QString ShownSample() { return QStringLiteral("Hello web"); }
    static bool Edit(View&) { return false; }
    static QByteArray Edited() { return {}; }
    static const char* Ext() { return "html"; }
};

struct TImageTraits {
    using View = TAlterImageDBViewForm;
    static constexpr TFieldType Kind = ftBlob;
    static QByteArray Sample() { return PngBytes(); }
    // Gives "width x height" only while a picture is loaded, so a cleared or failed view shows an
    // empty string; ShownSample expects PngBytes() with no arguments to be 4 by 3 pixels.
    static QString Shown(View& v)
    {
        const QSize size = v.ImageBox()->Image().size();
        return v.IsImageLoaded() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : QString();
    }
    static QString ShownSample() { return QStringLiteral("4x3"); }
    static bool Edit(View&) { return false; }
    static QByteArray Edited() { return {}; }
    static const char* Ext() { return "png"; }
};

// Fixture for one traits type. Members are built in declaration order and destroyed in reverse, so
// ViewForm is destroyed before Data, whose link it is given.
template <typename T>
class DBViewFormSuite : public ::testing::Test {
protected:
    using View = typename T::View;

    // Each test queues file names for LoadFromFile and SaveToFile in Services.Files, an empty name
    // standing for a cancelled choice, and reads what was said from Services.Messages.
    TFakeUserServices Services{mbYes};
    TTempDir Dir;
    // Two records: the sample first, which the view shows on linking, and "other" second, into
    // which SaveToFileAndLoadBack loads the saved file.
    TLinkedCursor Data{T::Kind, {T::Sample(), QByteArray("other")}};
    View ViewForm;
};

using ViewTraits = ::testing::Types<TMemoTraits, TBinaryHexTraits, TBlobHexTraits, TRichTraits, TXmlTraits,
                                   TJsonTraits, THtmlTraits, TImageTraits>;
// Every TYPED_TEST below runs once for each of the eight traits types in ViewTraits.
TYPED_TEST_SUITE(DBViewFormSuite, ViewTraits);
}

TYPED_TEST(DBViewFormSuite, SetValueShowsItUnmodified)
{
    this->ViewForm.SetDataLink(&this->Data.Link);
    EXPECT_EQ(TypeParam::Shown(this->ViewForm), TypeParam::ShownSample());
    EXPECT_FALSE(this->ViewForm.IsModified());
    // Posting with nothing modified must leave the record in Browse rather than putting it into
    // Edit.
    this->ViewForm.PostIfModified();
    EXPECT_EQ(this->Data.Cursor.GetState(), TRecordState::Browse);
    EXPECT_FALSE(this->ViewForm.windowTitle().isEmpty());
}

TYPED_TEST(DBViewFormSuite, ClearLetsGoOfTheValue)
{
    this->ViewForm.SetDataLink(&this->Data.Link);
    // Clearing only lets go of what is shown; it is no edit, so posting writes nothing and the
    // stored value is still the sample.
    this->ViewForm.ClearView();
    EXPECT_FALSE(this->ViewForm.IsModified());
    this->ViewForm.PostIfModified();
    EXPECT_EQ(this->Data.Cursor.GetState(), TRecordState::Browse);
    EXPECT_EQ(this->Data.Stored(), TypeParam::Sample());
}

TYPED_TEST(DBViewFormSuite, UserChangeIsWrittenIntoTheField)
{
    this->ViewForm.SetDataLink(&this->Data.Link);
    // Views the user cannot edit stop here after checking that linking alone marks nothing
    // modified.
    if (!TypeParam::Edit(this->ViewForm)) {
        EXPECT_FALSE(this->ViewForm.IsModified());
        return;
    }
    EXPECT_TRUE(this->ViewForm.IsModified());
    this->ViewForm.PostIfModified();
    EXPECT_FALSE(this->ViewForm.IsModified());
    // PostIfModified writes into the current record and leaves it in Edit, not posted, and clears
    // the view's modified flag.
    EXPECT_EQ(this->Data.Cursor.GetState(), TRecordState::Edit);
    const QByteArray written = this->Data.Cursor.GetValue(1);
    // An empty Edited means the exact bytes are not fixed, as for RTF, so only the difference from
    // the sample is checked.
    if (!TypeParam::Edited().isEmpty()) {
        EXPECT_EQ(written, TypeParam::Edited());
    }
    EXPECT_NE(written, TypeParam::Sample());
    // Loading the written value shows the change.
    this->ViewForm.SetDataLink(&this->Data.Link);
    EXPECT_NE(TypeParam::Shown(this->ViewForm), TypeParam::ShownSample());
}

TYPED_TEST(DBViewFormSuite, ReadOnlyLinkTakesNoChange)
{
    this->Data.Link.SetReadOnly(true);
    this->ViewForm.SetDataLink(&this->Data.Link);
    // Edit's result is ignored: on a read-only link even an editable view must stay unmodified.
    TypeParam::Edit(this->ViewForm);
    EXPECT_FALSE(this->ViewForm.IsModified());
    const std::string file = this->Dir.File("in.dat");
    WriteWholeFile(file, "new");
    this->Services.Files = {file};
    // The file exists and is readable, so this failure is the read-only link's, not a missing
    // file's.
    EXPECT_THROW(this->ViewForm.LoadFromFile(), std::runtime_error);
    this->ViewForm.PostIfModified();
    EXPECT_EQ(this->Data.Cursor.GetState(), TRecordState::Browse);
    EXPECT_EQ(this->Data.Stored(), TypeParam::Sample());
}

TYPED_TEST(DBViewFormSuite, SaveToFileAndLoadBack)
{
    this->ViewForm.SetDataLink(&this->Data.Link);
    const std::string file = this->Dir.File(std::string("value.") + TypeParam::Ext());
    this->Services.Files = {file};
    // SaveToFile takes the one queued name; exactly one message confirms it and the file holds the
    // field's bytes with no conversion.
    this->ViewForm.SaveToFile();
    ASSERT_EQ(this->Services.Messages.size(), 1u);
    EXPECT_EQ(this->Services.Messages[0], "File " + file + " saved.");
    EXPECT_EQ(ReadWholeFile(file), TypeParam::Sample().toStdString());

    // Another record's view loads the file into its field.
    this->ViewForm.ClearView();
    // Record 1 held "other", so equality with Sample afterwards shows the file's bytes were taken.
    ASSERT_TRUE(this->Data.Cursor.MoveTo(1));
    this->ViewForm.SetDataLink(&this->Data.Link);
    this->Services.Files = {file};
    this->ViewForm.LoadFromFile();
    this->ViewForm.PostIfModified();
    // Loading goes through the view: the record is in Edit only after PostIfModified, and
    // Cursor.Post then commits it so the stored value matches too.
    EXPECT_EQ(this->Data.Cursor.GetState(), TRecordState::Edit);
    EXPECT_EQ(this->Data.Cursor.GetValue(1), TypeParam::Sample());
    EXPECT_EQ(TypeParam::Shown(this->ViewForm), TypeParam::ShownSample());
    this->Data.Cursor.Post();
    EXPECT_EQ(this->Data.Cursor.StoredValue(1, 1), TypeParam::Sample());
}

TYPED_TEST(DBViewFormSuite, CancelledOrFailedLoadChangesNothing)
{
    this->ViewForm.SetDataLink(&this->Data.Link);
    // An empty name stands for a cancelled choice: LoadFromFile returns without throwing, unlike
    // the missing file next, and neither marks the view modified nor changes what it shows.
    this->Services.Files = {""};
    this->ViewForm.LoadFromFile();
    this->Services.Files = {this->Dir.File("missing.file")};
    EXPECT_THROW(this->ViewForm.LoadFromFile(), std::runtime_error);
    EXPECT_FALSE(this->ViewForm.IsModified());
    this->ViewForm.PostIfModified();
    EXPECT_EQ(this->Data.Cursor.GetState(), TRecordState::Browse);
    EXPECT_EQ(TypeParam::Shown(this->ViewForm), TypeParam::ShownSample());
    // A cancelled save writes nothing and says nothing.
    this->Services.Files = {""};
    this->ViewForm.SaveToFile();
    // Messages is still empty here, so neither the cancelled nor the failed load said anything;
    // the failure reached the caller only as the exception.
    EXPECT_TRUE(this->Services.Messages.empty());
}
