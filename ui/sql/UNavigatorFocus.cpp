/*
 * A guard object placed around one navigator command. The constructor remembers the navigator
 * button that holds the focus. After the command has run, the destructor moves the focus to the
 * grid's current row when that button is disabled, lost the focus, or the command began an insert
 * or edit. It also announces inserted and posted records.
 */
#include "ui/sql/UNavigatorFocus.h"

#include "ui/common/UAccessibleNames.h"
#include "ui/sql/URecordCursor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

#include <algorithm>

TNavigatorFocus::TNavigatorFocus(QWidget* navigator, QAbstractItemView* grid, const TRecordCursor& rows,
                                 const QString& command)
    : Grid(grid), Rows(rows), Command(command)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && navigator && navigator->isAncestorOf(focused))
        Button = focused;
}

TNavigatorFocus::~TNavigatorFocus()
{
    if (!Button || !Grid)
        return;
    const TRecordState state = Rows.GetState();
    // The window's own focus (a question answered meanwhile may not have
    // given the window the keyboard back yet).
    QWidget* focused = Grid->window()->focusWidget();
    QString said;
    // For example, Last on the last row disables its button, so the focus would otherwise drift to
    // the next button.
    bool toGrid = !Button->isEnabled() || focused != Button;
    if (Command == QLatin1String("nbInsert") && state == TRecordState::Insert) {
        said = QStringLiteral("New record.");
        toGrid = true;
    } else if (Command == QLatin1String("nbEdit") && state == TRecordState::Edit) {
        toGrid = true;
    } else if (Command == QLatin1String("nbPost") && state == TRecordState::Browse) {
        said = QStringLiteral("Record posted.");
        toGrid = true;
    }
    // When a modal dialog is open, or the grid is hidden or disabled, the focus is left where it
    // is.
    if (!toGrid || QApplication::activeModalWidget() || !Grid->isEnabled() || !Grid->isVisible())
        return;
    Grid->setFocus(Qt::OtherFocusReason);
    const int row = Rows.GetCurrentRow();
    // The current column is kept so the user stays in the same field; with no valid current index,
    // column() is -1 and the max turns it into 0.
    if (row >= 0 && (!Grid->currentIndex().isValid() || Grid->currentIndex().row() != row))
        Grid->setCurrentIndex(Grid->model()->index(row, std::max(0, Grid->currentIndex().column())));
    if (!said.isEmpty())
        AnnounceAfterFocus(Grid, said);
}
