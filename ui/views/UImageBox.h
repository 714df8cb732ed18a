#pragma once
// Shows a picture, scaled to fit the window, its width or its height, or at
// a scale in percent, with scroll bars when it is larger than the area.
// Only the part in sight is painted.
//
// The box may hold the picture decoded smaller than its full size: scales
// and fitting count in full-size pixels, and the decoded pixels are drawn
// into that place. When the size shown changes so that the decoded picture
// is too small for it (or more than twice too large), the box asks for the
// picture again at the size it needs (DecodeWanted, once the changes have
// settled), never above its full size nor above MaxShownPixels.
#include "ui/views/UImageScale.h"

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

    // A picture decoded at its full size.
    void SetImage(const QImage& image) { SetPicture(image, image.size()); }
    // A picture decoded at any size, of the full size given.
    void SetPicture(const QImage& decoded, QSize fullSize);
    // The decoded pixels held.
    const QImage& Image() const { return Picture; }
    QSize FullSize() const { return Full; }
    void Clear() { SetImage(QImage()); }
    // The decoded size the current scale needs.
    QSize NeededSize() const;
    // Sends a pending DecodeWanted now.
    void FlushDecode();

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
    void DecodeWanted(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TImageFit ActiveFit() const;
    double EffectiveScale() const;
    void Relayout();
    void AskDecode();

    QImage Picture;
    QSize Full;
    QTimer DecodeTimer;
    bool FitWindow = true;
    bool FitW = false;
    bool FitH = false;
    bool OnlyBig = false;
    bool Centered = true;
    int FixedScale = 100;
};
