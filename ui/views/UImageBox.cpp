/*
 * Paints a picture that may be decoded smaller than its full size, drawn at the full size times
 * the effective scale. Every setter and resize ends in Relayout, which sets the scroll ranges.
 * Relayout also starts an 80 ms single-shot timer when the decoded pixels no longer suit the size
 * shown. Each restart delays the timer, so AskDecode emits DecodeWanted once changes settle.
 * EffectiveScale is worked out from the fit flags and FixedScale on each call.
 */
#include "ui/views/UImageBox.h"

#include "ui/views/UPictureDecoder.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

TImageBox::TImageBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    DecodeTimer.setSingleShot(true);
    DecodeTimer.setInterval(80);
    connect(&DecodeTimer, &QTimer::timeout, this, &TImageBox::AskDecode);
    Relayout();
}

void TImageBox::SetPicture(const QImage& decoded, QSize fullSize)
{
    Picture = decoded;
    // A null picture clears Full, so NeededSize is empty and no decode is asked for.
    Full = decoded.isNull() ? QSize() : fullSize;
    Relayout();
}

QSize TImageBox::NeededSize() const
{
    if (Full.isEmpty())
        return QSize();
    // Capped at 100% so the box never asks above full size. A 4000×3000 picture at 25% needs
    // 1000×750, and at 200% still 4000×3000, before the MaxShownPixels bound.
    const double scale = std::min(1.0, EffectiveScale() / 100.0);
    QSize size(std::max(1, int(std::ceil(Full.width() * scale))), std::max(1, int(std::ceil(Full.height() * scale))));
    return PictureSizeWithin(size, MaxShownPixels);
}

void TImageBox::FlushDecode()
{
    if (DecodeTimer.isActive()) {
        DecodeTimer.stop();
        AskDecode();
    }
}

void TImageBox::AskDecode()
{
    const QSize needed = NeededSize();
    // Nothing is asked for with no picture, or when the decoded size already matches.
    if (!needed.isEmpty() && needed != Picture.size())
        Q_EMIT DecodeWanted(needed);
}

void TImageBox::SetFitToWindow(bool on)
{
    FitWindow = on;
    Relayout();
}

void TImageBox::SetFitWidth(bool on)
{
    FitW = on;
    Relayout();
}

void TImageBox::SetFitHeight(bool on)
{
    FitH = on;
    Relayout();
}

void TImageBox::SetFitOnlyBig(bool on)
{
    OnlyBig = on;
    Relayout();
}

void TImageBox::SetCenter(bool on)
{
    Centered = on;
    Relayout();
}

TImageFit TImageBox::ActiveFit() const
{
    if (FitWindow)
        return TImageFit::Window;
    if (FitW)
        return TImageFit::Width;
    if (FitH)
        return TImageFit::Height;
    return TImageFit::None;
}

double TImageBox::EffectiveScale() const
{
    const TImageFit fit = ActiveFit();
    if (fit == TImageFit::None)
        return FixedScale;
    return FitImageScale(Full, viewport()->size(), fit, OnlyBig);
}

int TImageBox::Scale() const
{
    return static_cast<int>(std::lround(EffectiveScale()));
}

void TImageBox::SetScale(int percent)
{
    FitWindow = FitW = FitH = false;
    FixedScale = ClampImageScale(percent);
    Relayout();
}

void TImageBox::Relayout()
{
    const double scale = EffectiveScale() / 100.0;
    const int width = static_cast<int>(std::ceil(Full.width() * scale));
    const int height = static_cast<int>(std::ceil(Full.height() * scale));
    // Scrolling covers only the overhang: content 1000 wide in an 800-wide viewport scrolls from 0
    // to 200.
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    viewport()->update();
    const QSize needed = NeededSize();
    // One pixel of slack absorbs rounding. Too large means over four times the needed pixels:
    // needing 1000×750, a decoded 2100×1600 (3.36 M > 3 M) is asked for again, smaller.
    const bool tooSmall = needed.width() > Picture.width() + 1 || needed.height() > Picture.height() + 1;
    const bool tooLarge = qint64(Picture.width()) * Picture.height() > 4 * qint64(needed.width()) * needed.height();
    // start() restarts a running timer, so a burst of resizes yields one request.
    if (!Picture.isNull() && (tooSmall || tooLarge))
        DecodeTimer.start();
    else
        DecodeTimer.stop();
}

void TImageBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TImageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    if (Picture.isNull())
        return;
    const double scale = EffectiveScale() / 100.0;
    const double width = Full.width() * scale;
    const double height = Full.height() * scale;
    double x = -horizontalScrollBar()->value();
    double y = -verticalScrollBar()->value();
    // Centering applies only on an axis where the picture is smaller than the viewport; otherwise
    // the scroll offset places it.
    if (Centered && width < viewport()->width())
        x = (viewport()->width() - width) / 2;
    if (Centered && height < viewport()->height())
        y = (viewport()->height() - height) / 2;
    // Smoothing is on when the decoded pixels are shrunk, or when they are stretched to a
    // different full size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, width < Picture.width() || Picture.size() != Full);
    painter.drawImage(QRectF(x, y, width, height), Picture);
}
