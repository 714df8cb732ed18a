#pragma once
// The field editor window "Field Data Editor": menu (File, Edit, View,
// Search), tool bar (load, save, find, find next, replace, prior, next), the
// page control with one tab per view, and a status bar.
#include "ui/fieldeditor/UFieldEditForm.h"

class QStatusBar;
class QToolBar;

class TCommonFieldEditForm : public TFieldEditForm {
    Q_OBJECT
public:
    explicit TCommonFieldEditForm(QWidget* parent = nullptr);

    // Also enables Load only when the link may write (again at every show).
    void SetDataLink(TFieldLink* link) override;
    QTabWidget* pgcData() const { return Pages; }

private:
    QAction* AddAction(const char* name, const QString& text, const QKeySequence& shortcut = QKeySequence());
    void EditCommand(const char* slot);

    QTabWidget* Pages;
    QAction* acLoad;
    QAction* acSave;
};
