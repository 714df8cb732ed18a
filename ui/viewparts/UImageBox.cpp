/*
 * Shows a picture that may be held only in part or at reduced size, scrolled, and scaled by a
 * fixed percentage or a fit mode. The box holds Picture, which has the pixels of Region, a
 * rectangle of the full picture of size Full. After every change of scale, size or scroll,
 * NeededRegion and NeededSize work out which part the view needs and how finely. When the held
 * pixels do not serve, DecodeWanted is emitted after 80 ms of quiet, and the owner answers with
 * SetPicture. SetPending and SetWaiting show a size without pixels, so the first decode is asked
 * for through the same path.
 */
#include "ui/viewparts/UImageBox.h"

#include "ui/viewparts/UPictureDecoder.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

TImageBox::TImageBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The timer is single-shot and each CheckDecode restarts it, so a run of scroll steps or
    // resizes asks for one decode, 80 ms after the last.
    DecodeTimer.setSingleShot(true);
    DecodeTimer.setInterval(80);
    connect(&DecodeTimer, &QTimer::timeout, this, &TImageBox::AskDecode);
    // Scrolling brings other parts of a picture held only in part.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TImageBox::CheckDecode);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TImageBox::CheckDecode);
    Relayout();
}

void TImageBox::SetPicture(const QImage& decoded, QSize fullSize, QRect region)
{
    Picture = decoded;
    Waiting = false;
    // A null image clears Full, so NeededRegion is empty and nothing is asked for. An empty region
    // means the picture covers the whole.
    Full = decoded.isNull() ? QSize() : fullSize;
    Region = decoded.isNull() ? QRect() : region.isEmpty() ? QRect(QPoint(0, 0), fullSize) : region;
    Relayout();
}

void TImageBox::SetPending(QSize fullSize)
{
    Picture = QImage();
    Waiting = false;
    Full = fullSize;
    Region = QRect();
    Relayout();
}

void TImageBox::SetWaiting()
{
    SetPending(QSize());  // its repaint comes after this
    Waiting = true;
}

namespace {
// The full-size pixels [first, last) that the shown pixels
// [offset, offset + length) cover, within [0, full).
std::pair<int, int> SpanInFull(int offset, int length, double scale, int full)
{
    // full is at least 1 here, and the clamps keep at least one pixel: shown pixels [3000, 3800)
    // at scale 0.5 of a width of 20000 give [6000, 7600).
    const int first = std::clamp(int(std::floor(offset / scale)), 0, full - 1);
    const int last = std::clamp(int(std::ceil((offset + length) / scale)), first + 1, full);
    return {first, last};
}
}

QRect TImageBox::NeededRegion() const
{
    if (Full.isEmpty())
        return QRect();
    const double scale = EffectiveScale() / 100.0;
    // fine never passes 1, so zooming in past full size stretches the full-size pixels instead of
    // asking for more.
    const double fine = std::min(1.0, scale);
    const QRect whole(QPoint(0, 0), Full);
    // A picture small enough at that fineness is asked for whole, so scrolling never asks for it
    // again.
    if (std::ceil(Full.width() * fine) * std::ceil(Full.height() * fine) <= double(MaxWholePixels))
        return whole;
    const int shownWidth = int(std::ceil(Full.width() * scale));
    const int shownHeight = int(std::ceil(Full.height() * scale));
    const QSize area = viewport()->size().expandedTo(QSize(1, 1));
    // An axis that fits in the viewport is needed whole, since its scroll range is 0. Otherwise
    // only the span scrolled to is needed.
    const auto [left, right] = SpanInFull(shownWidth <= area.width() ? 0 : horizontalScrollBar()->value(),
                                          std::min(area.width(), shownWidth), scale, Full.width());
    const auto [top, bottom] = SpanInFull(shownHeight <= area.height() ? 0 : verticalScrollBar()->value(),
                                          std::min(area.height(), shownHeight), scale, Full.height());
    return QRect(left, top, right - left, bottom - top);
}

QSize TImageBox::NeededSize() const
{
    const QRect region = NeededRegion();
    if (region.isEmpty())
        return QSize();
    const double fine = std::min(1.0, EffectiveScale() / 100.0);
    // The size is at least 1x1 and is then kept within MaxShownPixels.
    const QSize size(std::max(1, int(std::ceil(region.width() * fine))), std::max(1, int(std::ceil(region.height() * fine))));
    return PictureSizeWithin(size, MaxShownPixels);
}

bool TImageBox::NeedsDecode() const
{
    if (Full.isEmpty())
        return false;
    const QRect region = NeededRegion();
    const QSize size = NeededSize();
    // With no pixels, or when the held part misses some of what is in sight, a decode is needed.
    if (Picture.isNull() || !Region.contains(region))
        return true;
    // The held part at the fineness needed (within the cap: a picture that
    // could only be decoded whole is not asked for again and again).
    const QSize want = PictureSizeWithin(
        QSize(std::max(1, int(std::ceil(double(size.width()) / region.width() * Region.width()))),
              std::max(1, int(std::ceil(double(size.height()) / region.height() * Region.height())))),
        MaxShownPixels);
    // One pixel of slack allows for rounding. tooFine means the held picture has more than 4 times
    // the pixels wanted: 2000x2000 held where 800x800 would do is decoded again smaller, but where
    // 1000x1000 would do it is kept.
    const bool tooCoarse = want.width() > Picture.width() + 1 || want.height() > Picture.height() + 1;
    const bool tooFine = qint64(Picture.width()) * Picture.height() > 4 * qint64(want.width()) * want.height();
    return tooCoarse || tooFine;
}

void TImageBox::CheckDecode()
{
    if (NeedsDecode())
        DecodeTimer.start();
    else
        DecodeTimer.stop();
}

void TImageBox::FlushDecode()
{
    // Asks at once only when a request is waiting on the timer.
    if (DecodeTimer.isActive()) {
        DecodeTimer.stop();
        AskDecode();
    }
}

void TImageBox::AskDecode()
{
    // The need is checked again when the timer fires, since the state may have changed in the
    // meantime.
    if (NeedsDecode())
        Q_EMIT DecodeWanted(NeededRegion(), NeededSize());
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
    // Fitting to the window wins over width, and width wins over height.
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
    // A fixed scale turns every fit off, because otherwise EffectiveScale would ignore it.
    FitWindow = FitW = FitH = false;
    FixedScale = ClampImageScale(percent);
    Relayout();
}

void TImageBox::Relayout()
{
    const double scale = EffectiveScale() / 100.0;
    const int width = static_cast<int>(std::ceil(Full.width() * scale));
    const int height = static_cast<int>(std::ceil(Full.height() * scale));
    // The ranges span the scaled picture less the viewport, and are 0 when it fits.
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    viewport()->update();
    // A new scale or viewport size changes what is needed.
    CheckDecode();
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
    if (IsPending())
        painter.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Decoding the picture..."));
    if (Picture.isNull())
        return;
    const double scale = EffectiveScale() / 100.0;
    const double width = Full.width() * scale;
    const double height = Full.height() * scale;
    // This is where the whole picture's top left falls in the viewport: scrolled, or centred along
    // an axis it does not fill.
    double x = -horizontalScrollBar()->value();
    double y = -verticalScrollBar()->value();
    if (Centered && width < viewport()->width())
        x = (viewport()->width() - width) / 2;
    if (Centered && height < viewport()->height())
        y = (viewport()->height() - height) / 2;
    // Region is placed at its spot in the whole picture, so a part held alone lands where it
    // belongs, and a picture decoded coarser than it is shown is stretched to fill the spot.
    const QRectF target(x + Region.x() * scale, y + Region.y() * scale, Region.width() * scale,
                        Region.height() * scale);
    // Smooth filtering is used only when the pixels are scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != QSizeF(Picture.size()));
    painter.drawImage(target, Picture);
}
