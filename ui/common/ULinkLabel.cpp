/*
 * Turns a label into a link that the keyboard can reach: it takes Tab focus, looks like a link,
 * and emits clicked on a left release inside it or on Return, Enter or Space.
 */
#include "ui/common/ULinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release still inside the label counts, so pressing and then dragging off cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // The key is consumed here, and the base label never sees it.
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}
