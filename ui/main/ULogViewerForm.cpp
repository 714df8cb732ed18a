/*
 * A memo filling the whole dialog holds the debug log. LoadLog copies the current log into it each
 * time it is called, and LogText returns the memo's text.
 */
#include "ui/main/ULogViewerForm.h"

#include "core/UDebugHelper.h"
#include "core/UTextConv.h"
#include "ui/common/UReadableText.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TLogViewerForm::TLogViewerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LogViewerForm"));
    setWindowTitle(QStringLiteral("Log"));
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    MakeReadableText(memLog);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setAccessibleName(QStringLiteral("Log"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memLog);
    resize(584, 362);
}

void TLogViewerForm::LoadLog()
{
    QString text = ToQ(TDebugHelper::GetLog());
    // CRLF line ends become single newlines before the text is set, so each entry keeps one line
    // break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memLog->setPlainText(text);
    // The newest entry first; Up reads the older ones.
    PutCaretOnLastLine(memLog);
}

QString TLogViewerForm::LogText() const
{
    return memLog->toPlainText();
}
