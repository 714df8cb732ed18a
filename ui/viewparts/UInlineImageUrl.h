#pragma once
// Inline pictures of HTML: "data:image/<type>[;base64],<data>".
#include <QByteArray>
#include <QUrl>

// The picture's bytes; false for any other URL (another scheme, a data URL
// that is no picture, or data that cannot be decoded).
bool DecodeInlineImageUrl(const QUrl& url, QByteArray& bytes);
