#pragma once
// The modal "Log" window: the in-memory debug log in a read-only memo.
#include <QDialog>

class QPlainTextEdit;

class TLogViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogViewerForm(QWidget* parent = nullptr);

    // The memo's text := the in-memory debug log (every level).
    void LoadLog();
    QString LogText() const;

private:
    QPlainTextEdit* memLog;
};
