#pragma once
// Pictures decoded at the size they are shown at, within a memory limit.
// A picture whose full size would take more than the limit (at the bytes a
// pixel its decoder gives it, DecodedBytesPerPixel) is refused from its
// header alone, before any pixel is decoded, so
// a small file that declares a huge picture costs nothing. SVG is judged
// against its bounds and rendered without its references out of the
// document (USvgSanitizer.h); its inline pictures and the picture drawn
// share one budget, the limit unless the caller gives a smaller one.
#include "ui/viewparts/USvgSanitizer.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QIODevice;

// conf.ini [App]: the most memory, in MiB, one picture may take at full
// size; an empty, unreadable or non-positive value means the default.
inline constexpr const char* AppSettingImageMemoryLimit = "ImageMemoryLimit";
inline constexpr int DefaultImageMemoryLimitMiB = 512;

// The limit in bytes read from conf.ini; also raises the image readers'
// own allocation limit to it, so that a picture within it is not refused
// by the reader.
qint64 ReadPictureMemoryLimit();

enum class TPictureStatus { Ok, NotPicture, TooLarge };

struct TDecodedPicture {
    TPictureStatus Status = TPictureStatus::NotPicture;
    QImage Image;       // at the size asked for (or the full size)
    QSize FullSize;     // the picture's own size, known unless NotPicture
    qint64 BytesPerPixel = PictureBytesPerPixel;  // what a pixel takes decoded
    QByteArray Format;  // the reader's name ("png", "jpeg", "svg", ...)
    QRect Region;       // the part of the full picture that Image holds
    QString Refusal;    // TooLarge: "too large to show: " and the bound passed
};

// The most pixels a decoded picture takes when a part of it was asked for
// but the whole had to be decoded.
inline constexpr qint64 MaxWholeDecodePixels = 16 * 1024 * 1024;

// The picture in the bytes, decoded to fit within target (keeping its
// aspect; never larger than its full size); an empty target means the full
// size. limitBytes: see above.
//
// With a region (in full-size pixels, as the picture shows), only that part
// is decoded, fitted within target: readers that can (JPEG) skip the rest.
// A picture turned by its orientation mark is decoded whole instead, at the
// scale the region would have had (within MaxWholeDecodePixels); Region
// tells which was done.
// svg: what an SVG's inline pictures and the picture drawn may take
// together (USvgSanitizer.h); none: limitBytes, the full size counted.
TDecodedPicture DecodePicture(const QByteArray& bytes, QSize target, qint64 limitBytes, QRect region = QRect(),
                              std::optional<TSvgBudget> svg = std::nullopt);
// The same from a device open for reading; reads it from its position.
TDecodedPicture DecodePicture(QIODevice* device, QSize target, qint64 limitBytes);
// True when a picture reader knows the format of bytes that begin a value
// (from their first bytes only; their size is not looked at). For SVG the
// first element must be <svg>.
bool HasPictureFormat(const QByteArray& head);
// Only the format and full size (or TooLarge / NotPicture); no pixel of a
// raster picture is decoded (an SVG is parsed).
TDecodedPicture ProbePicture(const QByteArray& bytes, qint64 limitBytes,
                             std::optional<TSvgBudget> svg = std::nullopt);
// Plain SVG text up to this size, without inline pictures, is judged
// within a few milliseconds.
inline constexpr qint64 QuickSvgBytes = 16 * 1024;
// True when probing the bytes may take more than a few milliseconds: an
// SVG that is compressed, of more than QuickSvgBytes, or holds inline
// pictures (parsing it decodes them whole); raster pictures are judged
// from their header. Such bytes are probed and decoded off the window's
// thread.
bool PictureNeedsWorker(const QByteArray& bytes);
// True for the formats drawn rather than decoded ("svg", "svgz"), whose
// drawing time their size does not tell.
bool IsDrawnFormat(const QByteArray& format);

// The size within target that keeps the aspect of full; full itself when
// target is empty or larger.
QSize FitPictureSize(QSize full, QSize target);

// The size with at most maxPixels pixels that keeps the aspect of size.
QSize PictureSizeWithin(QSize size, qint64 maxPixels);

// A size to decode a picture of the format and full size at (FullSize of
// a probe, the decoder's own) such that its reader makes at most maxPixels
// pixels on the way: an SVG is drawn at the size asked, within maxPixels;
// JPEG is read at half its size when that is needed and enough; every
// other reader decodes the whole picture before it scales it, so only a
// full size within maxPixels will do. Empty when there is no such size.
QSize SizeDecodedWithin(const QByteArray& format, QSize full, qint64 maxPixels);

// "too large to show: W x H pixels (more than the N MiB of
// "ImageMemoryLimit" in conf.ini)", to follow a subject.
QString PictureTooLargeText(QSize size, qint64 limitBytes);
