/*
 * Installs event filters that change what Tab, F6 and Escape do in QScintilla editors, and builds
 * the SQL editor the windows use. Each filter is a QObject child of its editor, so it is deleted
 * with the editor. TEscapeToWindow lets Escape reach the window unless the editor's list or call
 * tip needs it. TTabMovesFocus catches Tab, and optionally Ctrl+Tab and F6, before the editor sees
 * them. It replays them on the parent as plain Tab or Backtab, so Qt's usual focus chain moves on.
 */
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
            // Only a bare Escape passes. With an autocompletion list or call tip open, the editor
            // keeps it and closes that popup instead.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !Editor->isListActive() &&
                !Editor->isCallTipActive()) {
                // Left unaccepted, the key goes on to the parent widgets.
                key->ignore();
                // Returning true keeps the editor from handling the key.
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
    TTabMovesFocus(QsciScintilla* editor, bool areaKeys) : QObject(editor), Editor(editor), AreaKeys(areaKeys) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses and shortcut overrides on the watched editor are examined; everything
        // else goes through untouched.
        if (watched != Editor || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
            return QObject::eventFilter(watched, event);
        const int step = FocusStep(static_cast<QKeyEvent*>(event));
        // While the autocompletion list is open, Tab stays with the editor.
        if (step == 0 || Editor->isListActive())
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        // The editor keeps Tab for itself; its parent moves the focus on
        // from the focused control as any widget does with Tab.
        if (QWidget* parent = Editor->parentWidget()) {
            const bool back = step < 0;
            // The replayed key carries no Ctrl, so the parent's QWidget handling treats it as a
            // plain Tab or Backtab and moves the focus.
            QKeyEvent move(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                           back ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::sendEvent(parent, &move);
        }
        // Returning true means the editor never inserts a TAB character for a key that moved the
        // focus.
        return true;
    }

private:
    // 1 for a key that moves the focus on, -1 back, 0 for another key.
    int FocusStep(const QKeyEvent* key) const
    {
        // The keypad flag is dropped, so a Tab from a numeric keypad counts like any other.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const Qt::KeyboardModifiers others = mods & ~Qt::ShiftModifier;
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Backtab counts as backward even when Shift is not reported.
        const int step = (mods & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab ? -1 : 1;
        if (tab && others == Qt::NoModifier)
            return step;
        // Worked example: Ctrl+Shift+Tab gives mods Ctrl|Shift and others Ctrl, so step is -1. The
        // plain-Tab test fails, areaKey is true, and the result is -1 only when AreaKeys is set,
        // otherwise 0.
        const bool areaKey =
            (tab && others == Qt::ControlModifier) || (key->key() == Qt::Key_F6 && others == Qt::NoModifier);
        return AreaKeys && areaKey ? step : 0;
    }

    QsciScintilla* Editor;
    bool AreaKeys;
};
}  // namespace

void LetTabMoveFocus(QsciScintilla* editor)
{
    // Each call adds another filter, so installing twice on one editor stacks two.
    editor->installEventFilter(new TTabMovesFocus(editor, false));
}

void LetTabAndAreaKeysMoveFocus(QsciScintilla* editor)
{
    editor->installEventFilter(new TTabMovesFocus(editor, true));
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
    // The lexer is a child of the editor and goes with it. Its font is set before setLexer hands
    // it to the editor.
    auto* lexer = new QsciLexerSQL(editor);
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor->setLexer(lexer);
    editor->setUtf8(true);
    PassEscapeToWindow(editor);
    return editor;
}
