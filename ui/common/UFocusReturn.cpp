#include "ui/common/UFocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The window to give the keyboard back to: the closed dialog's own parent
// window when it is shown, else a shown top-level window of the program.
QWidget* WindowBelow(QWidget* parent)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (parent && parent->isVisible())
        return parent->window();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !qobject_cast<QDialog*>(top) && top->windowType() != Qt::Popup &&
            top->windowType() != Qt::ToolTip)
            return top;
    return nullptr;
}

void ReturnFocus(const QPointer<QWidget>& parent)
{
    if (QApplication::activeWindow())
        return;
    if (QWidget* window = WindowBelow(parent.data())) {
        window->raise();
        window->activateWindow();
    }
}

class TFocusReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow()) {
                const QPointer<QWidget> parent =
                    dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
                // Once the hide is done, and again after the window manager
                // has had its turn.
                QTimer::singleShot(0, this, [parent] { ReturnFocus(parent); });
                QTimer::singleShot(ActivationDelayMs, this, [parent] { ReturnFocus(parent); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int ActivationDelayMs = 300;
};

}  // namespace

void InstallFocusReturn()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new TFocusReturn(qApp));
}
