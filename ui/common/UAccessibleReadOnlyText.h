#pragma once
// What a view drawn by the program tells a screen reader when it offers its
// content as read-only, multi-line text: the text interface, no selection to
// change, no character geometry, and one run without attributes over the
// whole text (a reader that joins the runs to find a line's extent, as Orca
// does, would lose a line's last character to runs of no length). A view
// adds its characters, its cursor and its selection.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QRect>
#include <QString>

class TAccessibleReadOnlyText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TAccessibleReadOnlyText(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.readOnly = true;
        result.multiLine = true;
        return result;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int start, int) override { setCursorPosition(start); }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }
};
