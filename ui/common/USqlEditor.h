#pragma once
// QScintilla editors inside windows: Escape belongs to the window around the
// editor (a dialog closes on it), not to the editor, unless the editor's own
// list or call tip is open.
class QsciScintilla;
class QWidget;

// Lets Escape pass from the editor on to its window.
void PassEscapeToWindow(QsciScintilla* editor);
// Tab and Shift+Tab move the focus to the next or previous control instead
// of typing a TAB, as in the window's other text fields.
void LetTabMoveFocus(QsciScintilla* editor);
// The same, and Ctrl+Tab or F6 on, Ctrl+Shift+Tab or Shift+F6 back, as
// these keys leave the SQL text of the SQL window.
void LetTabAndAreaKeysMoveFocus(QsciScintilla* editor);
// An SQL editor (SQL lexer, the fixed-pitch system font, UTF-8) named name
// for code and "SQL" for a screen reader, passing Escape to its window.
QsciScintilla* NewSqlEditor(QWidget* parent, const char* name);
