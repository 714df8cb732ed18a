#include "ui/viewparts/UPictureDecoder.h"

#include "core/UAppSettings.h"
#include "core/UStringUtils.h"
#include "ui/viewparts/USvgSanitizer.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 BytesPerPixel = 4;
constexpr qint64 MiB = 1024 * 1024;
// Room for the text of a compressed SVG.
constexpr qint64 MaxSvgTextBytes = 64 * MiB;

bool IsSvg(const QByteArray& format)
{
    return format.startsWith("svg");
}

// The SVG text of bytes in either SVG form, without outside references.
QByteArray SafeSvgText(const QByteArray& bytes, const QByteArray& format, qint64 limitBytes)
{
    const QByteArray text = format == "svgz" ? GunzipBounded(bytes, MaxSvgTextBytes) : bytes;
    return text.isEmpty() ? QByteArray() : SvgWithoutExternalReferences(text, limitBytes / BytesPerPixel);
}

TDecodedPicture Decode(QByteArray bytes, QSize target, qint64 limitBytes, bool pixels, QRect region)
{
    TDecodedPicture result;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QByteArray format;
    {
        QImageReader probe(&buffer);
        format = probe.format().toLower();
    }
    if (format.isEmpty())
        return result;
    if (IsSvg(format)) {
        buffer.close();
        bytes = SafeSvgText(bytes, format, limitBytes);
        if (bytes.isEmpty())
            return result;
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
    }
    buffer.seek(0);
    QImageReader reader(&buffer, IsSvg(format) ? QByteArray("svg") : format);
    reader.setAutoTransform(true);
    QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return result;
    // Pictures turned by their orientation mark show with sides swapped.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        full.transpose();
    result.Format = format;
    result.FullSize = full;
    if (qint64(full.width()) * full.height() * BytesPerPixel > limitBytes) {
        result.Status = TPictureStatus::TooLarge;
        return result;
    }
    result.Status = TPictureStatus::Ok;
    if (!pixels)
        return result;
    const QRect whole(QPoint(0, 0), full);
    region = region.isValid() ? region.intersected(whole) : whole;
    if (region.isEmpty())
        region = whole;
    if (region != whole && reader.transformation() != QImageIOHandler::TransformationNone) {
        // The reader's clip counts in the unturned picture: decode it all,
        // as finely as the part asked for would have been.
        if (!target.isEmpty()) {
            const QSize part = FitPictureSize(region.size(), target);
            const double factor = double(part.width()) / region.width();
            target = PictureSizeWithin(QSize(std::max(1, int(std::ceil(full.width() * factor))),
                                             std::max(1, int(std::ceil(full.height() * factor)))),
                                       MaxWholeDecodePixels);
        }
        region = whole;
    }
    if (region != whole)
        reader.setClipRect(region);
    const QSize shown = FitPictureSize(region.size(), target);
    if (shown != region.size()) {
        QSize scaled = shown;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    result.Image = reader.read();
    if (result.Image.isNull()) {
        result = TDecodedPicture();
        return result;
    }
    result.Region = region;
    return result;
}
}

qint64 ReadPictureMemoryLimit()
{
    qint64 mib = DefaultImageMemoryLimitMiB;
    bool ok = false;
    const qint64 stored = QByteArray::fromStdString(TrimText(ReadAppSetting(AppSettingImageMemoryLimit))).toLongLong(&ok);
    if (ok && stored > 0)
        mib = std::min<qint64>(stored, 1024 * 1024);
    // The readers' limit counts whole MiB and takes an int.
    QImageReader::setAllocationLimit(static_cast<int>(mib));
    return mib * MiB;
}

TDecodedPicture DecodePicture(const QByteArray& bytes, QSize target, qint64 limitBytes, QRect region)
{
    return bytes.isEmpty() ? TDecodedPicture() : Decode(bytes, target, limitBytes, true, region);
}

TDecodedPicture DecodePicture(QIODevice* device, QSize target, qint64 limitBytes)
{
    return device ? DecodePicture(device->readAll(), target, limitBytes) : TDecodedPicture();
}

bool HasPictureFormat(const QByteArray& head)
{
    QByteArray bytes = head;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return !bytes.isEmpty() && !QImageReader(&buffer).format().isEmpty();
}

TDecodedPicture ProbePicture(const QByteArray& bytes, qint64 limitBytes)
{
    return bytes.isEmpty() ? TDecodedPicture() : Decode(bytes, QSize(), limitBytes, false, QRect());
}

QSize FitPictureSize(QSize full, QSize target)
{
    if (target.isEmpty() || full.isEmpty() || (target.width() >= full.width() && target.height() >= full.height()))
        return full;
    return full.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QSize PictureSizeWithin(QSize size, qint64 maxPixels)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= maxPixels || maxPixels <= 0)
        return size;
    const double factor = std::sqrt(double(maxPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

QString PictureTooLargeText(QSize size, qint64 limitBytes)
{
    return QStringLiteral("too large to show: %1 x %2 pixels (more than the %3 MiB of \"%4\" in conf.ini)")
        .arg(size.width())
        .arg(size.height())
        .arg(limitBytes / MiB)
        .arg(QLatin1String(AppSettingImageMemoryLimit));
}
