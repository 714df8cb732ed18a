/*
 * Helpers for dialog controls: a name lookup that throws instead of returning null, combo
 * selection that ignores letter case, width fitting for drop-down lists and window titles, and
 * tips and labels that keep markup from being rendered.
 */
#include "ui/common/UControlUtils.h"

#include "core/UTextConv.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

void RaiseComponentNotFound(const QObject* owner, const std::string& name)
{
    // A null owner gives an empty owner name in the message, so the error still names the missing
    // child.
    throw std::runtime_error("Can not find '" + name + "' in '" + (owner ? FromQ(owner->objectName()) : "") +
                             "'");
}

QObject* FindComponentOrRaise(const QObject* owner, const std::string& name)
{
    // An empty name would match any child.
    QObject* component = owner && !name.empty() ? owner->findChild<QObject*>(ToQ(name)) : nullptr;
    if (!component)
        RaiseComponentNotFound(owner, name);
    return component;
}

void SelectComboItem(QComboBox* combo, const std::string& text)
{
    const int index = combo->findText(ToQ(text), Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void TrySetFocus(QWidget* control)
{
    if (control && control->isEnabled() && control->isVisible())
        control->setFocus();
}

void FitComboDropDownWidth(QComboBox* combo)
{
    const QFontMetrics metrics(combo->font());
    // Starting from the view's current minimum and the combo's own width means the list never gets
    // narrower than either.
    int width = std::max(combo->view()->minimumWidth(), combo->width());
    for (int i = 0; i < combo->count(); ++i)
        width = std::max(width, metrics.horizontalAdvance(combo->itemText(i)));
    // The width of "ok" is margin past the widest text; for example, items at most 120 pixels wide
    // in a 100-pixel combo give 120 plus that margin.
    combo->view()->setMinimumWidth(width + metrics.horizontalAdvance(QStringLiteral("ok")));
}

int WindowTitleWidth(const QWidget* window, const QString& title)
{
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Icon, minimise, maximise and close, each about a line high, and the
    // gaps around the title take up to eight line heights together.
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

void FitWidthToWindowTitle(QWidget* window)
{
    // Taking the maximum keeps a larger minimum width already set on the window.
    window->setMinimumWidth(std::max(window->minimumWidth(), WindowTitleWidth(window, window->windowTitle())));
}

QString PlainToolTip(const QString& text)
{
    // Empty stays empty, so the widget gets no tip at all rather than an empty paragraph.
    if (text.isEmpty())
        return text;
    // Escaping turns the characters that look like markup into entities, and white-space:pre keeps
    // runs of spaces and line breaks as typed.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void SetPlainToolTip(QWidget* widget, const QString& text)
{
    widget->setToolTip(PlainToolTip(text));
    // The description gets the raw text, not the markup built for the tip.
    widget->setAccessibleDescription(text);
}

QLabel* NewPlainLabel(QWidget* parent)
{
    return NewPlainLabel(QString(), parent);
}

QLabel* NewPlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
