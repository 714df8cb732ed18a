#pragma once
// A text the program writes for the user (messages, a log, an error) shown
// read-only with a caret that the keys move: the arrows, Home, End, the page
// keys and Ctrl+Home go through it line by line, and a screen reader reads
// the line the caret reaches. A read-only text of Qt's own takes no caret
// from the keys, so a reader hears its name and none of its lines.
class QPlainTextEdit;
class QTextEdit;

void MakeReadableText(QTextEdit* text);
void MakeReadableText(QPlainTextEdit* text);

// An editor that is read-only for one value and editable for another: while
// read-only it reads as above, and editable it edits as Qt's own does.
void SetReadOnlyReadable(QTextEdit* text, bool readOnly);
void SetReadOnlyReadable(QPlainTextEdit* text, bool readOnly);

// The caret to the start of the given line (0 the first; past the last, the
// last line), the view scrolled to show it: where a reader starts reading.
void PutCaretOnLine(QTextEdit* text, int line);
void PutCaretOnLine(QPlainTextEdit* text, int line);
// The caret to the start of the last line that holds text.
void PutCaretOnLastLine(QPlainTextEdit* text);
