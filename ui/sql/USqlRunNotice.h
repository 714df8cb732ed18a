#pragma once
// What the SQL window tells a screen reader when a run ends, without moving
// the focus from the SQL text: "Stopped." after Stop or Escape, the error
// when the run failed, else the result (the status bar's count of records,
// or the seconds a script took). The messages' caret goes to their first
// line, so that Ctrl+Tab into them reads from the run's first message (the
// stop or the error), not from the time at their end.
class QString;
class QTextEdit;
class QWidget;

// messages: the window's messages; shown: whether they are shown in place
// of the grid; status: the status bar's text after the run ("Stopped."
// after a stop, the count of records after a query, empty after a script
// whose time closes the messages). The messages are red after an error
// (the window's mark for one).
void TellSqlRunEnd(QWidget* window, QTextEdit* messages, bool shown, const QString& status);
