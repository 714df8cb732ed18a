#include "ui/common/UAccessiblePassword.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace {

// The field when the object is a line edit that hides its text.
QLineEdit* SecretField(QObject* object)
{
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit && edit->echoMode() != QLineEdit::Normal ? edit : nullptr;
}

// The text as the field shows it: one password character for each.
QString Masked(const QLineEdit* edit, qsizetype length)
{
    if (edit->echoMode() == QLineEdit::NoEcho)
        return QString();
    const QChar shown(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    return QString(length, shown);
}

class TAccessiblePasswordField : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TAccessiblePasswordField(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Shown();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.editable = !Edit()->isReadOnly();
        result.readOnly = Edit()->isReadOnly();
        result.passwordEdit = true;
        result.selectableText = true;
        return result;
    }

    // The characters the field shows; positions are the text's own.
    QString text(int start, int end) const override
    {
        const QString shown = Shown();
        start = std::clamp(start, 0, int(shown.size()));
        end = std::clamp(end, start, int(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return int(Shown().size()); }
    int cursorPosition() const override { return std::min(Edit()->cursorPosition(), characterCount()); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && Edit()->hasSelectedText()) {
            *start = Edit()->selectionStart();
            *end = Edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Edit()->deselect(); }
    void setSelection(int, int start, int end) override { Edit()->setSelection(start, end - start); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    QString Shown() const { return Masked(Edit(), Edit()->text().size()); }
};

QAccessibleInterface* PasswordFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLineEdit"))
        if (QLineEdit* edit = SecretField(object))
            return new TAccessiblePasswordField(edit);
    return nullptr;
}

// The update handler that was installed before the filter; none: Qt hands
// the events to the bridge.
QAccessible::UpdateHandler Previous = nullptr;

void FilterSecrets(QAccessibleEvent* event);

void ToBridge(QAccessibleEvent* event)
{
    if (Previous) {
        Previous(event);
        return;
    }
    // Qt updated a table's own records of its cells before it called the
    // filter, and would do so a second time for an event passed on below.
    // Qt 6.4's bridge passes over table model events, so this one ends
    // here; with a bridge that reads them it would need another way on.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // Without a handler, Qt hands the event to the bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(FilterSecrets);
}

void FilterSecrets(QAccessibleEvent* event)
{
    PassWithoutSecrets(event, ToBridge);
}

}  // namespace

void InstallPasswordPrivacy()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(PasswordFactory);
    Previous = QAccessible::installUpdateHandler(FilterSecrets);
}

void PassWithoutSecrets(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& pass)
{
    QLineEdit* edit = SecretField(event->object());
    if (!edit) {
        pass(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(edit, inserted->changePosition(),
                                          Masked(edit, inserted->textInserted().size()));
        masked.setCursorPosition(inserted->cursorPosition());
        pass(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(edit, removed->changePosition(), Masked(edit, removed->textRemoved().size()));
        masked.setCursorPosition(removed->cursorPosition());
        pass(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(edit, updated->changePosition(),
                                          Masked(edit, updated->textRemoved().size()),
                                          Masked(edit, updated->textInserted().size()));
        masked.setCursorPosition(updated->cursorPosition());
        pass(&masked);
        return;
    }
    case QAccessible::ValueChanged: {
        QAccessibleValueChangeEvent masked(edit, Masked(edit, edit->text().size()));
        pass(&masked);
        return;
    }
    default:
        pass(event);
        return;
    }
}
