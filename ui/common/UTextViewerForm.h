#pragma once
// A modal window that shows a text read-only, and ShowTextFile, which shows
// a text file or its first lines in it.
#include <QDialog>

#include <string>

class QPlainTextEdit;

class TTextViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TTextViewerForm(QWidget* parent = nullptr);

    void SetTitle(const std::string& title);
    // Puts the text into the memo and shows the window modally; returns when
    // it is closed.
    void ShowText(const std::string& text);

private:
    QPlainTextEdit* memLog;
};

// Shows the file in the modal viewer: the whole file, or, when
// 0 < maxLines < the file's line count, its first maxLines lines followed by
// two empty lines and "...", titled "The first <maxLines> lines of <file>".
// Raises std::runtime_error naming the file when it cannot be opened.
void ShowTextFile(const std::string& fileName, int maxLines);
