/*
 * Decodes and probes pictures through QImageReader, refusing from the header any picture whose
 * full size, at its decoded bytes per pixel, passes the limit. Decode does the work for both
 * DecodePicture and ProbePicture. It finds the format and cleans an SVG against its budget. It
 * reads the size, widened by DecodedPictureSize and with sides swapped for a quarter turn, and
 * checks the limits. Only then, when pixels are wanted, does it set a clip and a scaled size and
 * read. The other functions size decodes and word refusals.
 */
#include "ui/viewparts/UPictureDecoder.h"

#include "core/UAppSettings.h"
#include "core/UStringUtils.h"
#include "ui/viewparts/UPictureSize.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {
// Enough of a value for the readers to tell its format.
constexpr qint64 PictureFormatHeadBytes = 4096;
constexpr qint64 MiB = 1024 * 1024;

// Integer division rounds down: a limit of 1.5 MiB reads as 1 MiB.
QString LimitText(qint64 limitBytes)
{
    return QStringLiteral("the %1 MiB of \"%2\" in conf.ini")
        .arg(limitBytes / MiB)
        .arg(QLatin1String(AppSettingImageMemoryLimit));
}

// "too large to show: " and the SVG bound passed.
QString SvgTooLargeText(TSvgBound bound, qint64 budgetBytes, qint64 limitBytes)
{
    QString words;
    switch (bound) {
    case TSvgBound::TextSize:
        words = QStringLiteral("an SVG of more than %1 MiB of text once unpacked").arg(MaxSvgTextBytes / MiB);
        break;
    case TSvgBound::Elements:
        words = QStringLiteral("an SVG of more than %1 elements").arg(MaxSvgElements);
        break;
    case TSvgBound::Depth:
        words = QStringLiteral("an SVG with elements nested more than %1 deep").arg(MaxSvgDepth);
        break;
    case TSvgBound::AttributeDeclarations:
        words = QStringLiteral("an SVG whose document type declares attributes");
        break;
    case TSvgBound::InlinePictures:
    case TSvgBound::None:
        // The budget is named as the conf.ini setting only when it equals the limit; a smaller
        // budget from the caller is given as its own MiB.
        words = QStringLiteral("an SVG whose picture and inline pictures take more than ") +
                (budgetBytes == limitBytes ? LimitText(limitBytes) : QStringLiteral("%1 MiB").arg(budgetBytes / MiB));
        break;
    }
    return QStringLiteral("too large to show: ") + words;
}

// Takes the array by non-const reference because QBuffer needs a pointer to it; it is only opened
// read-only. An empty result means no reader knows the format.
QByteArray FormatOf(QByteArray& bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format().toLower();
}

TDecodedPicture Decode(QByteArray bytes, QSize target, qint64 limitBytes, bool pixels, QRect region,
                       std::optional<TSvgBudget> svgBudget)
{
    TDecodedPicture result;
    // Unknown format: the result stays NotPicture with every other field empty.
    const QByteArray format = FormatOf(bytes);
    if (format.isEmpty())
        return result;
    const bool svg = IsDrawnFormat(format);
    // Without a caller's budget, an SVG may use the whole limit.
    const TSvgBudget budget = svgBudget.value_or(TSvgBudget{limitBytes, -1});
    qint64 inlineBytes = 0;
    if (svg) {
        TCleanSvg clean = CleanSvg(bytes, budget);
        // An SVG that CleanSvg empties is NotPicture, unless a bound was passed, which makes it
        // TooLarge with that bound worded.
        if (clean.Text.isEmpty()) {
            if (clean.Passed != TSvgBound::None) {
                result.Status = TPictureStatus::TooLarge;
                result.Format = format;
                result.Refusal = SvgTooLargeText(clean.Passed, budget.Bytes, limitBytes);
            }
            return result;
        }
        bytes = std::move(clean.Text);
        inlineBytes = clean.InlineBytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // From here the bytes are CleanSvg's text, so a drawing is read with the svg reader whatever
    // format was found.
    QImageReader reader(&buffer, svg ? QByteArray("svg") : format);
    reader.setAutoTransform(true);
    QSize full = DecodedPictureSize(reader, bytes);
    if (!full.isValid() || full.isEmpty())
        return result;
    // Pictures turned by their orientation mark show with sides swapped.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        full.transpose();
    result.Format = format;
    result.FullSize = full;
    result.BytesPerPixel = DecodedBytesPerPixel(reader.imageFormat());
    // qint64 product: 40000 x 40000 at 4 bytes is 6.4e9 bytes, past the int range.
    const qint64 fullBytes = qint64(full.width()) * full.height() * result.BytesPerPixel;
    // An SVG must also fit its budget, counting the drawn picture plus its inline pictures. When
    // both bounds are passed, the raster wording wins.
    if (fullBytes > limitBytes || (svg && budget.DrawnBytes(full) + inlineBytes > budget.Bytes)) {
        result.Status = TPictureStatus::TooLarge;
        result.Refusal = fullBytes > limitBytes ? PictureTooLargeText(full, limitBytes)
                                                : SvgTooLargeText(TSvgBound::InlinePictures, budget.Bytes, limitBytes);
        return result;
    }
    result.Status = TPictureStatus::Ok;
    // A probe stops here, with format, full size and bytes per pixel known and no pixel read.
    if (!pixels)
        return result;
    const QRect whole(QPoint(0, 0), full);
    // An invalid region means the whole picture. A region partly outside is cut to the picture,
    // and one wholly outside falls back to the whole.
    region = region.isValid() ? region.intersected(whole) : whole;
    if (region.isEmpty())
        region = whole;
    if (region != whole && reader.transformation() != QImageIOHandler::TransformationNone) {
        // The reader's clip counts in the unturned picture: decode it all,
        // as finely as the part asked for would have been.
        if (!target.isEmpty()) {
            // A 1000 x 1000 region fitted into a 500 x 500 target gives factor 0.5, so a 4000 x
            // 3000 picture is decoded at 2000 x 1500, shrunk further past MaxWholeDecodePixels.
            // With no target, the whole is read at full size.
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
    // shown counts in the picture as it shows. For a quarter turn, the size handed to the reader
    // has its sides swapped back.
    const QSize shown = FitPictureSize(region.size(), target);
    if (shown != region.size()) {
        QSize scaled = shown;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    result.Image = reader.read();
    // A failed read drops the probe fields too, so the result is NotPicture even though the size
    // checks passed.
    if (result.Image.isNull()) {
        result = TDecodedPicture();
        return result;
    }
    // Region tells the caller which part Image holds: the whole when the clip was dropped for a
    // turned picture.
    result.Region = region;
    return result;
}
}

qint64 ReadPictureMemoryLimit()
{
    // A missing, non-numeric or non-positive value keeps DefaultImageMemoryLimitMiB. A stored
    // value is capped at 1024 * 1024 MiB, which keeps the int cast below in range.
    qint64 mib = DefaultImageMemoryLimitMiB;
    bool ok = false;
    const qint64 stored = QByteArray::fromStdString(TrimText(ReadAppSetting(AppSettingImageMemoryLimit))).toLongLong(&ok);
    if (ok && stored > 0)
        mib = std::min<qint64>(stored, 1024 * 1024);
    // The readers' limit counts whole MiB and takes an int.
    QImageReader::setAllocationLimit(static_cast<int>(mib));
    // Returned in bytes: 512 MiB gives 536870912.
    return mib * MiB;
}

TDecodedPicture DecodePicture(const QByteArray& bytes, QSize target, qint64 limitBytes, QRect region,
                              std::optional<TSvgBudget> svg)
{
    // Empty bytes give NotPicture without asking a reader.
    return bytes.isEmpty() ? TDecodedPicture() : Decode(bytes, target, limitBytes, true, region, svg);
}

TDecodedPicture DecodePicture(QIODevice* device, QSize target, qint64 limitBytes)
{
    // A null device gives NotPicture. Otherwise everything left in it is decoded, with no region
    // and no SVG budget.
    return device ? DecodePicture(device->readAll(), target, limitBytes) : TDecodedPicture();
}

bool HasPictureFormat(const QByteArray& head)
{
    if (head.isEmpty())
        return false;
    // Copied because FormatOf needs a modifiable array.
    QByteArray bytes = head;
    const QByteArray format = FormatOf(bytes);
    // The SVG reader takes any XML document: only one whose first element is
    // <svg> is a drawing.
    return !format.isEmpty() && (!IsDrawnFormat(format) || StartsLikeSvg(head));
}

TDecodedPicture ProbePicture(const QByteArray& bytes, qint64 limitBytes, std::optional<TSvgBudget> svg)
{
    return bytes.isEmpty() ? TDecodedPicture() : Decode(bytes, QSize(), limitBytes, false, QRect(), svg);
}

bool IsDrawnFormat(const QByteArray& format)
{
    // Any format beginning with svg matches, so both svg and svgz.
    return format.startsWith("svg");
}

bool PictureNeedsWorker(const QByteArray& bytes)
{
    // Only the first PictureFormatHeadBytes go to the reader to find the format, while the size
    // and content checks look at all the bytes. svgz always needs the worker; raster formats never
    // do.
    QByteArray head = bytes.left(PictureFormatHeadBytes);
    const QByteArray format = FormatOf(head);
    // An inline picture may be written with character references or
    // entities ("ba&#115;e64,"): any '&' may hide one.
    return IsDrawnFormat(format) &&
           (format != "svg" || bytes.size() > QuickSvgBytes || bytes.contains("base64,") || bytes.contains('&'));
}

QSize FitPictureSize(QSize full, QSize target)
{
    // Never enlarges, so a target at least as large on both sides returns full. 4000 x 3000 into
    // 1000 x 1000 gives 1000 x 750, and expandedTo keeps a very thin picture from a zero side.
    if (target.isEmpty() || full.isEmpty() || (target.width() >= full.width() && target.height() >= full.height()))
        return full;
    return full.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QSize PictureSizeWithin(QSize size, qint64 maxPixels)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    // A non-positive maxPixels means no bound.
    if (pixels <= maxPixels || maxPixels <= 0)
        return size;
    // Both sides scale by the square root, so the pixel count drops by the ratio. 8000 x 4000
    // (32,000,000) within 8,000,000 gives factor 0.5, so 4000 x 2000; truncation keeps it at or
    // below the bound.
    const double factor = std::sqrt(double(maxPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

QSize SizeDecodedWithin(const QByteArray& format, QSize full, qint64 maxPixels)
{
    const auto pixels = [](QSize size) { return qint64(size.width()) * size.height(); };
    // A drawing renders at whatever size is asked, so any shrinking serves.
    if (IsDrawnFormat(format))
        return PictureSizeWithin(full, maxPixels);
    if (pixels(full) <= maxPixels)
        return full;
    // Asked for at most half its sides, the JPEG reader decodes at a half
    // (or less); smaller steps would still read all of a larger file's data.
    if (format == "jpeg" && full.width() >= 2 && full.height() >= 2) {
        const QSize half(full.width() / 2, full.height() / 2);
        if (pixels(half) <= maxPixels)
            return half;
    }
    // No size keeps this reader within maxPixels.
    return QSize();
}

QString PictureTooLargeText(QSize size, qint64 limitBytes)
{
    return QStringLiteral("too large to show: %1 x %2 pixels (more than %3)")
        .arg(size.width())
        .arg(size.height())
        .arg(LimitText(limitBytes));
}
