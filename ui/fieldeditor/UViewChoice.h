#pragma once
// Which view shows a large-object value, by the field's kind and the
// value's content. One table holds the rules in order; the first row that
// accepts the field's kind and wants the value wins. A NULL value always
// goes to the hex view.
//
// | view  | accepts the kind              | wants the value                |
// |-------|-------------------------------|--------------------------------|
// | rich  | memo, wide memo (text LOB)    | IsRtfContent                   |
// | XML   | memo, wide memo               | IsXmlContent                   |
// | JSON  | memo, wide memo               | IsJsonContent                  |
// | HTML  | memo, wide memo               | IsHtmlContent                  |
// | memo  | memo, wide memo               | always                         |
// | rich  | formatted memo                | always                         |
// | image | graphic                       | always                         |
// | image | blob                          | decodes as a picture           |
// | rich  | blob                          | IsRtfContent                   |
// | hex   | any                           | always                         |
#include "platform/sqlite/UFieldType.h"

#include <QByteArray>

#include <functional>

enum class TViewKind { Memo, Rich, Xml, Html, Json, Image, Hex };

// isPicture is asked only for a blob that reaches its row.
TViewKind ChooseBlobView(TFieldType kind, bool isNull, const QByteArray& bytes,
                         const std::function<bool()>& isPicture);
const char* ViewKindName(TViewKind view);
