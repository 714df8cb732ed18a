#pragma once
// Shows a picture, scaled to fit the window, its width or its height, or at
// a scale in percent, with scroll bars when it is larger than the area.
// Only the part in sight is painted.
//
// The box may hold the picture decoded smaller than its full size, and only
// a part of it: scales and fitting count in full-size pixels, and the
// decoded pixels are drawn into their place. A picture that takes more than
// MaxWholePixels at the scale shown is asked for only in the part in sight.
// When the scale, the size or the scrolling change so that the decoded
// pixels do not cover the part in sight, or are too coarse for it (or more
// than twice too fine), the box asks for the picture again (DecodeWanted,
// once the changes have settled), never above its full size nor above
// MaxShownPixels. Until the first pixels come (or while the picture's size
// is still being judged) it says "Decoding the picture...".
#include "ui/viewparts/UImageScale.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

class TImageBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent = nullptr);

    // Pixels the box asks for at most, whatever the scale: twice a 4K
    // screen (64 MiB); a larger picture at a larger scale is drawn enlarged.
    static constexpr qint64 MaxShownPixels = 16 * 1024 * 1024;
    // Pixels at the scale shown up to which the whole picture is asked for
    // (scrolling then needs no decoding); 16 MiB.
    static constexpr qint64 MaxWholePixels = 4 * 1024 * 1024;

    // A picture decoded at its full size.
    void SetImage(const QImage& image) { SetPicture(image, image.size()); }
    // A picture decoded at any size, of the full size given; region: the
    // part of the full picture it holds (an empty one: the whole).
    void SetPicture(const QImage& decoded, QSize fullSize, QRect region = QRect());
    // A picture of the full size given whose pixels are still to come: the
    // box asks for them (DecodeWanted) once its size has settled.
    void SetPending(QSize fullSize);
    // A picture whose size is still being judged: nothing is asked for.
    void SetWaiting();
    // The decoded pixels held, and the part of the full picture they hold.
    const QImage& Image() const { return Picture; }
    QRect ImageRegion() const { return Region; }
    QSize FullSize() const { return Full; }
    bool IsPending() const { return Picture.isNull() && (Waiting || !Full.isEmpty()); }
    void Clear() { SetImage(QImage()); }
    // The part of the full picture the box needs decoded, and the decoded
    // size of that part at the current scale.
    QRect NeededRegion() const;
    QSize NeededSize() const;
    // Sends a pending DecodeWanted now.
    void FlushDecode();
    // Asks again (once the changes have settled) when the pixels held do
    // not serve.
    void CheckDecode();

    // Fitting: window fitting wins over width and height.
    bool FitToWindow() const { return FitWindow; }
    void SetFitToWindow(bool on);
    bool FitWidth() const { return FitW; }
    void SetFitWidth(bool on);
    bool FitHeight() const { return FitH; }
    void SetFitHeight(bool on);
    bool FitOnlyBig() const { return OnlyBig; }
    void SetFitOnlyBig(bool on);
    bool Center() const { return Centered; }
    void SetCenter(bool on);

    // The scale in percent: the fitted one while fitting. Setting it ends
    // every fitting and clamps it (UImageScale.h).
    int Scale() const;
    void SetScale(int percent);

Q_SIGNALS:
    void DecodeWanted(QRect region, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TImageFit ActiveFit() const;
    double EffectiveScale() const;
    void Relayout();
    void AskDecode();
    bool NeedsDecode() const;

    QImage Picture;
    QSize Full;
    QRect Region;
    QTimer DecodeTimer;
    bool Waiting = false;
    bool FitWindow = true;
    bool FitW = false;
    bool FitH = false;
    bool OnlyBig = false;
    bool Centered = true;
    int FixedScale = 100;
};
