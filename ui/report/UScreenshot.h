#pragma once
// Pictures of the program's windows for the exception report.
#include <string>

class QRect;
class QWidget;

// The window the user was working in: the active modal dialog, else the
// active window, else the first visible top-level window; none when no
// window is shown.
QWidget* ScreenshotWindow();
// Saves a JPEG (quality 70) of the window as it is on the screen, frame
// included where the window system shows one; when the screen cannot be
// read (no window system), the window paints itself into the picture.
// False when there is no window or the file cannot be written.
bool SaveActiveFormScreenshot(const std::string& fileName);
// Copies the rectangle of the screen into a JPEG file with quality 70; false
// when the screen cannot be read or the file cannot be written.
bool CaptureScreenRectToJpeg(const QRect& rect, const std::string& fileName);
