/*
 * Turns a fit mode into a scale in percent, and keeps a scale set by hand within
 * MinImageScale..MaxImageScale. The fitted scale is a double and is not clamped here.
 */
#include "ui/viewparts/UImageScale.h"

#include <algorithm>

int ClampImageScale(int scale)
{
    return std::clamp(scale, MinImageScale, MaxImageScale);
}

double FitImageScale(QSize picture, QSize area, TImageFit fit, bool onlyBig)
{
    if (fit == TImageFit::None || picture.isEmpty() || area.isEmpty())
        return 100.0;
    const double byWidth = 100.0 * area.width() / picture.width();
    const double byHeight = 100.0 * area.height() / picture.height();
    double scale = 100.0;
    switch (fit) {
    case TImageFit::Window: scale = std::min(byWidth, byHeight); break;
    case TImageFit::Width: scale = byWidth; break;
    case TImageFit::Height: scale = byHeight; break;
    case TImageFit::None: break;
    }
    // A 400 x 300 picture in an 800 x 600 area fits the window at 200 percent, which onlyBig
    // brings back to 100.
    if (onlyBig && scale > 100.0)
        scale = 100.0;
    return scale;
}
