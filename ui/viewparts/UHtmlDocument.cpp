#include "ui/viewparts/UHtmlDocument.h"

#include "ui/viewparts/UInlineImageUrl.h"

#include <QPainter>

#include <algorithm>

THtmlDocument::THtmlDocument(QObject* parent, qint64 pixelBudget) : QTextDocument(parent), Budget(pixelBudget)
{
}

void THtmlDocument::ResetResources()
{
    Pictures.clear();
    Decoded = 0;
    Refused = 0;
}

QImage THtmlDocument::Placeholder()
{
    static const QImage placeholder = [] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(224, 224, 224));
        QPainter painter(&image);
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(0, 0, 15, 15);
        painter.drawLine(3, 3, 12, 12);
        painter.drawLine(12, 3, 3, 12);
        return image;
    }();
    return placeholder;
}

QVariant THtmlDocument::loadResource(int type, const QUrl& name)
{
    // The base class would read files named by the value; it is never asked.
    if (type != QTextDocument::ImageResource) {
        ++Refused;
        return QVariant();
    }
    const QString key = name.toString();
    auto found = Pictures.constFind(key);
    if (found == Pictures.constEnd())
        found = Pictures.insert(key, InlinePicture(name));
    return *found;
}

QImage THtmlDocument::InlinePicture(const QUrl& name)
{
    QByteArray bytes;
    const qint64 left = Budget - Decoded;
    // Pictures are decoded while the text is laid out: one that takes long
    // to judge is not drawn, and an SVG counts against what is left of the
    // budget.
    if (left > 0 && DecodeInlineImageUrl(name, bytes) && !PictureNeedsWorker(bytes)) {
        const qint64 limit = std::min(left, MaxInlinePicturePixels);
        const TSvgBudget svgBudget{left * PictureBytesPerPixel, MaxInlinePicturePixels};
        const TDecodedPicture probe = ProbePicture(bytes, FullSizeLimit, svgBudget);
        if (probe.Status == TPictureStatus::Ok) {
            // Pixels of 4 bytes: one of 16 bits a channel counts twice.
            const QSize shown = PictureSizeWithin(probe.FullSize, MaxInlinePicturePixels);
            const auto counted = [&](QSize size) {
                return qint64(size.width()) * size.height() * probe.BytesPerPixel / PictureBytesPerPixel;
            };
            if (counted(shown) <= limit) {
                const TDecodedPicture picture = DecodePicture(bytes, shown, FullSizeLimit, QRect(), svgBudget);
                if (!picture.Image.isNull()) {
                    Decoded += counted(picture.Image.size());
                    return picture.Image;
                }
            }
        }
    }
    ++Refused;
    return Placeholder();
}
