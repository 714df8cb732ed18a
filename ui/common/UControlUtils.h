#pragma once
// Small operations on dialog controls.
#include <QObject>

#include <string>

class QComboBox;
class QLabel;
class QString;
class QWidget;

// The object of that objectName among the owner's descendants; raises
// std::runtime_error "Can not find '<name>' in '<owner's objectName>'" when
// there is none (or, for the typed form, when it is not a T).
QObject* FindComponentOrRaise(const QObject* owner, const std::string& name);
template <class T>
T* FindComponentOrRaise(const QObject* owner, const std::string& name);

// Selects the first item whose text equals the text without regard to
// letter case; when none does, the selection stays as it was.
void SelectComboItem(QComboBox* combo, const std::string& text);
// Gives the control the input focus only when it is enabled and visible.
void TrySetFocus(QWidget* control);
// Widens the drop-down list to the larger of its current width and the
// widest item text (in the combo box's font), plus the width of "ok".
void FitComboDropDownWidth(QComboBox* combo);
// The width a top-level window needs for the window manager to show the
// whole title: the title in a bold face of the window's font, and room for
// the title bar's icon and its three buttons.
int WindowTitleWidth(const QWidget* window, const QString& title);
// Raises the window's minimum width to WindowTitleWidth of its title.
void FitWidthToWindowTitle(QWidget* window);
// The text as a tool tip shown literally, line breaks and spaces kept: Qt
// renders a tip that looks like markup as rich text and loads the pictures
// it names, so a tip holding a name, a path or an error goes through this.
QString PlainToolTip(const QString& text);
// Gives the widget the text as such a tip, and as its accessible
// description: a reader is told a widget's tip as its description when it
// has none, and would hear the tip's markup.
void SetPlainToolTip(QWidget* widget, const QString& text);
// A label that shows its text as plain text: Qt's automatic format renders a
// text that looks like markup and loads the pictures it names, so every
// label of the program is made through these.
QLabel* NewPlainLabel(QWidget* parent = nullptr);
QLabel* NewPlainLabel(const QString& text, QWidget* parent = nullptr);

[[noreturn]] void RaiseComponentNotFound(const QObject* owner, const std::string& name);

template <class T>
T* FindComponentOrRaise(const QObject* owner, const std::string& name)
{
    T* component = qobject_cast<T*>(FindComponentOrRaise(owner, name));
    if (!component)
        RaiseComponentNotFound(owner, name);
    return component;
}
