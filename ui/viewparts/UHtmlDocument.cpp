#include "ui/viewparts/UHtmlDocument.h"

#include "ui/viewparts/UInlineImageUrl.h"

#include <QPainter>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <vector>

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
            // At most MaxInlinePicturePixels, also of what the reader makes
            // on the way to it (a PNG or GIF is decoded whole first, at the
            // size its decoder gives: a GIF's logical screen).
            const QSize shown = SizeDecodedWithin(probe.Format, probe.FullSize, MaxInlinePicturePixels);
            // Pixels of 4 bytes: one of 16 bits a channel counts twice.
            const auto counted = [&](QSize size) {
                return qint64(size.width()) * size.height() * probe.BytesPerPixel / PictureBytesPerPixel;
            };
            if (!shown.isEmpty() && counted(shown) <= limit) {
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

qint64 TableLayoutWork(const QTextDocument& document, qint64 limit)
{
    // The frames by hand, not by recursion: a value may nest thousands.
    struct TPending {
        QTextFrame* Frame;
        int Tables;  // tables around the frame's blocks, the frame included
    };
    std::vector<TPending> pending{{document.rootFrame(), 0}};
    qint64 work = 0;
    while (!pending.empty() && work <= limit) {
        const TPending next = pending.back();
        pending.pop_back();
        for (auto it = next.Frame->begin(); !it.atEnd() && work <= limit; ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                pending.push_back({child, next.Tables + (qobject_cast<QTextTable*>(child) ? 1 : 0)});
            } else if (next.Tables > 0) {
                // Past 40 doublings any block passes every limit.
                const qint64 cost = qint64(it.currentBlock().length()) + 8;
                work += next.Tables > 40 ? limit + 1 : cost << next.Tables;
            }
        }
    }
    return work;
}
