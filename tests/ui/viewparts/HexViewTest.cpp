/*
 * Exercises the hex view and the layout functions behind it. The layout functions format a row,
 * count rows and size the offset column. The view holds a value either in memory or through a
 * reader callback that it asks for windows, supports selection copied as hex text, and offers
 * keyboard navigation exposed to accessibility as read-only text with one line per row. Painting
 * is forced with grab or repaint, and LastPaintedRows reports how many rows the last paint drew.
 * This lets the tests check that the work follows the visible area, not the value's size.
 */
#include "ui/viewparts/UHexLayout.h"
#include "ui/viewparts/UHexView.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QClipboard>
#include <QElapsedTimer>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

TEST(HexView, RowTexts)
{
    // The length is given explicitly because the literal holds a NUL byte. Row 0 shows 16 bytes in
    // two groups of 8, with 00, 7F and FF as dots in the text column. Row 1 holds the remaining 9
    // bytes, padded so its text column lines up with row 0.
    const QByteArray bytes("ABC\x00\x7f\xff" "0123456789abcdefXYZ", 25);
    EXPECT_EQ(HexRowText(bytes, 0),
              QStringLiteral("00000000  41 42 43 00 7F FF 30 31  32 33 34 35 36 37 38 39  ABC...0123456789"));
    EXPECT_EQ(HexRowText(bytes, 1),
              QStringLiteral("00000010  61 62 63 64 65 66 58 59  5A                       abcdefXYZ"));
    // The row count is the size divided by 16, rounded up: 16 bytes give 1 row and 17 give 2.
    EXPECT_EQ(HexRowCount(0), 0);
    EXPECT_EQ(HexRowCount(16), 1);
    EXPECT_EQ(HexRowCount(17), 2);
    // The offset column keeps 8 digits while the largest offset fits and widens to 9 once it needs
    // a ninth.
    EXPECT_EQ(HexOffsetDigits(0xFFFFFFFFLL), 8);
    EXPECT_EQ(HexOffsetDigits(0x100000000LL), 9);
    EXPECT_EQ(BytesToHexText(QByteArray("\x01\xab", 2)), QStringLiteral("01 AB"));
}

TEST(HexView, ValuesOfAnySizeShowAtOnce)
{
    // The sizes are empty, shorter than one row, and 50 MiB, so a paint that grew with the value's
    // size would show up.
    const qint64 sizes[] = {0, 3, 50LL * 1024 * 1024};
    for (const qint64 size : sizes) {
        THexView view;
        view.resize(640, 400);
        view.show();
        QByteArray value(static_cast<qsizetype>(size), 'x');
        if (size > 0)
            value[size - 1] = 'z';
        view.SetData(value);
        // One buffer, shared with the caller.
        EXPECT_EQ(view.Data().constData(), value.constData());
        view.grab();
        // A paint draws at most one row past the visible count (a partly shown bottom row), and
        // fewer when the value is short: 3 bytes give 1 row and empty gives 0.
        EXPECT_EQ(view.LastPaintedRows(), static_cast<int>(std::min<qint64>(HexRowCount(size), view.VisibleRows() + 1)))
            << size;
        EXPECT_LE(view.LastPaintedRows(), view.VisibleRows() + 1);
        // The last row can be scrolled into sight and painted.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.grab();
        if (size > 0) {
            // After scrolling to the maximum, the top row plus the painted rows reach the row
            // count, so the last row was drawn.
            EXPECT_GE(view.TopRow() + view.LastPaintedRows(), HexRowCount(size)) << size;
        }
        view.selectAll();
        EXPECT_EQ(view.SelectionLength(), size);
        view.Clear();
        EXPECT_EQ(view.Data().size(), 0);
    }
}

TEST(HexView, SelectionCopiesHexText)
{
    THexView view;
    view.SetData(QByteArray("\x00\x01\x02\x03\x04", 5));
    // Selects 3 bytes starting at byte 1.
    view.SetSelection(1, 3);
    EXPECT_EQ(view.SelectedHexText(), QStringLiteral("01 02 03"));
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("01 02 03"));
    // A selection past the end is clipped: start 4 with length 10 over 5 bytes leaves 1 byte, and
    // a start beyond the end leaves 0.
    view.SetSelection(4, 10);
    EXPECT_EQ(view.SelectionLength(), 1);
    view.SetSelection(9, 1);
    EXPECT_EQ(view.SelectionLength(), 0);
}

// A value that is not in memory: the view asks its reader for windows
// around the rows it paints, never for the whole value.
TEST(HexView, AValueFromAReaderIsReadAWindowAtATime)
{
    // 200 MiB is a multiple of 16, so the extra 5 bytes leave a final row holding only 5 bytes.
    const qint64 size = 200LL * 1024 * 1024 + 5;
    std::vector<std::pair<qint64, qint64>> reads;
    // Each byte depends on its offset, including the offset's high bits, so bytes read from the
    // wrong offset fail the check at the end.
    const auto byteAt = [](qint64 at) { return static_cast<char>((at * 7 + (at >> 16)) & 0xFF); };
    THexView view;
    view.resize(600, 400);
    view.SetSource(size, [&](qint64 offset, qint64 length) {
        reads.emplace_back(offset, length);
        // Clips the request to the end of the value, so a window reaching past the end returns
        // fewer bytes.
        QByteArray bytes(static_cast<qsizetype>(std::min(length, size - offset)), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = byteAt(offset + i);
        return bytes;
    });
    view.show();
    // Lets the show and the layout settle before the forced repaint.
    QApplication::processEvents();
    view.viewport()->repaint();
    EXPECT_GT(view.LastPaintedRows(), 0);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->repaint();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    view.viewport()->repaint();
    // Scrolling within the window reads nothing more.
    const size_t before = reads.size();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 10);
    view.viewport()->repaint();
    EXPECT_EQ(reads.size(), before);
    ASSERT_FALSE(reads.empty());
    // Three jumps (top, bottom, middle) took at most four reads, so each paint needed at most
    // about one window.
    EXPECT_LE(reads.size(), 4u);
    for (const auto& [offset, length] : reads) {
        // Every request starts on a row boundary and covers at most one window plus one row.
        EXPECT_LE(length, THexView::WindowSize + HexBytesPerRow);
        EXPECT_EQ(offset % HexBytesPerRow, 0);
    }
    // Reading the last 5 bytes through the reader checks that offsets pass through unchanged near
    // the end of the value.
    const QByteArray last = view.Bytes(size - 5, 5);
    ASSERT_EQ(last.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(last[i], byteAt(size - 5 + i));
    // A reader that fails shows empty rows, and no exception leaves the view.
    view.SetSource(1000, [](qint64, qint64) -> QByteArray { throw std::runtime_error("gone"); });
    view.viewport()->repaint();
    EXPECT_EQ(view.Bytes(0, 16), QByteArray());
}

// The keys move a reading cursor that a screen reader reads as the text
// cursor of read-only text, a line a row: the row at the cursor is its line.
TEST(HexView, AReaderReadsTheRowAtTheCursor)
{
    THexView view;
    // At a height of 100 only a few rows fit, so Ctrl+End must scroll the view.
    view.resize(600, 100);
    view.show();
    // 40 full rows plus a 3-byte row; the 'Z' at column 2 of row 1 makes that row distinct.
    QByteArray bytes(40 * HexBytesPerRow + 3, 'A');
    bytes[HexBytesPerRow + 2] = 'Z';
    view.SetData(bytes);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(face, nullptr);
    QAccessibleTextInterface* text = face->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(face->state().readOnly);
    const auto press = [&view](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&view, &event);
    };
    const auto lineAtCursor = [text] {
        int start = 0;
        int end = 0;
        return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed();
    };
    struct TStep {
        int Key;
        Qt::KeyboardModifiers Mods;
        qint64 Byte;
    };
    // Left at a row start wraps to the previous row's last byte. Ctrl+End goes to the last byte,
    // 40 * 16 + 2. Down on the last row stays put.
    const TStep steps[] = {
        {Qt::Key_Down, Qt::NoModifier, HexBytesPerRow},
        {Qt::Key_Right, Qt::NoModifier, HexBytesPerRow + 1},
        {Qt::Key_End, Qt::NoModifier, 2 * HexBytesPerRow - 1},
        {Qt::Key_Home, Qt::NoModifier, HexBytesPerRow},
        {Qt::Key_Left, Qt::NoModifier, HexBytesPerRow - 1},
        {Qt::Key_End, Qt::ControlModifier, 40 * HexBytesPerRow + 2},
        {Qt::Key_Down, Qt::NoModifier, 40 * HexBytesPerRow + 2},
        {Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const TStep& step : steps) {
        press(step.Key, step.Mods);
        EXPECT_EQ(view.CurrentByte(), step.Byte) << step.Key;
        const qint64 row = step.Byte / HexBytesPerRow;
        // The accessible line at the cursor equals the formatted row text.
        EXPECT_EQ(lineAtCursor(), HexRowText(bytes, row).trimmed()) << step.Key;
        // The row is in sight.
        EXPECT_GE(row, view.TopRow());
        EXPECT_LT(row, view.TopRow() + view.VisibleRows());
    }
    // Ctrl+Home left the cursor at byte 0, so Down moves it to row 1, where the 'Z' shows at
    // column 2.
    press(Qt::Key_Down);
    EXPECT_EQ(lineAtCursor(), QStringLiteral("00000010  41 41 5A 41 41 41 41 41  41 41 41 41 41 41 41 41  AAZAAAAAAAAAAAAA"));
    // The text at the cursor starts with the current byte's hex digits.
    EXPECT_EQ(text->text(text->cursorPosition(), text->cursorPosition() + 2), QStringLiteral("41"));
    // The text spans 41 lines, the 40 full rows plus the partial one, at LineLength characters
    // each, less one.
    EXPECT_EQ(text->characterCount(), 41 * view.LineLength() - 1);
}
