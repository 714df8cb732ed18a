/*
 * Saves a JPEG of the window the user is working in, for the exception report. ScreenshotWindow
 * picks that window, and CaptureScreenRectToJpeg copies its frame rectangle from the screen under
 * the rectangle's centre. SaveActiveFormScreenshot falls back to the window painting itself when
 * the screen cannot be read.
 */
#include "ui/report/UScreenshot.h"

#include "core/UTextConv.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {
bool SaveJpeg(const QPixmap& picture, const std::string& fileName)
{
    return !picture.isNull() && picture.save(ToQ(fileName), "JPG", 70);
}
}

QWidget* ScreenshotWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->isMinimized())
            return window;
    return nullptr;
}

bool CaptureScreenRectToJpeg(const QRect& rect, const std::string& fileName)
{
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // grabWindow(0, ...) reads the whole screen in that screen's own coordinates, so the global
    // rectangle is shifted by the screen's top-left; for example, a window at (2000, 100) on a
    // screen starting at (1920, 0) is read from (80, 100).
    const QRect local = rect.translated(-screen->geometry().topLeft());
    return SaveJpeg(screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()), fileName);
}

bool SaveActiveFormScreenshot(const std::string& fileName)
{
    QWidget* window = ScreenshotWindow();
    if (!window)
        return false;
    // The offscreen platform has no screen to copy from, so it goes straight to grab, which is
    // also used when the screen copy fails.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
        CaptureScreenRectToJpeg(window->frameGeometry(), fileName))
        return true;
    return SaveJpeg(window->grab(), fileName);
}
