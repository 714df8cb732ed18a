#pragma once
// A read-only hex view: offset, 16 bytes in hex and as ASCII per row, in a
// fixed font. Only the rows in sight are painted, so a value of any size
// opens and scrolls at once. The view shares the caller's QByteArray (no
// copy). A range of bytes is selected with the mouse (Shift extends) or
// Select All; Copy puts the selected bytes as hex text on the clipboard.
#include <QAbstractScrollArea>
#include <QByteArray>

class THexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit THexView(QWidget* parent = nullptr);

    void SetData(const QByteArray& data);
    const QByteArray& Data() const { return Bytes; }
    void Clear() { SetData(QByteArray()); }

    // Selected bytes [start, start + length).
    qint64 SelectionStart() const;
    qint64 SelectionLength() const;
    void SetSelection(qint64 start, qint64 length);
    QString SelectedHexText() const;
    // The first row in sight and how many rows the last paint drew.
    qint64 TopRow() const;
    int LastPaintedRows() const { return PaintedRows; }
    int VisibleRows() const;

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
    void UpdateScrollBars();
    qint64 ByteAt(const QPoint& point) const;
    int RowHeight() const;
    int CharWidth() const;

    QByteArray Bytes;
    qint64 Anchor = -1;
    qint64 Caret = -1;
    int PaintedRows = 0;
};
