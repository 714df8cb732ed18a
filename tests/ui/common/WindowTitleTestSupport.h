#pragma once
// The least width a window needs for its title bar to show the whole title:
// the title in bold and room for the title bar's icon, its three buttons
// and the gaps around the title (a 270 pixel wide "Start a task -
// SqliteQuillary" was cut, 290 pixels were enough).
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

inline int TitleBarNeed(const QWidget* window)
{
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(window->windowTitle()) + 6 * metrics.height();
}
