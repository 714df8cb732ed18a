/*
 * Chooses what a screen reader hears when a SQL run ends and announces it once the focus settles,
 * after moving the messages' caret to their first line.
 */
#include "ui/sql/USqlRunNotice.h"

#include "ui/common/UAccessibleNames.h"
#include "ui/common/UReadableText.h"

#include <QColor>
#include <QString>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// The first (or last) line of the messages that holds text.
QString LineWithText(const QTextEdit* messages, bool last)
{
    const QTextDocument* document = messages->document();
    for (QTextBlock block = last ? document->lastBlock() : document->firstBlock(); block.isValid();
         block = last ? block.previous() : block.next())
        if (!block.text().trimmed().isEmpty())
            return block.text().trimmed();
    return QString();
}

}  // namespace

void TellSqlRunEnd(QWidget* window, QTextEdit* messages, bool shown, const QString& status)
{
    PutCaretOnLine(messages, 0);
    QString said = status;
    // Red text marks an error, so its first message line is read; an empty status after a script
    // reads the messages' last line with text, which holds the time.
    if (shown && messages->textColor() == QColor(Qt::red))
        said = LineWithText(messages, false);
    else if (shown && status.isEmpty())
        said = LineWithText(messages, true);
    AnnounceAfterFocus(window, said);
}
