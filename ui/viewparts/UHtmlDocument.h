#pragma once
// The document behind the HTML view. It loads nothing that a value names
// outside itself: no file, device, fifo or network address, no style sheet;
// only pictures given inline as data: URLs are decoded, smaller than
// MaxInlinePicturePixels each, also as their readers decode them on the way
// (SizeDecodedWithin, UPictureDecoder.h), and within one budget of pixels (of 4 bytes;
// a deeper pixel counts more) for the whole document (an SVG that would take more than a few milliseconds to judge,
// PictureNeedsWorker, is not drawn: one with inline pictures among them). Every other picture (and every one past the budget) is a small
// placeholder, which also keeps the text layout from reading the name as a
// file itself when a picture comes back empty.
#include "ui/viewparts/UPictureDecoder.h"

#include <QHash>
#include <QImage>
#include <QTextDocument>

inline constexpr qint64 DefaultInlinePicturePixels = 16 * 1024 * 1024;  // 64 MiB
inline constexpr qint64 MaxInlinePicturePixels = 4 * 1024 * 1024;

// Laying out a table lays out what it holds twice over, and so again for
// every table around it: 1,350 bytes of tables nested 40 deep would keep the
// window busy for days. TableLayoutWork counts that work: each block inside
// a table, its characters and 8 for the block itself, doubled for each
// table around it; the count stops once it passes limit. Up to
// MaxTableLayoutWork a document lays out within about 0.2 s (a table of
// 2,000 rows of a sentence and a number counts 324,000).
inline constexpr qint64 MaxTableLayoutWork = qint64(1) << 19;
qint64 TableLayoutWork(const QTextDocument& document, qint64 limit = MaxTableLayoutWork);


class THtmlDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit THtmlDocument(QObject* parent = nullptr, qint64 pixelBudget = DefaultInlinePicturePixels);

    // Forgets the pictures decoded so far and restores the budget; call it
    // before a new text is set.
    void ResetResources();
    qint64 PixelBudget() const { return Budget; }
    // The most memory a picture may take at full size before it is scaled
    // (UPictureDecoder.h); a picture declaring more is refused unread.
    void SetFullSizeLimit(qint64 bytes) { FullSizeLimit = bytes; }
    qint64 GetFullSizeLimit() const { return FullSizeLimit; }
    // Pixels of the pictures decoded since the last reset, counted at 4
    // bytes (a pixel of 8 bytes counts twice).
    qint64 DecodedPixels() const { return Decoded; }
    // Resources refused since the last reset (each name once).
    int RefusedCount() const { return Refused; }
    // The picture shown in place of a refused one.
    static QImage Placeholder();

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QImage InlinePicture(const QUrl& name);

    qint64 Budget;
    qint64 FullSizeLimit = qint64(DefaultImageMemoryLimitMiB) * 1024 * 1024;
    qint64 Decoded = 0;
    int Refused = 0;
    QHash<QString, QImage> Pictures;
};
