#include "ui/sql/USqlGridView.h"

TSqlGridView::TSqlGridView(QWidget* parent) : QTableView(parent)
{
    // Tab leaves the grid for the next control; the arrow keys move
    // between cells.
    setTabKeyNavigation(false);
}

void TSqlGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}
