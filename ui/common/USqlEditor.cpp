#include "ui/common/USqlEditor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QWidget>

// QScintilla's headers use the Qt keywords that this build switches off.
#define slots Q_SLOTS
#define signals Q_SIGNALS
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

namespace {
class TEscapeToWindow : public QObject {
public:
    explicit TEscapeToWindow(QsciScintilla* editor) : QObject(editor), Editor(editor) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !Editor->isListActive() &&
                !Editor->isCallTipActive()) {
                // Left unaccepted, the key goes on to the parent widgets.
                key->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QsciScintilla* Editor;
};
class TTabMovesFocus : public QObject {
public:
    explicit TTabMovesFocus(QsciScintilla* editor) : QObject(editor), Editor(editor) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != Editor || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool tab = key->key() == Qt::Key_Tab && mods == Qt::NoModifier;
        const bool backTab = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
        if ((!tab && !backTab) || Editor->isListActive())
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        // The editor keeps Tab for itself; its parent moves the focus on
        // from the focused control as any widget does with Tab.
        if (QWidget* parent = Editor->parentWidget()) {
            QKeyEvent move(QEvent::KeyPress, backTab ? Qt::Key_Backtab : Qt::Key_Tab,
                           backTab ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::sendEvent(parent, &move);
        }
        return true;
    }

private:
    QsciScintilla* Editor;
};
}  // namespace

void LetTabMoveFocus(QsciScintilla* editor)
{
    editor->installEventFilter(new TTabMovesFocus(editor));
}

void PassEscapeToWindow(QsciScintilla* editor)
{
    editor->installEventFilter(new TEscapeToWindow(editor));
}

QsciScintilla* NewSqlEditor(QWidget* parent, const char* name)
{
    auto* editor = new QsciScintilla(parent);
    editor->setObjectName(QLatin1String(name));
    editor->setAccessibleName(QStringLiteral("SQL"));
    auto* lexer = new QsciLexerSQL(editor);
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor->setLexer(lexer);
    editor->setUtf8(true);
    PassEscapeToWindow(editor);
    return editor;
}
