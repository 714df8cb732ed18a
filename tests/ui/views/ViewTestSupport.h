/*
 * Builds a two-column in-memory record cursor (an ID and a value of the given field type) with one
 * row per value and a field link on the value column, and makes small PNG pictures for the picture
 * tests.
 */
#pragma once
// A one-field record cursor with a field link, for the view and editor tests.
#include "ui/fieldeditor/UFieldLink.h"
#include "ui/sql/UMemoryRecordCursor.h"

#include <QBuffer>
#include <QImage>

#include <memory>

struct TLinkedCursor {
    explicit TLinkedCursor(TFieldType kind, std::vector<TMemoryRecordCursor::TValue> values = {},
                           bool canModify = true, bool fieldReadOnly = false)
        : Cursor({{"ID", ftLargeint, false}, {"Value", kind, fieldReadOnly}}, canModify)
    {
        // IDs run 1, 2, 3 in the order of the values given.
        int id = 1;
        for (auto& value : values)
            Cursor.AddRow({QByteArray::number(id++), value});
        // The link is attached only after every row is added.
        Link.SetCursor(&Cursor);
        Link.SetFieldName("value");
    }
    // The stored value of the current row.
    TMemoryRecordCursor::TValue Stored() const { return Cursor.StoredValue(Cursor.GetCurrentRow(), 1); }

    TMemoryRecordCursor Cursor;
    TFieldLink Link;
};

// A solid green RGB32 picture encoded as PNG in memory, 4 x 3 by default.
inline QByteArray PngBytes(int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
