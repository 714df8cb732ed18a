/*
 * Returns the size the reader tells, widened for a GIF to the logical screen size read from its
 * header, so a frame smaller than its screen counts at the larger size.
 */
#include "ui/viewparts/UPictureSize.h"

#include <QImageReader>

#include <algorithm>

QSize DecodedPictureSize(QImageReader& reader, const QByteArray& bytes)
{
    QSize size = reader.size();
    if (!size.isValid() || reader.format().toLower() != "gif" || bytes.size() < 10)
        return size;
    // The logical screen: two little-endian 16-bit numbers after "GIF89a".
    const auto word = [&](int at) {
        return int(static_cast<unsigned char>(bytes[at])) | int(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    return size.expandedTo(QSize(word(6), word(8)));
}
