#include "ui/common/FakeUserServices.h"
#include "TestSupport.h"
#include "ui/views/ViewTestSupport.h"

#include "ui/views/UAlterBinaryHexDBViewForm.h"
#include "ui/views/UMemoDBViewForm.h"
#include "ui/views/USimpleRichDBViewForm.h"

#include <QPlainTextEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

TEST(TextViews, MemoLoadsLinesAndSavesThemWithCrLf)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    const std::string in = dir.File("in.txt");
    WriteWholeFile(in, "one\ntwo\rthree");
    TLinkedCursor data(ftMemo, {QByteArray("old")});
    TMemoDBViewForm memo;
    memo.SetDataLink(&data.Link);
    services.Files = {in};
    memo.LoadFromFile();
    EXPECT_EQ(data.Cursor.GetValue(1), QByteArray("one\r\ntwo\r\nthree\r\n"));
    EXPECT_EQ(memo.Memo()->toPlainText(), QStringLiteral("one\ntwo\nthree\n"));

    const std::string out = dir.File("out.txt");
    services.Files = {out};
    memo.SaveToFile();
    EXPECT_EQ(ReadWholeFile(out), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(services.Filters.back(), "Text file (*.txt)|*.txt|All (*.*)|*.*");

    // A value with LF line ends keeps them when written back.
    TLinkedCursor lf(ftMemo, {QByteArray("a\nb")});
    memo.SetDataLink(&lf.Link);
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
    EXPECT_EQ(rich.RichMemo()->toPlainText(), QStringLiteral("{\\rtf1 broken"));
    rich.RichMemo()->insertPlainText(QStringLiteral("x"));
    EXPECT_FALSE(rich.IsModified());
    rich.SaveToField();
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);

    // Moving the caret or selecting changes nothing; typing does.
    ASSERT_TRUE(data.Cursor.MoveTo(1));
    rich.SetDataLink(&data.Link);
    EXPECT_TRUE(rich.IsRichText());
    EXPECT_FALSE(rich.RichMemo()->isReadOnly());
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
