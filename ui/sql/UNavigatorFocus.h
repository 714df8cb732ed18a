#pragma once
// The grid's navigator used from the keyboard. A button that disables
// itself once used (Insert, Edit, Post, Cancel, the first or last row
// reached) would hand the focus on to the next button without a word, where
// a second Space does something else. Made when a command of the navigator
// starts, this gives the focus back to the grid's current cell when the
// command ends, if the focus was on the navigator and the button can no
// longer be used or the command began editing a row; and it says what
// became of the row ("New record.", "Record posted.").
#include "db/URecordState.h"

#include <QPointer>
#include <QString>

class QAbstractItemView;
class QWidget;
class TRecordCursor;

class TNavigatorFocus {
public:
    // command: the button's name ("nbInsert", "nbPost", ...).
    TNavigatorFocus(QWidget* navigator, QAbstractItemView* grid, const TRecordCursor& rows, const QString& command);
    ~TNavigatorFocus();
    TNavigatorFocus(const TNavigatorFocus&) = delete;
    TNavigatorFocus& operator=(const TNavigatorFocus&) = delete;

private:
    QPointer<QWidget> Button;  // the focused button of the navigator, if any
    QPointer<QAbstractItemView> Grid;
    const TRecordCursor& Rows;
    QString Command;
};
