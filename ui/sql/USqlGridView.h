#pragma once
// The SQL window's grid. A table view tells screen readers that the focus
// moved to its new current cell even when it has no keyboard focus (the rows
// of a fresh result while the user types SQL); this one tells them only
// when the focus is really in it.
#include <QTableView>

class TSqlGridView : public QTableView {
public:
    explicit TSqlGridView(QWidget* parent = nullptr);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};
