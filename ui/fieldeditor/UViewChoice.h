#pragma once
// Which view shows a large-object value, by the field's kind and the
// value's content. One table holds the rules in order; the first row that
// accepts the field's kind and wants the value wins. A NULL value always
// goes to the hex view.
//
// | view  | accepts the kind              | wants the value                |
// |-------|-------------------------------|--------------------------------|
// | rich  | memo, wide memo (text LOB)    | text and IsRtfContent          |
// | HTML  | memo, wide memo               | text and IsHtmlContent         |
// | XML   | memo, wide memo               | IsXmlContent                   |
// | JSON  | memo, wide memo               | IsJsonContent                  |
// | memo  | memo, wide memo               | always                         |
// | rich  | formatted memo                | text                           |
// | image | graphic                       | always                         |
// | image | blob                          | a picture's header             |
// | rich  | blob                          | text and IsRtfContent          |
// | hex   | any                           | always                         |
//
// A text that begins as an HTML document goes to the HTML view before the
// XML test looks at its last line, which in HTML is mostly "</html>".
// "text" is LooksLikeText of the first bytes: the rich-text and HTML views
// never get bytes that are no text. The choice looks only at a sample of
// the value: its first bytes and its last 100 (for the XML test), never the
// whole of a large value.
#include "platform/sqlite/UFieldType.h"

#include <QByteArray>

#include <functional>

enum class TViewKind { Memo, Rich, Xml, Html, Json, Image, Hex };

// What the choice looks at.
struct TValueSample {
    QByteArray Head;  // the first bytes (ViewSampleHeadSize at most)
    QByteArray Tail;  // the last 100 bytes at most
    qint64 Size = 0;  // of the whole value
    bool IsWhole() const { return Head.size() >= Size; }
};
inline constexpr qint64 ViewSampleHeadSize = 64 * 1024;
inline constexpr qint64 ViewSampleTailSize = 100;

// The sample of a value held whole.
TValueSample SampleOf(const QByteArray& bytes);

// isPicture is asked only for a blob that reaches its row.
TViewKind ChooseBlobView(TFieldType kind, bool isNull, const TValueSample& sample,
                         const std::function<bool()>& isPicture);
TViewKind ChooseBlobView(TFieldType kind, bool isNull, const QByteArray& bytes,
                         const std::function<bool()>& isPicture);
const char* ViewKindName(TViewKind view);
