/*
 * Shows text in a modal dialog holding one read-only, unwrapped plain-text memo. ShowText converts
 * CR LF line ends to LF, centres the dialog over the active window and runs it modally.
 * ShowTextFile counts the file's lines first, to decide between the whole file and only its first
 * maxLines.
 */
#include "ui/common/UTextViewerForm.h"

#include "core/UBlockTextReader.h"
#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"
#include "core/UTxtFileLineCounter.h"
#include "ui/common/UReadableText.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TTextViewerForm::TTextViewerForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Text"));
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setAccessibleName(QStringLiteral("Text"));
    // The memo gets a caret the keys move, so a screen reader can go through the text line by
    // line.
    MakeReadableText(memLog);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memLog);
    resize(584, 362);
}

void TTextViewerForm::SetTitle(const std::string& title)
{
    setWindowTitle(ToQ(title));
}

void TTextViewerForm::ShowText(const std::string& text)
{
    // The texts end their lines with CR LF; the memo wants LF alone.
    QString shown = ToQ(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memLog->setPlainText(shown);
    // With no active window, the dialog keeps the position the window system gives it.
    if (const QWidget* mainWindow = QApplication::activeWindow()) {
        QRect frame = geometry();
        // Only the position changes: the 584 by 362 size stays, and its centre meets the active
        // window's centre.
        frame.moveCenter(mainWindow->geometry().center());
        move(frame.topLeft());
    }
    // exec blocks until the user closes the dialog, so ShowTextFile's local form outlives the
    // viewing.
    exec();
}

void ShowTextFile(const std::string& fileName, int maxLines)
{
    TTextViewerForm form;
    const int64_t lineCount = CountFileLines(fileName).LineCount;
    // Worked example: maxLines 100 on a 250-line file gives the first 100 lines plus "...". A
    // maxLines of 0, or of 300, gives the whole file.
    const bool firstLinesOnly = maxLines > 0 && maxLines < lineCount;
    form.SetTitle(firstLinesOnly ? "The first " + std::to_string(maxLines) + " lines of " + fileName : fileName);
    const std::string text =
        firstLinesOnly ? ReadFirstLinesText(fileName, maxLines) + "\r\n\r\n...\r\n" : LoadTextFile(fileName);
    form.ShowText(text);
}
