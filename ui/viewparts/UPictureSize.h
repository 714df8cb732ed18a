#pragma once
// The size of the picture a reader decodes, which is not always the size it
// tells: Qt's GIF reader tells the first frame's size where the logical
// screen looks too large for it, and yet decodes onto a canvas of the
// screen's size (a 35-byte GIF declaring a 16000 x 8000 screen around a
// 1 x 1 frame decodes to 128 million pixels). Every bound on a picture
// counts this size.
#include <QByteArray>
#include <QSize>

class QImageReader;

// reader: on the bytes, its format known; bytes: the picture's first bytes
// (10 at least for a GIF). Invalid when the reader tells no size.
QSize DecodedPictureSize(QImageReader& reader, const QByteArray& bytes);
