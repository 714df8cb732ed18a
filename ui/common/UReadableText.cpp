/*
 * Turns QTextEdit and QPlainTextEdit widgets into read-only texts whose caret the keys move, and
 * places that caret on a line. Each public overload forwards to a template, so both widget kinds
 * go through the same steps. PutCaretOnLine clamps the line number into the document.
 * PutCaretOnLastLine walks back past blank trailing lines.
 */
#include "ui/common/UReadableText.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

template <class TText>
void MakeReadable(TText* text)
{
    text->setReadOnly(true);
    // Read-only sets mouse selection alone; the keys get a caret too, and
    // selecting with Shift and copying stay as they are.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

template <class TText>
void SetReadable(TText* text, bool readOnly)
{
    if (readOnly)
        MakeReadable(text);
    else
        text->setReadOnly(false);  // gives back Qt's own editing keys
}

template <class TText>
void CaretToBlock(TText* text, const QTextBlock& block)
{
    QTextCursor cursor = text->textCursor();
    // An invalid block sends the caret to position 0, the start of the text.
    cursor.setPosition(block.isValid() ? block.position() : 0);
    text->setTextCursor(cursor);
    // Without this scroll, the caret could sit outside the visible part, and the view would not
    // follow it.
    text->ensureCursorVisible();
}

template <class TText>
void CaretToLine(TText* text, int line)
{
    const QTextDocument* document = text->document();
    QTextBlock block = document->findBlockByNumber(std::max(0, line));
    if (!block.isValid())
        block = document->lastBlock();
    CaretToBlock(text, block);
}

}  // namespace

void MakeReadableText(QTextEdit* text)
{
    MakeReadable(text);
}

void MakeReadableText(QPlainTextEdit* text)
{
    MakeReadable(text);
}

void SetReadOnlyReadable(QTextEdit* text, bool readOnly)
{
    SetReadable(text, readOnly);
}

void SetReadOnlyReadable(QPlainTextEdit* text, bool readOnly)
{
    SetReadable(text, readOnly);
}

void PutCaretOnLine(QTextEdit* text, int line)
{
    CaretToLine(text, line);
}

void PutCaretOnLine(QPlainTextEdit* text, int line)
{
    CaretToLine(text, line);
}

void PutCaretOnLastLine(QPlainTextEdit* text)
{
    QTextBlock block = text->document()->lastBlock();
    // Blocks holding only whitespace are skipped, stopping at the first block: for "a\nb\n\n" the
    // blocks are "a", "b" and "", and the caret goes to "b".
    while (block.isValid() && block.text().trimmed().isEmpty() && block.previous().isValid())
        block = block.previous();
    CaretToBlock(text, block);
}
