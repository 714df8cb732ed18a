#include "ui/views/UImageBox.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

TImageBox::TImageBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    Relayout();
}

void TImageBox::SetImage(const QImage& image)
{
    Picture = image;
    Relayout();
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
    return FitImageScale(Picture.size(), viewport()->size(), fit, OnlyBig);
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
    const int width = static_cast<int>(std::ceil(Picture.width() * scale));
    const int height = static_cast<int>(std::ceil(Picture.height() * scale));
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    viewport()->update();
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
    const double width = Picture.width() * scale;
    const double height = Picture.height() * scale;
    double x = -horizontalScrollBar()->value();
    double y = -verticalScrollBar()->value();
    if (Centered && width < viewport()->width())
        x = (viewport()->width() - width) / 2;
    if (Centered && height < viewport()->height())
        y = (viewport()->height() - height) / 2;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    painter.drawImage(QRectF(x, y, width, height), Picture);
}
