#include "ui/common/USqlEditor.h"

#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>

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
}  // namespace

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
