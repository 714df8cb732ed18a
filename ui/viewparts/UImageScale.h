#pragma once
// Scale rules of the image box, in percent.
#include <QSize>

inline constexpr int MinImageScale = 10;
inline constexpr int MaxImageScale = 3200;

enum class TImageFit { None, Window, Width, Height };

// A scale kept within MinImageScale..MaxImageScale.
int ClampImageScale(int scale);
// The scale that fits the picture into the area (window: whole picture;
// width or height: that side); with onlyBig a picture that fits already
// keeps 100. For None, or an empty picture or area: 100.
double FitImageScale(QSize picture, QSize area, TImageFit fit, bool onlyBig);
