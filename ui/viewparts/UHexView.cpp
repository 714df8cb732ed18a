/*
 * THexView is a scroll area that shows a value as hex rows, either from a whole QByteArray or from
 * a reader callback plus a size. Bytes serves every range through a cached Window of bytes read
 * around it, and painting, row texts, selection copy and Data all go through it. The selection
 * runs from Anchor to Caret, both inclusive, and is set by the mouse. Current is the keyboard
 * cursor and is kept apart from the selection. A factory installed once exposes the rows to
 * assistive tools as read-only text lines of LineLength characters, built on demand.
 */
#include "ui/viewparts/UHexView.h"

#include "ui/viewparts/UHexLayout.h"

#include "ui/common/UAccessibleReadOnlyText.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// The view as a reader reads it: read-only text, one line a row, the text
// cursor on the current byte. Lines are made when asked for, so a value of
// any size is read a row at a time.
class TAccessibleHexView : public TAccessibleReadOnlyText {
public:
    explicit TAccessibleHexView(THexView* view) : TAccessibleReadOnlyText(view) {}

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    // The offset is clamped because the accessible interface counts in int.
    int cursorPosition() const override { return int(std::min<qint64>(View()->TextCursorOffset(), INT_MAX)); }
    void setCursorPosition(int position) override
    {
        // The position is mapped to its row, and the cursor goes to that row's first byte: with 8
        // digits a line is 77 characters, so position 160 gives row 2 and byte 32.
        const qint64 row = position / View()->LineLength();
        View()->SetCurrentByte(row * HexBytesPerRow);
    }
    int characterCount() const override
    {
        const qint64 rows = HexRowCount(View()->DataSize());
        // Each row adds a newline in text(), but the last newline is not counted: 40 bytes make 3
        // rows and 3 * 77 - 1 = 230 characters.
        return int(std::min<qint64>(rows * View()->LineLength() - (rows > 0 ? 1 : 0), INT_MAX));
    }
    // At most a window of lines at a time: a reader asks for lines.
    QString text(int start, int end) const override
    {
        const int line = View()->LineLength();
        start = std::max(0, start);
        end = std::min(std::max(start, end), characterCount());
        // Also caps a request at MaxTextChars, so only rows near start are built even for a huge
        // value.
        end = std::min(end, start + MaxTextChars);
        QString result;
        // Builds whole lines from the one holding start, then cuts: start 80 with 77-character
        // lines begins at row 1 and skips 3 characters.
        for (qint64 row = start / line; row * line < end; ++row)
            result += View()->RowText(row) + QLatin1Char('\n');
        const int from = start % line;
        return result.mid(from, end - start);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const int count = characterCount();
        if (count == 0) {
            *start = *end = 0;
            return QString();
        }
        // Offsets outside the text are pulled to its first or last character.
        offset = std::clamp(offset, 0, count - 1);
        const int line = View()->LineLength();
        if (type == QAccessible::CharBoundary) {
            *start = offset;
            *end = offset + 1;
            return text(offset, offset + 1);
        }
        *start = offset - offset % line;
        *end = std::min(*start + line, count);
        return text(*start, *end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const int step = type == QAccessible::CharBoundary ? 1 : View()->LineLength();
        // Before the start there is no unit, so an empty range is returned.
        if (offset - step < 0) {
            *start = *end = 0;
            return QString();
        }
        return textAtOffset(offset - step, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const int step = type == QAccessible::CharBoundary ? 1 : View()->LineLength();
        if (offset + step >= characterCount()) {
            *start = *end = characterCount();
            return QString();
        }
        return textAtOffset(offset + step, type, start, end);
    }

private:
    static constexpr int MaxTextChars = 64 * 1024;
    THexView* View() const { return static_cast<THexView*>(widget()); }
};

QAccessibleInterface* HexViewFactory(const QString& className, QObject* object)
{
    // The class name is checked before qobject_cast confirms the object, so any other widget gets
    // no interface from here.
    if (className == QLatin1String("THexView") && object && object->isWidgetType())
        if (auto* view = qobject_cast<THexView*>(object))
            return new TAccessibleHexView(view);
    return nullptr;
}

}  // namespace

THexView::THexView(QWidget* parent) : QAbstractScrollArea(parent)
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // QFontInfo reports the font actually used; if it is not monospaced, the system fixed font at
    // the same size takes its place so that the columns line up.
    if (!QFontInfo(font).fixedPitch()) {
        const int size = font.pointSize();
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(size);
    }
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Static, so the factory is installed once for all views in the process.
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        factoryInstalled = true;
        QAccessible::installFactory(HexViewFactory);
    }
    viewport()->setCursor(Qt::IBeamCursor);
    UpdateScrollBars();
}

void THexView::SetData(const QByteArray& data)
{
    Show(nullptr, data.size(), data);
}

void THexView::SetSource(qint64 size, TReader reader)
{
    // A negative size counts as 0; the empty window makes the first Bytes call go to the reader.
    Show(std::move(reader), std::max<qint64>(0, size), QByteArray());
}

void THexView::Show(TReader reader, qint64 size, const QByteArray& window)
{
    Reader = std::move(reader);
    Size = size;
    Window = window;
    WindowStart = 0;
    Reads = 0;
    // -1 means no selection; Current starts at the first byte.
    Anchor = Caret = -1;
    Current = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

QByteArray THexView::ReadRange(qint64 offset, qint64 length) const
{
    // Without a reader nothing can be read. A reader that throws also gives empty bytes, and the
    // rows then show only their offsets.
    if (!Reader)
        return QByteArray();
    try {
        ++Reads;
        return Reader(offset, length);
    } catch (const std::exception&) {
        return QByteArray();
    }
}

QByteArray THexView::Bytes(qint64 offset, qint64 length) const
{
    // Example: with Size 100, offset 90 and length 20, the range is cut to 10 bytes.
    offset = std::clamp<qint64>(offset, 0, Size);
    length = std::clamp<qint64>(length, 0, Size - offset);
    // A range that lies wholly in the cached window is copied without a read.
    if (offset >= WindowStart && offset + length <= WindowStart + Window.size())
        return Window.mid(offset - WindowStart, length);
    if (!Reader)
        return QByteArray();
    // A range longer than the window is read straight through and leaves the cache unchanged.
    if (length > WindowSize)
        return ReadRange(offset, length);  // a long selection, read past the window
    // A window around the range, starting at a row.
    qint64 start = std::max<qint64>(0, offset - WindowSize / 4);
    start -= start % HexBytesPerRow;
    start = std::max<qint64>(0, std::min(start, Size - WindowSize));
    start -= start % HexBytesPerRow;
    // A row more, so that a window moved back to a row start still reaches
    // the end of the value.
    Window = ReadRange(start, std::min(WindowSize + HexBytesPerRow, Size - start));
    WindowStart = start;
    // If the reader returned fewer bytes, mid gives a shorter or empty range.
    return Window.mid(offset - WindowStart, length);
}

QByteArray THexView::Data() const
{
    // A value larger than the window is read in one call past the cache.
    return Bytes(0, Size);
}

int THexView::RowHeight() const
{
    return fontMetrics().height();
}

int THexView::CharWidth() const
{
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

int THexView::VisibleRows() const
{
    return std::max(1, viewport()->height() / std::max(1, RowHeight()));
}

qint64 THexView::TopRow() const
{
    // The scroll bar's value is the number of the top row.
    return verticalScrollBar()->value();
}

void THexView::UpdateScrollBars()
{
    const qint64 rows = HexRowCount(Size);
    const qint64 maxTop = std::max<qint64>(0, rows - VisibleRows());
    // QScrollBar takes int ranges, so the row count is clamped to INT32_MAX.
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qint64>(maxTop, INT32_MAX)));
    verticalScrollBar()->setPageStep(VisibleRows());
    verticalScrollBar()->setSingleStep(1);
    const int digits = HexOffsetDigits(Size);
    // The line runs to the end of the ASCII column plus one character, in pixels.
    const int lineWidth = (AsciiColumnOfByte(digits, HexBytesPerRow) + 1) * CharWidth();
    horizontalScrollBar()->setRange(0, std::max(0, lineWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(CharWidth());
}

void THexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Visible rows and the page width depend on the viewport, so the ranges are computed again.
    UpdateScrollBars();
}

qint64 THexView::SelectionStart() const
{
    // Both ends are inclusive and may lie either way round: Anchor 5 and Caret 2 give start 2 and
    // length 4.
    return Anchor < 0 ? 0 : std::min(Anchor, Caret);
}

qint64 THexView::SelectionLength() const
{
    return Anchor < 0 ? 0 : std::abs(Caret - Anchor) + 1;
}

void THexView::SetSelection(qint64 start, qint64 length)
{
    // An invalid range clears the selection; a range past the end is cut, so Size 10, start 8 and
    // length 5 set Caret to 9.
    if (length <= 0 || start < 0 || start >= Size) {
        Anchor = Caret = -1;
    } else {
        Anchor = start;
        Caret = std::min<qint64>(Size, start + length) - 1;
    }
    viewport()->update();
}

QString THexView::SelectedHexText() const
{
    if (SelectionLength() == 0)
        return QString();
    // The copied text has the form "0A FF 10".
    return BytesToHexText(Bytes(SelectionStart(), SelectionLength()));
}

void THexView::copy()
{
    if (SelectionLength() > 0)
        QApplication::clipboard()->setText(SelectedHexText());
}

void THexView::selectAll()
{
    SetSelection(0, Size);
}

qint64 THexView::ByteAt(const QPoint& point) const
{
    if (Size == 0)
        return -1;
    const int digits = HexOffsetDigits(Size);
    const qint64 row = TopRow() + std::max(0, point.y()) / std::max(1, RowHeight());
    // The horizontal scroll offset is added so that the column refers to the row text, not to the
    // viewport.
    const int column = (point.x() + horizontalScrollBar()->value()) / CharWidth();
    int inRow = -1;
    // Scans from the last byte down. In the ASCII area it takes the first byte whose character
    // column is at or left of the click; left of the ASCII area it takes the first byte whose hex
    // starts at or left of it. With 8 digits, column 36 lies between byte 8 (35) and byte 9 (38),
    // so it gives byte 8.
    for (int i = HexBytesPerRow - 1; i >= 0 && inRow < 0; --i) {
        if (column >= AsciiColumnOfByte(digits, i))
            inRow = i;
        else if (column < AsciiColumnOfByte(digits, 0) && column >= HexColumnOfByte(digits, i))
            inRow = i;
    }
    // Clicks on the offset digits give the row's first byte.
    if (inRow < 0)
        inRow = 0;
    // Clicks below the last row or past a short last row give the last byte.
    return std::min<qint64>(Size - 1, row * HexBytesPerRow + inRow);
}

void THexView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qint64 at = ByteAt(event->position().toPoint());
    if (at < 0)
        return;
    // Shift extends from the existing anchor; a plain click selects the one byte. Mouse clicks do
    // not move Current.
    if (!(event->modifiers() & Qt::ShiftModifier) || Anchor < 0)
        Anchor = at;
    Caret = at;
    viewport()->update();
}

void THexView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging only extends a selection that a press has started.
    if (!(event->buttons() & Qt::LeftButton) || Anchor < 0)
        return;
    const qint64 at = ByteAt(event->position().toPoint());
    if (at >= 0) {
        Caret = at;
        viewport()->update();
    }
}

void THexView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    const qint64 rowStart = Current - Current % HexBytesPerRow;
    // One page is the number of visible rows times 16 bytes.
    const qint64 page = static_cast<qint64>(VisibleRows()) * HexBytesPerRow;
    switch (event->key()) {
    case Qt::Key_Home:
        SetCurrentByte(control ? 0 : rowStart);
        return;
    case Qt::Key_End:
        // On a short last row the row end lies past Size, and SetCurrentByte pulls it back to the
        // last byte.
        SetCurrentByte(control ? Size - 1 : rowStart + HexBytesPerRow - 1);
        return;
    case Qt::Key_Left:
        SetCurrentByte(Current - 1);
        return;
    case Qt::Key_Right:
        SetCurrentByte(Current + 1);
        return;
    case Qt::Key_Up:
        SetCurrentByte(Current - HexBytesPerRow);
        return;
    case Qt::Key_Down:
        SetCurrentByte(Current + HexBytesPerRow);
        return;
    case Qt::Key_PageUp:
        SetCurrentByte(Current - page);
        return;
    case Qt::Key_PageDown:
        SetCurrentByte(Current + page);
        return;
    default:
        break;
    }
    // Any other key goes to the scroll area.
    QAbstractScrollArea::keyPressEvent(event);
}

void THexView::SetCurrentByte(qint64 offset)
{
    // An empty value has no byte to move to.
    if (Size == 0)
        return;
    // A step past either end stops at the end (an arrow key from the last
    // row's middle goes to the last byte).
    offset = std::clamp<qint64>(offset, 0, Size - 1);
    // Staying on the same byte neither scrolls nor sends an accessibility event.
    if (offset == Current)
        return;
    Current = offset;
    const qint64 row = Current / HexBytesPerRow;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls as little as possible: a row above becomes the top row, and a row below becomes the
    // bottom one.
    if (row < TopRow())
        bar->setValue(static_cast<int>(std::min<qint64>(row, INT32_MAX)));
    else if (row >= TopRow() + VisibleRows())
        bar->setValue(static_cast<int>(std::min<qint64>(row - VisibleRows() + 1, INT32_MAX)));
    viewport()->update();
    // Assistive tools are told the new text cursor offset only while accessibility is active.
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(this, int(std::min<qint64>(TextCursorOffset(), INT_MAX)));
        QAccessible::updateAccessibility(&event);
    }
}

QString THexView::RowText(qint64 row) const
{
    const qint64 rowStart = row * HexBytesPerRow;
    if (row < 0 || rowStart >= Size)
        return QString();
    // Padding to LineLength() - 1 gives each row the same length, so the offset arithmetic in the
    // accessible text holds for a short last row too.
    return HexRowText(Bytes(rowStart, HexBytesPerRow), rowStart, HexOffsetDigits(Size)).leftJustified(LineLength() - 1);
}

int THexView::LineLength() const
{
    // The + 1 is the newline that separates lines in the accessible text.
    return AsciiColumnOfByte(HexOffsetDigits(Size), HexBytesPerRow) + 1;
}

qint64 THexView::TextCursorOffset() const
{
    const qint64 row = Current / HexBytesPerRow;
    // Example with 8 digits: Current 18 is row 1, byte 2, so the offset is 77 + 16 = 93.
    return row * LineLength() + HexColumnOfByte(HexOffsetDigits(Size), int(Current % HexBytesPerRow));
}

void THexView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const int rowHeight = std::max(1, RowHeight());
    const int charWidth = CharWidth();
    const int ascent = fontMetrics().ascent();
    const int xOffset = -horizontalScrollBar()->value();
    const qint64 rows = HexRowCount(Size);
    const qint64 top = TopRow();
    const int digits = HexOffsetDigits(Size);
    // Rounds up so that a row only partly in sight is painted too.
    const int lines = (viewport()->height() + rowHeight - 1) / rowHeight;
    // One read for the rows in sight (the window holds them).
    const qint64 first = top * HexBytesPerRow;
    // One call loads the rows in sight into the window when they fit in it, so the Bytes call for
    // each row below is answered from the cache.
    Bytes(first, std::min<qint64>(Size - first, static_cast<qint64>(lines) * HexBytesPerRow));
    const qint64 selStart = SelectionStart();
    const qint64 selEnd = selStart + SelectionLength();
    PaintedRows = 0;
    for (int line = 0; line * rowHeight < viewport()->height() && top + line < rows; ++line) {
        const qint64 row = top + line;
        const int y = line * rowHeight;
        const qint64 rowStart = row * HexBytesPerRow;
        // Only rows that overlap the selection get highlight rectangles, drawn under both the hex
        // digits and the character.
        if (selEnd > selStart && rowStart < selEnd && rowStart + HexBytesPerRow > selStart) {
            for (int i = 0; i < HexBytesPerRow; ++i) {
                const qint64 at = rowStart + i;
                if (at < selStart || at >= selEnd || at >= Size)
                    continue;
                painter.fillRect(xOffset + HexColumnOfByte(digits, i) * charWidth, y, 2 * charWidth, rowHeight,
                                 pal.color(QPalette::Highlight));
                painter.fillRect(xOffset + AsciiColumnOfByte(digits, i) * charWidth, y, charWidth, rowHeight,
                                 pal.color(QPalette::Highlight));
            }
        }
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(xOffset, y + ascent, HexRowText(Bytes(rowStart, HexBytesPerRow), rowStart, digits));
        // The cursor box around Current's two hex digits is drawn only while the view has the
        // focus.
        if (hasFocus() && Current >= rowStart && Current < rowStart + HexBytesPerRow)
            painter.drawRect(xOffset + HexColumnOfByte(digits, int(Current - rowStart)) * charWidth, y,
                             2 * charWidth - 1, rowHeight - 1);
        // PaintedRows counts the rows drawn in this paint, starting from 0 at each paint.
        ++PaintedRows;
    }
}
