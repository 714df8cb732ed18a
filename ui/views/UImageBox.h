#pragma once
// Shows a picture, scaled to fit the window, its width or its height, or at
// a scale in percent, with scroll bars when it is larger than the area.
// Only the part in sight is painted.
#include "ui/views/UImageScale.h"

#include <QAbstractScrollArea>
#include <QImage>

class TImageBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    const QImage& Image() const { return Picture; }
    void Clear() { SetImage(QImage()); }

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TImageFit ActiveFit() const;
    double EffectiveScale() const;
    void Relayout();

    QImage Picture;
    bool FitWindow = true;
    bool FitW = false;
    bool FitH = false;
    bool OnlyBig = false;
    bool Centered = true;
    int FixedScale = 100;
};
