#pragma once
// A read-only hex view: offset, 16 bytes in hex and as ASCII per row, in a
// fixed font. Only the rows in sight are painted, so a value of any size
// opens and scrolls at once. The bytes come either from a QByteArray that
// the view shares with the caller (no copy), or from a reader that the view
// asks for one window of bytes around the rows in sight at a time (a value
// that is not in memory). A range of bytes is selected with the mouse (Shift
// extends) or Select All; Copy puts the selected bytes as hex text on the
// clipboard.
//
// A reading cursor stands on one byte (drawn as a frame around its hex
// digits): the arrow keys, Home, End, Page Up and Page Down (and Ctrl+Home,
// Ctrl+End) move it and keep its row in sight. Screen readers read the view
// as text, one line a row (RowText), with the text cursor on the current
// byte's hex digits, and are told when it moves.
#include <QAbstractScrollArea>
#include <QByteArray>

#include <functional>

class THexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit THexView(QWidget* parent = nullptr);

    void SetData(const QByteArray& data);
    // Bytes [offset, offset + length) of a value of size bytes; a reader
    // that raises std::exception shows those rows empty.
    using TReader = std::function<QByteArray(qint64 offset, qint64 length)>;
    void SetSource(qint64 size, TReader reader);
    void Clear() { SetData(QByteArray()); }
    qint64 DataSize() const { return Size; }
    // The bytes shown, all of them (read whole from a reader).
    QByteArray Data() const;
    // Bytes [offset, offset + length), through the window.
    QByteArray Bytes(qint64 offset, qint64 length) const;
    // Reads of windows from the reader since the source was set.
    int WindowReads() const { return Reads; }
    // Bytes of one window (the rows in sight and some around them); a read
    // asks for a row more.
    static constexpr qint64 WindowSize = 64 * 1024;

    // Selected bytes [start, start + length).
    qint64 SelectionStart() const;
    qint64 SelectionLength() const;
    void SetSelection(qint64 start, qint64 length);
    QString SelectedHexText() const;
    // The first row in sight and how many rows the last paint drew.
    qint64 TopRow() const;
    int LastPaintedRows() const { return PaintedRows; }
    int VisibleRows() const;

    // The byte of the reading cursor (0 for an empty value).
    qint64 CurrentByte() const { return Current; }
    void SetCurrentByte(qint64 offset);
    // The text of a row and the length of a line of the text a reader reads
    // (a row and its line end).
    QString RowText(qint64 row) const;
    int LineLength() const;
    // Where the reading cursor stands in that text.
    qint64 TextCursorOffset() const;

public Q_SLOTS:
    void copy();
    void selectAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Shows a value: whole (window holds all of it) or read through the reader.
    void Show(TReader reader, qint64 size, const QByteArray& window);
    void UpdateScrollBars();
    qint64 ByteAt(const QPoint& point) const;
    int RowHeight() const;
    int CharWidth() const;

    QByteArray ReadRange(qint64 offset, qint64 length) const;

    qint64 Size = 0;
    TReader Reader;
    // The window last read (all of a QByteArray source).
    mutable QByteArray Window;
    mutable qint64 WindowStart = 0;
    mutable int Reads = 0;
    qint64 Anchor = -1;
    qint64 Caret = -1;
    int PaintedRows = 0;
    qint64 Current = 0;
};
